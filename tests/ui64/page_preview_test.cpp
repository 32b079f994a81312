// The composed page preview of the basic page checked against the pictures
// it is made of: the page picture where no overlay covers it, the stamp
// inside its overlay only, the copy guard where its previews show it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/lists/presets.h"
#include "common/lookup/picture_parts.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/tables/option_ids.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/controls/control_paint.h"
#include "ui64/controls/static_pictures.h"
#include "ui64/resources/pictures.h"
#include "ui64/resources/preview.h"

namespace kelptest {
namespace {

constexpr WORD kBasicPage = 1002;
constexpr WORD kPreview = 2039;
constexpr LONG kW = 90, kH = 100;  // the rectangle the preview is painted into

struct Pixels {
  LONG w = 0, h = 0;
  std::vector<COLORREF> px;
  COLORREF At(LONG x, LONG y) const { return px[static_cast<size_t>(y * w + x)]; }
};

Pixels Read(HDC dc, LONG w, LONG h) {
  Pixels p{w, h, {}};
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) p.px.push_back(GetPixel(dc, x, y));
  return p;
}

class PagePreviewTest : public SheetPageTest {
 protected:
  // The preview painted into a white bitmap of kW x kH.
  Pixels Paint() {
    DialogItem* item = Item(kBasicPage, kPreview);
    EXPECT_NE(item, nullptr);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kW, kH);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, kW, kH};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (item) CtlPaintPicture(ctx_, Dialog(kBasicPage), item, dc, &all);
    Pixels p = Read(dc, kW, kH);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return p;
  }
  Pixels Picture(WORD id) {
    HBITMAP bitmap = UiResLoadBitmap(ctx_, id);
    EXPECT_NE(bitmap, nullptr) << id;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    Pixels p = Read(dc, info.bmWidth, info.bmHeight);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    return p;
  }
  void Stamp(bool on) {
    OptSetRaw(ctx_, opt::kdmFuncSelectWaterMark, on ? 1 : 0);
    OptSetRaw(ctx_, opt::kdmWmKind, 1);
    OptSetString(ctx_, OptFindKey(ctx_, opt::wdmWmChar), TEXT("DRAFT"));
    OptSetRaw(ctx_, opt::wdmWmDensity, 100);  // black
    OptSetRaw(ctx_, opt::wdmWmColor, 0);
    OptSetRaw(ctx_, opt::wdmWmFontPoint, 72);
    OptSetRaw(ctx_, opt::wdmWmAngle, 0);
    OptSetRaw(ctx_, opt::wdmWmEffect, 1);  // framed
    OptSetRaw(ctx_, opt::wdmWmPosi, 0);    // centred
    OptSetRaw(ctx_, opt::wdmWmPosiTile, 0);
    OptSetRaw(ctx_, opt::wdmWmOpaque, 0);
    // An A4 page at 600 dpi: the shorter side is 8 inches of the 50 preview pixels.
    OptSetRaw(ctx_, opt::kdmDstPaperWidthDot, 4960);
    OptSetRaw(ctx_, opt::kdmDstPaperLengthDot, 7016);
    OptSetRaw(ctx_, opt::kdmDstResolutionW, 600);
  }
};

