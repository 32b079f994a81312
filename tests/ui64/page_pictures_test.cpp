// The pictures of the sample's resource libraries as the pages draw them:
// their transparent parts over the page's themed background (and over the
// face colour where the theme does not apply), the small marks and the
// arrows of the picture buttons with no key colour left, pictures by name,
// from a file and from the overlay slot, the pictures kept for a library
// gone with it, and the shared palette of a 256-colour display.
#include <string>
#include <vector>

#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "tests/ui64/memory_surface.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/controls/control_paint.h"
#include "ui64/resources/page_theme.h"
#include "ui64/resources/picture_drawer.h"
#include "ui64/resources/pictures.h"
#include "ui64/resources/shared_palette.h"
#include "ui64/sheets/page_help.h"
#include "ui64/sheets/page_refresh.h"

namespace kelptest {
namespace {

constexpr WORD kBasicPage = 1002;
constexpr WORD kNotice = 7006;   // the notice mark of the companion library
constexpr WORD kMachine = 6001;  // the machine picture of the user-interface library

using Surface = MemorySurface;

class PagePicturesTest : public SheetPageTest {
 protected:
  void TearDown() override {
    kelp::sandbox::SetVisualStyles(true);
    kelp::sandbox::SetCommonControlsVersion(6, 10);
    kelp::sandbox::SetDisplayBits(32);
    UiResResetSharedPalette();
    UiResPreviewState().adjust = kColourNeutral;
    UiResPreviewState().background = GetSysColor(COLOR_BTNFACE);
    SheetPageTest::TearDown();
  }
  // The pixels of a picture of the libraries as it is stored.
  std::vector<COLORREF> Stored(WORD id, LONG* w, LONG* h) {
    UiPictureRef p = UiResPicture(ctx_, id);
    EXPECT_NE(p, nullptr) << id;
    std::vector<COLORREF> px;
    if (!p) return px;
    *w = p->width;
    *h = p->height;
    for (LONG y = 0; y < p->height; ++y)
      for (LONG x = 0; x < p->width; ++x) px.push_back(UiResDibPixelColour(p->dib, x, y));
    return px;
  }
};

// A picture on a control of a themed property page shows the page's own
// background (the tab texture, as the page erased itself) where it is
// transparent; without visual styles, with controls older than 6.0, with the
// no-theme flag or on a dialog of its own it shows the face colour.
TEST_F(PagePicturesTest, TransparentPartsShowThePagesThemedBackground) {
  LONG w = 0, h = 0;
  const std::vector<COLORREF> notice = Stored(kNotice, &w, &h);
  ASSERT_FALSE(notice.empty());
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const struct {
    const char* what;
    bool styles;
    DWORD comctl;
    BOOL noTheme;
    bool popup;
    bool themed;
  } cases[] = {
      {"themed page", true, 610, FALSE, false, true},
      {"no visual styles", false, 610, FALSE, false, false},
      {"common controls 5.82", true, 582, FALSE, false, false},
      {"no-theme flag", true, 610, TRUE, false, false},
      {"a dialog of its own", true, 610, FALSE, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kelp::sandbox::SetVisualStyles(c.styles);
    kelp::sandbox::SetCommonControlsVersion(c.comctl / 100, c.comctl % 100);
    EXPECT_EQ(UiResComctlVersion(), static_cast<UINT>(c.comctl));
    HWND page = Open(kBasicPage);
    ASSERT_NE(page, nullptr);
    if (c.popup) {
      SetParent(page, nullptr);
      SetWindowLongPtrW(page, GWL_STYLE, (GetWindowLongPtrW(page, GWL_STYLE) & ~WS_CHILD) | WS_POPUP);
    }
    EnableThemeDialogTexture(page, ETDT_ENABLETAB);
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The picture drawn in the top left of a control far down the page.
    HWND control = GetDlgItem(page, 2039);
    ASSERT_NE(control, nullptr);
    POINT at{0, 0};
    MapWindowPoints(control, page, &at, 1);
    HDC pageDc = GetDC(page);
    HDC dc = GetDC(control);
    UiResPreviewState().background = face;
    const RECT area{0, 0, w, h};
    ASSERT_TRUE(UiResDrawPicture(ctx_, Dialog(kBasicPage), Item(kBasicPage, 2039), dc, &area, 0, 0,
                                 MAKEINTRESOURCEW(kNotice), 0, c.noTheme));
    int wrong = 0, keys = 0;
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < w; ++x) {
        const COLORREF stored = notice[static_cast<size_t>(y * w + x)];
        COLORREF want = stored;
        if (stored == kPictureKeyColour) {
          ++keys;
          want = c.themed ? (GetPixel(pageDc, at.x + x, at.y + y) & 0xFFFFFF) : face;
        }
        if ((GetPixel(dc, x, y) & 0xFFFFFF) != want) ++wrong;
      }
    EXPECT_GT(keys, 0);
    EXPECT_EQ(wrong, 0);
    if (c.themed) {
      // The page's background there is the texture, not the face colour.
      EXPECT_NE(GetPixel(pageDc, at.x, at.y) & 0xFFFFFF, face);
    }
    ReleaseDC(control, dc);
    ReleaseDC(page, pageDc);
    DestroyWindow(page);
  }
}

// The small marks and the arrows of a picture button are drawn with their
// key colour transparent: none of it is left on the button or in the cell.
TEST_F(PagePicturesTest, MarksAndArrowsLeaveNoKeyColour) {
  {
    // A picture button (222 on the left half, 220 on the right one) beside
    // one without pictures.
    Surface plain(60, 24, GetSysColor(COLOR_BTNFACE)), arrows(60, 24, GetSysColor(COLOR_BTNFACE));
    RECT r{0, 0, 60, 24};
    DlgDrawButtonFace(ctx_, nullptr, nullptr, nullptr, plain.dc(), r, 0x04, FALSE, FALSE);
    DlgDrawButtonFace(ctx_, nullptr, nullptr, nullptr, arrows.dc(), r, 0x04 | 0x30 | 0xC0, FALSE, FALSE);
    EXPECT_EQ(arrows.Count(kPictureKeyColour), 0u);
    EXPECT_GT(arrows.Count(RGB(0, 0, 0)), plain.Count(RGB(0, 0, 0)) + 4 * 20) << "four arrows are drawn";
  }
  {
    // The notice icon beside a control, painted on a themed page.
    HWND page = Open(kBasicPage);
    ASSERT_NE(page, nullptr);
    EnableThemeDialogTexture(page, ETDT_ENABLETAB);
    PageCreateNoticeIcon(ctx_, Dialog(kBasicPage), Item(kBasicPage, 2039));
    HWND icon = PageFindNoticeIcon(Dialog(kBasicPage), Item(kBasicPage, 2039));
    ASSERT_NE(icon, nullptr);
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT r{};
    GetClientRect(icon, &r);
    HDC dc = GetDC(icon);
    size_t keyed = 0, yellow = 0;
    for (LONG y = 0; y < r.bottom; ++y)
      for (LONG x = 0; x < r.right; ++x) {
        const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
        keyed += c == kPictureKeyColour ? 1 : 0;
        yellow += c == RGB(255, 204, 0) ? 1 : 0;
      }
    ReleaseDC(icon, dc);
    EXPECT_EQ(keyed, 0u);
    EXPECT_GT(yellow, 20u) << "the notice mark is drawn";
  }
  for (WORD mark : {WORD{7005}, kNotice}) {
    Surface s(20, 20, GetSysColor(COLOR_HIGHLIGHT));
    ASSERT_TRUE(CtlDrawPicture(ctx_, s.dc(), RECT{0, 0, 20, 20}, mark, kCtlPictureCentred)) << mark;
    EXPECT_EQ(s.Count(kPictureKeyColour), 0u) << mark;
    EXPECT_GT(s.Count(GetSysColor(COLOR_HIGHLIGHT)), 0u) << "the cell shows through " << mark;
  }
}

// The user quality entries of the Print Quality page's list, greyed while
// the user settings are off: each row the face colour, its picture on it with
// no white square behind; an entry of the list in use shows on the window's
// white.
TEST_F(PagePicturesTest, QualityEntriesShowTheirRowBehindTheirPictures) {
  HWND page = Open(1006);
  ASSERT_NE(page, nullptr);
  HWND list = GetDlgItem(page, 2134);
  ASSERT_NE(list, nullptr);
  const COLORREF white = RGB(255, 255, 255), face = GetSysColor(COLOR_BTNFACE);
  for (bool greyed : {true, false}) {
    SCOPED_TRACE(greyed ? "greyed" : "in use");
    DialogItem* item = Item(1006, 2134);
    item->state = greyed ? (item->state | 0x4) : (item->state & ~0xCu);
    EnableWindow(list, greyed ? FALSE : TRUE);
    const LRESULT rows = SendMessageW(list, LB_GETCOUNT, 0, 0);
    ASSERT_GT(rows, 0);
    for (LRESULT i = 0; i < rows; ++i) {
      const int h = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
      Surface row(h + 10, h, RGB(1, 2, 3));  // the picture's square at the row's left
      DRAWITEMSTRUCT d{ODT_LISTBOX,
                       2134,
                       static_cast<UINT>(i),
                       ODA_DRAWENTIRE,
                       0,
                       list,
                       row.dc(),
                       RECT{0, 0, h + 10, h},
                       static_cast<ULONG_PTR>(SendMessageW(list, LB_GETITEMDATA, i, 0))};
      SendMessageW(page, WM_DRAWITEM, 2134, reinterpret_cast<LPARAM>(&d));
      EXPECT_EQ(row.Count(kPictureKeyColour), 0u);
      if (greyed) {
        EXPECT_EQ(row.Count(white), 0u) << "row " << i;
        EXPECT_GT(row.Count(face), 0u) << "row " << i;
      } else {
        EXPECT_GT(row.Count(white), 0u) << "row " << i;
      }
    }
  }
}

// A picture of the companion by name, a .bmp file as a base picture
// (stretched over the area), and the overlay slot's bitmap centred in the
// area once.
TEST_F(PagePicturesTest, PicturesByNameFromAFileAndFromTheOverlaySlot) {
  const COLORREF face = RGB(1, 2, 3);
  UiResPreviewState().background = face;
  {
    Surface s(30, 20, face);
    const RECT area{0, 0, 30, 20};
    ASSERT_TRUE(
        UiResDrawPicture(ctx_, nullptr, nullptr, s.dc(), &area, 0, 0, TEXT("OPTION_FINISHER"), 0, TRUE));
    LONG w = 0, h = 0;
    const std::vector<COLORREF> finisher = Stored(6229, &w, &h);
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < w; ++x) {
        const COLORREF stored = finisher[static_cast<size_t>(y * w + x)];
        EXPECT_EQ(s.At(x, y), stored == kPictureKeyColour ? face : stored) << x << "," << y;
      }
    EXPECT_FALSE(
        UiResDrawPicture(ctx_, nullptr, nullptr, s.dc(), &area, 0, 0, TEXT("NO_SUCH_PICTURE"), 0, TRUE));
  }
  {
    // A 2 x 2 file picture, stretched over 20 x 10.
    CreateDirectoryW(TEXT("C:\\Pictures"), nullptr);
    const unsigned char file[] = {'B', 'M', 70,  0,   0,   0,   0, 0, 0, 0, 54, 0, 0, 0,  // file header
                                  40,  0,   0,   0,   2,   0,   0, 0, 2, 0, 0,  0, 1, 0, 24, 0,
                                  0,   0,   0,   0,   16,  0,   0, 0,  // info header
                                  0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0,  0, 0, 0, 0,  0,  //
                                  0,   0,   255, 255, 255, 255, 0, 0,   // bottom: red, white
                                  255, 0,   0,   0,   255, 0,   0, 0};  // top: blue, green
    HANDLE f = CreateFileW(TEXT("C:\\Pictures\\two.bmp"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    WriteFile(f, file, sizeof file, &wrote, nullptr);
    CloseHandle(f);
    Surface s(20, 10, face);
    const RECT area{0, 0, 20, 10};
    ASSERT_TRUE(UiResDrawPicture(ctx_, nullptr, nullptr, s.dc(), &area, 0, 0, TEXT("C:\\Pictures\\two.bmp"),
                                 kPictureBase, TRUE));
    EXPECT_EQ(s.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(s.At(19, 0), RGB(0, 255, 0));
    EXPECT_EQ(s.At(0, 9), RGB(255, 0, 0));
    EXPECT_EQ(s.At(19, 9), RGB(255, 255, 255));
  }
  {
    // A 4 x 2 bitmap of one colour, handed over while no DC holds it.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 2);
    ReleaseDC(nullptr, screen);
    HGDIOBJ before = SelectObject(dc, bitmap);
    RECT all{0, 0, 4, 2};
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, before);
    DeleteDC(dc);
    UiResSetOverlaySlot(bitmap);
    Surface s(10, 10, face);
    const RECT area{0, 0, 10, 10};
    ASSERT_TRUE(UiResDrawPicture(ctx_, nullptr, nullptr, s.dc(), &area, 0, 0, MAKEINTRESOURCEW(0), 0, TRUE));
    EXPECT_EQ(s.Count(RGB(9, 9, 9)), 8u);
    EXPECT_EQ(s.At(3, 4), RGB(9, 9, 9));
    EXPECT_EQ(s.At(6, 5), RGB(9, 9, 9));
    EXPECT_EQ(s.At(2, 4), face);
    EXPECT_FALSE(UiResDrawPicture(ctx_, nullptr, nullptr, s.dc(), &area, 0, 0, MAKEINTRESOURCEW(0), 0, TRUE))
        << "the slot is used once";
    DeleteObject(bitmap);
  }
}

// The pictures kept for a context's libraries are forgotten when the
// libraries are freed (another library may be loaded at the same handle).
TEST_F(PagePicturesTest, KeptPicturesGoWithTheirLibrary) {
  HMODULE ui = UiResLoad(ctx_), neutral = UiResLoadNeutral(ctx_);
  ASSERT_NE(UiResPicture(ctx_, kMachine), nullptr);
  ASSERT_NE(UiResPicture(ctx_, kNotice), nullptr);
  EXPECT_EQ(UiResPicture(ctx_, kMachine), UiResPicture(ctx_, kMachine)) << "kept, not loaded again";
  EXPECT_GE(UiResKeptPictures(ui), 1u);
  EXPECT_GE(UiResKeptPictures(neutral), 1u);
  UiResFree(ctx_);
  EXPECT_EQ(ctx_->uiRes, nullptr);
  EXPECT_EQ(UiResKeptPictures(ui), 0u);
  EXPECT_EQ(UiResKeptPictures(neutral), 0u);
  library_ = UiResLoad(ctx_);
  EXPECT_NE(UiResPicture(ctx_, kMachine), nullptr) << "loaded again from the library";
}

// On a 256-colour display the re-coloured base picture's colours go into
// the shared palette, which is realised while it is drawn and then taken
// out of the DC again; on a true-colour display there is no palette.
TEST_F(PagePicturesTest, SharedPaletteOnA256ColourDisplay) {
  EXPECT_EQ(UiResSharedPalette(nullptr, 0, 0), nullptr);
  kelp::sandbox::SetDisplayBits(8);
  UiResResetSharedPalette();
  EXPECT_NE(UiResSharedPalette(nullptr, 0, 0), nullptr);
  UiPictureRef machine = UiResPicture(ctx_, kMachine);
  ASSERT_NE(machine, nullptr);
  ASSERT_TRUE(machine->hasDib);
  ColourAdjust lighter = kColourNeutral;
  lighter.lightness = 80;
  UiResPreviewState().adjust = lighter;
  OptSetRaw(ctx_, opt::kdmMachineTypeColor, 1);
  Surface s(machine->width, machine->height, RGB(255, 255, 255));
  const HGDIOBJ paletteBefore = GetCurrentObject(s.dc(), OBJ_PAL);
  const RECT area{0, 0, machine->width, machine->height};
  ASSERT_TRUE(UiResDrawPicture(ctx_, nullptr, nullptr, s.dc(), &area, 0, 0, MAKEINTRESOURCEW(kMachine),
                               kPictureBase, TRUE));
  EXPECT_EQ(GetCurrentObject(s.dc(), OBJ_PAL), paletteBefore) << "the DC's palette is put back";
  // The shared palette, realised into another DC, holds the adjusted colours.
  Surface other(1, 1, 0);
  HPALETTE before = UiResSharedPalette(other.dc(), -1, 0);
  auto shared = static_cast<HPALETTE>(GetCurrentObject(other.dc(), OBJ_PAL));
  ASSERT_NE(shared, nullptr);
  for (DWORD i = 0; i < machine->dib.colourCount; ++i) {
    const RGBQUAD& q = machine->dib.info.colours[i];
    PALETTEENTRY e{};
    ASSERT_EQ(GetPaletteEntries(shared, i, 1, &e), 1u);
    EXPECT_EQ(RGB(e.peRed, e.peGreen, e.peBlue),
              UiResAdjustColour(lighter, RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), FALSE))
        << i;
  }
  SelectPalette(other.dc(), before, FALSE);
}

// The alternate drawer (a module gave the picture's level): over what is
// drawn, re-coloured, fixing the composition's base size.
TEST_F(PagePicturesTest, AlternateDrawerGoesOverWhatIsDrawn) {
  LONG w = 0, h = 0;
  const std::vector<COLORREF> machine = Stored(kMachine, &w, &h);
  ASSERT_FALSE(machine.empty());
  ColourAdjust darker = kColourNeutral;
  darker.lightness = 25;
  UiResPreviewState().adjust = darker;
  OptSetRaw(ctx_, opt::kdmMachineTypeColor, 1);
  const COLORREF below = RGB(7, 77, 177);
  Surface s(w, h, below);
  const RECT area{0, 0, w, h};
  ASSERT_TRUE(UiResDrawPictureAdjusted(ctx_, s.dc(), &area, 0, 0, kMachine, kPictureBase));
  EXPECT_TRUE(UiResPreviewState().baseKnown);
  int wrong = 0;
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) {
      const COLORREF stored = machine[static_cast<size_t>(y * w + x)];
      const COLORREF want = stored == kPictureKeyColour ? below : UiResAdjustColour(darker, stored, FALSE);
      if (s.At(x, y) != want) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  UiResPreviewState().baseKnown = false;
}

}  // namespace
}  // namespace kelptest