TEST_F(PagePreviewTest, PagePictureWithTheStampOverlay) {
  ASSERT_NE(Open(kBasicPage), nullptr);
  struct Case {
    const char* what;
    UINT64 orientation;
    WORD picture;
    LONG pageW, pageH;  // the overlay's page in preview pixels
  } const cases[] = {{"portrait", 1, 6008, 50, 69}, {"landscape", 2, 6007, 68, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OptSetRaw(ctx_, opt::dmOrientation, c.orientation);
    const Pixels picture = Picture(c.picture);
    ASSERT_GT(picture.w, 0);
    Stamp(false);
    record_.events.clear();
    LONG pictureIndex = -1;
    record_.onEvent = [&](DriverContext*, DWORD event, void* params) {
      if (event == kEventPreviewDrawn)
        pictureIndex = UcfEventParams<kEventPreviewDrawn>(params)->pictureIndex;
      return 0;
    };
    const Pixels off = Paint();
    record_.onEvent = nullptr;
    // The modules were asked for the picture's level and its overlays, told
    // which row of the picture table the page picture has.
    EXPECT_NE(std::find(record_.events.begin(), record_.events.end(), kEventPicturePartLevel),
              record_.events.end());
    EXPECT_NE(std::find(record_.events.begin(), record_.events.end(), kEventPreviewDrawn),
              record_.events.end());
    ASSERT_NE(TblFindPicturePart(c.picture), nullptr);
    EXPECT_EQ(pictureIndex, TblFindPicturePart(c.picture) - TblGetPictureTable());
    EXPECT_GT(pictureIndex, 0);
    // Without the stamp: the page picture centred, its key colour showing
    // the white background, white around it.
    const LONG x0 = kW / 2 - picture.w / 2, y0 = kH / 2 - picture.h / 2;
    int mismatches = 0;
    for (LONG y = 0; y < kH; ++y)
      for (LONG x = 0; x < kW; ++x) {
        const bool inside = x >= x0 && x < x0 + picture.w && y >= y0 && y < y0 + picture.h;
        COLORREF want = RGB(255, 255, 255);
        if (inside && picture.At(x - x0, y - y0) != kPictureKeyColour) want = picture.At(x - x0, y - y0);
        if (off.At(x, y) != want) ++mismatches;
      }
    EXPECT_EQ(mismatches, 0);

    // The copy guard shows on its own dialog's previews only.
    OptSetRaw(ctx_, opt::kdmFuncSelectCopyProtect, 1);
    EXPECT_EQ(Paint().px, off.px) << "copy guard over the basic page";
    OptSetRaw(ctx_, opt::kdmFuncSelectCopyProtect, 0);

    // With the stamp: changes inside the overlay's area only, and darker
    // (the overlay is ANDed over the page).
    Stamp(true);
    const Pixels on = Paint();
    const RECT overlay{kW / 2 - c.pageW / 2 - 1, kH / 2 - c.pageH / 2 - (c.pageW < c.pageH ? 2 : 3), 0, 0};
    int changed = 0, outside = 0;
    for (LONG y = 0; y < kH; ++y)
      for (LONG x = 0; x < kW; ++x) {
        if (on.At(x, y) == off.At(x, y)) continue;
        const bool inside = x >= overlay.left && x < overlay.left + c.pageW - 2 && y >= overlay.top &&
                            y < overlay.top + c.pageH - 2;
        if (!inside) ++outside;
        ++changed;
        EXPECT_EQ(on.At(x, y) & off.At(x, y), on.At(x, y)) << x << "," << y;
      }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0);
    // The stamp is centred: its frame crosses the middle row of the overlay.
    const LONG midY = overlay.top + (c.pageH - 2) / 2;
    int dark = 0;
    for (LONG x = overlay.left; x < overlay.left + c.pageW - 2; ++x) dark += on.At(x, midY) == RGB(0, 0, 0);
    EXPECT_GT(dark, 0);
  }
}

// A 24-bit bitmap file of w x h pixels: the left half red, the right half
// blue (pixels as blue, green, red bytes; rows bottom-up, each padded to four
// bytes).
std::string HalvesBitmap(int w, int h) {
  const int stride = (w * 3 + 3) / 4 * 4;
  std::string b(14 + 40 + static_cast<size_t>(stride * h), '\0');
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(b.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      put(54 + static_cast<size_t>(y * stride + x * 3), x < w / 2 ? 0xFF0000 : 0x0000FF, 3);
  return b;
}

// The image stamp: the bitmap file at its printed size (40 x 20 pixels at
// 1000 % and 600 dpi: 24 x 12 of the page's 50 preview pixels), centred in
// the overlay and ANDed over the page; nothing else of the page changes. A
// file that is not a usable bitmap draws nothing.
TEST_F(PagePreviewTest, ImageStampDrawnFromItsBitmapFile) {
  ASSERT_NE(Open(kBasicPage), nullptr);
  OptSetRaw(ctx_, opt::dmOrientation, 1);
  PutFile(u"C:\\stamp.bmp", HalvesBitmap(40, 20));
  std::string cut = HalvesBitmap(40, 20);
  cut.resize(cut.size() / 2);
  PutFile(u"C:\\cut.bmp", cut);
  Stamp(false);
  const Pixels off = Paint();
  Stamp(true);
  OptSetRaw(ctx_, opt::kdmWmKind, 2);
  OptSetRaw(ctx_, opt::wdmWmFontScale, 1000);
  OptSetString(ctx_, OptFindKey(ctx_, opt::wdmWmImage), TEXT("C:\\stamp.bmp"));
  const Pixels on = Paint();
  // The overlay of the portrait page (48 x 67) and the image's place in it.
  const LONG left = kW / 2 - 25 - 1 + (48 - 24) / 2, top = kH / 2 - 34 - 2 + (67 - 12) / 2;
  int mismatches = 0;
  for (LONG y = 0; y < kH; ++y)
    for (LONG x = 0; x < kW; ++x) {
      const bool inside = x >= left && x < left + 24 && y >= top && y < top + 12;
      const COLORREF image = x < left + 12 ? RGB(255, 0, 0) : RGB(0, 0, 255);
      const COLORREF want = inside ? (off.At(x, y) & image) : off.At(x, y);
      if (on.At(x, y) != want) ++mismatches;
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_NE(on.px, off.px);

  OptSetString(ctx_, OptFindKey(ctx_, opt::wdmWmImage), TEXT("C:\\cut.bmp"));
  EXPECT_EQ(Paint().px, off.px) << "a cut bitmap file draws nothing";
}

// The framed text stamp's box is as wide as its characters reach: an italic
// face whose first character overhangs to the left (a negative A width)
// gets a frame one pixel wider than the upright face of the same extent.
TEST_F(PagePreviewTest, StampBoxTakesTheCharactersWidths) {
  ASSERT_NE(Open(kBasicPage), nullptr);
  OptSetRaw(ctx_, opt::dmOrientation, 1);
  Stamp(false);
  const Pixels off = Paint();
  Stamp(true);
  OptSetRaw(ctx_, opt::wdmWmFontPoint, 36);
  auto span = [&](UINT64 style) {
    OptSetRaw(ctx_, opt::wdmWmFontStyle, style);
    const Pixels on = Paint();
    LONG left = kW, right = -1;
    for (LONG y = 0; y < kH; ++y)
      for (LONG x = 0; x < kW; ++x)
        if (on.At(x, y) != off.At(x, y)) {
          left = x < left ? x : left;
          right = x > right ? x : right;
        }
    return right - left;
  };
  const LONG upright = span(0);
  ASSERT_GT(upright, 0);
  EXPECT_EQ(span(2), upright + 1);
}

// The copy guard's two previews: the printed page filled with the colour of
// its density (0 white, 4 a dark grey), the copy showing the guard's text.
TEST_F(PagePreviewTest, CopyGuardOverlayDensity) {
  ASSERT_NE(Open(kBasicPage), nullptr);
  DialogItem* printed = TblFindDialogItem(ctx_, nullptr, 2931);
  ASSERT_NE(printed, nullptr);
  OptSetRaw(ctx_, opt::kdmFuncSelectCopyProtect, 1);
  OptSetRaw(ctx_, opt::kdmCopyProtectColor, 0);
  struct Case {
    UINT64 density;
    BYTE channel;
  } const cases[] = {{0, 255}, {4, 51}};
  for (const Case& c : cases) {
    OptSetRaw(ctx_, opt::kdmCopyProtectDensity, c.density);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kW, kH);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all{0, 0, kW, kH};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const HDC saved = DlgSetPaintDC(dc);
    UiResBeginPreview(ctx_);
    EXPECT_TRUE(UiResDrawPreview(ctx_, nullptr, printed, nullptr, &all, 6008, 0));
    CtlDrawCopyGuardPreview(ctx_, printed, 50, 69, &all);
    UiResEndPreview(ctx_, nullptr, &all);
    DlgSetPaintDC(saved);
    EXPECT_EQ(GetPixel(dc, kW / 2, kH / 2), RGB(c.channel, c.channel, c.channel)) << c.density;
    // Outside the overlay the destination stays as it was.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
  }
}

// The preview shows the sheet as it is printed: its pages (two pages turn
// the sheet, four, nine and sixteen keep its orientation) and, printed on both
// sides, the binding edge over it (the long or the short edge of the sheet).
TEST_F(PagePreviewTest, ThePreviewShowsThePagesOfASheetAndItsBindingEdge) {
  ASSERT_NE(Open(kBasicPage), nullptr);
  constexpr UINT64 kPortrait = 1, kLandscape = 2, kLongEdge = 1, kShortEdge = 2;
  struct Case {
    const char* what;
    UINT64 orientation, pagesKind, duplexType;  // pagesKind 0: one page a sheet; duplexType 0: one side
    std::vector<WORD> pictures;                 // drawn centred, each over the one before
  } const cases[] = {
      {"one portrait page", kPortrait, 0, 0, {6008}},
      {"two portrait pages", kPortrait, 1, 0, {6010}},
      {"four portrait pages", kPortrait, 2, 0, {6009}},
      {"nine portrait pages", kPortrait, 3, 0, {6011}},
      {"sixteen portrait pages", kPortrait, 4, 0, {6013}},
      {"two landscape pages", kLandscape, 1, 0, {6016}},
      {"four landscape pages", kLandscape, 2, 0, {6012}},
      {"portrait, long edge", kPortrait, 0, kLongEdge, {6008, 6047}},
      {"portrait, short edge", kPortrait, 0, kShortEdge, {6008, 6048}},
      {"landscape, long edge", kLandscape, 0, kLongEdge, {6007, 6050}},
      {"landscape, short edge", kLandscape, 0, kShortEdge, {6007, 6049}},
      {"two portrait pages, long edge", kPortrait, 1, kLongEdge, {6010, 6050}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OptSetRaw(ctx_, opt::dmOrientation, c.orientation);
    OptSetRaw(ctx_, opt::kdmFuncSelectNup, c.pagesKind ? 1 : 0);
    OptSetRaw(ctx_, opt::kdmNUPPOSTKind, c.pagesKind ? c.pagesKind : 1);
    OptSetRaw(ctx_, opt::kdmFuncSelectDuplex, c.duplexType ? 1 : 0);
    OptSetRaw(ctx_, opt::kdmDuplexType, c.duplexType ? c.duplexType : kLongEdge);
    std::vector<COLORREF> want(static_cast<size_t>(kW * kH), RGB(255, 255, 255));
    for (WORD id : c.pictures) {
      const Pixels picture = Picture(id);
      ASSERT_GT(picture.w, 0) << id;
      const LONG x0 = kW / 2 - picture.w / 2, y0 = kH / 2 - picture.h / 2;
      for (LONG y = 0; y < picture.h; ++y)
        for (LONG x = 0; x < picture.w; ++x)
          if (picture.At(x, y) != kPictureKeyColour)
            want[static_cast<size_t>((y0 + y) * kW + x0 + x)] = picture.At(x, y);
    }
    const Pixels shown = Paint();
    int mismatches = 0;
    for (size_t i = 0; i < want.size(); ++i) mismatches += shown.px[i] != want[i] ? 1 : 0;
    EXPECT_EQ(mismatches, 0);
  }
}

// Each cell of the preset list pictures its preset: the binding edge of a
// preset printed on both sides, the turned sheet of one with two pages a
// sheet (the cell's page frame wider than tall).
TEST_F(PagePreviewTest, EachPresetCellPicturesItsPreset) {
  // A printer installed with the sample family's files: its presets.
  ASSERT_TRUE(CopySampleFamily());
  InstSeamsInUse() = InstDefaultSeams();
  Add(u"P2");
  HANDLE printer = OpenUse(u"P2");
  ctx_ = Build(printer);
  ASSERT_NE(ctx_, nullptr);
  HWND page = Open(1001);
  ASSERT_NE(page, nullptr);
  HWND list = GetDlgItem(page, 2001);
  const LRESULT cells = SendMessageW(list, LB_GETCOUNT, 0, 0);
  ASSERT_GE(cells, 2);
  constexpr COLORREF kBinding = RGB(0, 102, 204), kFrame = RGB(64, 64, 64);
  int bound = 0, turned = 0;
  for (LRESULT i = 0; i < cells; ++i) {
    const LRESULT choice = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    // What the preset holds.
    CtxSnapshotPush(ctx_);
    ListLoadPresetSlot(ctx_, static_cast<int>(choice - 119));
    const bool duplex = OptGetRaw(ctx_, opt::kdmFuncSelectDuplex) == 1;
    const bool twoUp =
        OptGetRaw(ctx_, opt::kdmFuncSelectNup) == 1 && OptGetRaw(ctx_, opt::kdmNUPPOSTKind) == 1;
    const bool wide = twoUp != (OptGetRaw(ctx_, opt::dmOrientation) == 2);
    CtxSnapshotPop(ctx_, TRUE);
    // The cell as the list draws it.
    const int h = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
    constexpr int kCellW = 160;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kCellW, h);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT d{ODT_LISTBOX,
                     2001,
                     static_cast<UINT>(i),
                     ODA_DRAWENTIRE,
                     0,
                     list,
                     dc,
                     RECT{0, 0, kCellW, h},
                     static_cast<ULONG_PTR>(choice)};
    SendMessageW(page, WM_DRAWITEM, 2001, reinterpret_cast<LPARAM>(&d));
    const Pixels cell = Read(dc, kCellW, h);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    LONG left = kCellW, right = -1, top = h, bottom = -1;
    bool binding = false;
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < kCellW; ++x) {
        const COLORREF c = cell.At(x, y) & 0xFFFFFF;
        binding = binding || c == kBinding;
        if (c == kFrame) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
      }
    SCOPED_TRACE("preset cell " + std::to_string(i));
    ASSERT_GE(right, left) << "no page frame";
    EXPECT_EQ(binding, duplex) << "the binding edge of both sides";
    EXPECT_EQ(right - left > bottom - top, wide) << "the sheet's orientation";
    bound += binding ? 1 : 0;
    turned += wide ? 1 : 0;
  }
  EXPECT_GT(bound, 0) << "the sample's presets print a preset on both sides";
  EXPECT_GT(turned, 0) << "the sample's presets print a preset two pages a sheet";
  DestroyWindow(page);
  ClosePrinter(printer);
}

}  // namespace
}  // namespace kelptest
