// What a self-painting slider puts into pixels: its sign buttons, track and
// thumb, drawn into a bitmap through the paint DC slot as the page pictures
// are. A box standing in for the control would leave its rectangle one
// colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "common/tables/dialog_aux_lists.h"
#include "common/tables/option_ids.h"
#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/controls/control_paint.h"
#include "ui64/controls/scroll_bars.h"
#include "ui64/controls/static_pictures.h"
#include "ui64/sheets/tray_labels.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;

class ControlPixelsTest : public SheetPageTest {
 protected:
  struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
    // The colours of the columns [left, right) of every row, as a set.
    std::set<uint32_t> Colours(int left, int right) const {
      std::set<uint32_t> seen;
      for (int y = 0; y < height; ++y)
        for (int x = left; x < right && x < width; ++x) seen.insert(At(x, y));
      return seen;
    }
    // The columns holding a pixel of the colour.
    std::vector<int> ColumnsOf(uint32_t colour, int left, int right) const {
      std::vector<int> columns;
      for (int x = left; x < right && x < width; ++x)
        for (int y = 0; y < height; ++y)
          if (At(x, y) == colour) {
            columns.push_back(x);
            break;
          }
      return columns;
    }
  };

  // The brightness slider of the colour-balance dialog, from -50 to 50.
  HWND OpenSlider(DialogItem** item) {
    HWND page = Open(1038);
    *item = Item(1038, 2264);
    HWND slider = page ? Control(page, 2264) : nullptr;
    if (slider) SendMessageW(slider, SBM_SETRANGE, static_cast<WPARAM>(-50), 50);
    return slider;
  }

  // The window's client area as `paint` draws it into a white bitmap.
  template <typename Paint>
  Picture Draw(HWND window, Paint paint) {
    RECT r{};
    GetClientRect(window, &r);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DlgSetPaintDC(dc);
    paint();
    DlgSetPaintDC(nullptr);
    SelectObject(dc, old);
    Picture p;
    p.px = ui::Pixels(bitmap, &p.width, &p.height);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return p;
  }
};

// The slider's two sign buttons carry their minus and plus, the thumb moves
// with the value, and the track between differs from both.
TEST_F(ControlPixelsTest, SliderPaintsButtonsTrackAndThumb) {
  DialogItem* item = nullptr;
  HWND slider = OpenSlider(&item);
  ASSERT_NE(slider, nullptr);
  const int arrow = GetSystemMetrics(SM_CXHSCROLL);
  auto paintAt = [&](int position) {
    SendMessageW(slider, SBM_SETPOS, static_cast<WPARAM>(position), FALSE);
    return Draw(slider, [&] { CtlPaintSliderPlain(ctx_, Dialog(1038), item); });
  };
  const Picture low = paintAt(-50), high = paintAt(50);
  ASSERT_GT(low.width, 4 * arrow);
  ASSERT_EQ(low.px.size(), static_cast<size_t>(low.width) * static_cast<size_t>(low.height));
  EXPECT_GE(low.Colours(0, low.width).size(), 3u) << "faces, signs and track";

  // The signs: a dark bar at half height in both buttons; a vertical bar
  // only in the right one (plus).
  const uint32_t sign = low.At(arrow / 2, low.height / 2);
  EXPECT_NE(sign, low.At(arrow / 2, 1)) << "the minus bar against the left button's face";
  EXPECT_EQ(low.At(low.width - arrow / 2 - 1, low.height / 2), sign) << "the plus bar across";
  const int plusColumn = low.width - arrow + (arrow - 1) / 2;
  bool plusUpright = false, minusUpright = false;
  for (int dx = -1; dx <= 1; ++dx) {
    plusUpright |= low.At(plusColumn + dx, 5) == sign;
    minusUpright |= low.At((arrow - 1) / 2 + dx, 5) == sign;
  }
  EXPECT_TRUE(plusUpright) << "the plus sign's upright";
  EXPECT_FALSE(minusUpright) << "the minus sign has none";

  // The thumb: at the track's start for the minimum, at its end for the
  // maximum; the track's middle is neither. (The track's picture lies along
  // its top: the rows below it show the track itself.)
  const int middle = low.width / 2, row = low.height / 2;
  const uint32_t track = low.At(middle, row);
  EXPECT_EQ(high.At(middle, row), track);
  EXPECT_NE(low.At(arrow + arrow / 2, row), track) << "the thumb's face beside the left button";
  EXPECT_EQ(high.At(arrow + arrow / 2, row), track) << "no thumb there at the maximum";
  EXPECT_NE(high.At(high.width - arrow - arrow / 2, row), track) << "the thumb beside the right button";
}

// The brightness slider's track picture (6162, dark to light) lies along
// the whole track, from the left button to the right one (the picture is
// narrower than the track: it is stretched), drawn through the composition;
// without it the track is one colour there.
TEST_F(ControlPixelsTest, SliderTrackShowsItsPicture) {
  DialogItem* item = nullptr;
  HWND slider = OpenSlider(&item);
  ASSERT_NE(slider, nullptr);
  SendMessageW(slider, SBM_SETPOS, 0, FALSE);  // the thumb in the middle, clear of both ends
  const int arrow = GetSystemMetrics(SM_CXHSCROLL);
  auto paint = [&] { return Draw(slider, [&] { CtlPaintSliderPlain(ctx_, Dialog(1038), item); }); };
  const Picture with = paint();
  const void* list = item->auxList;
  static const AuxSliderSteps kNoPicture = {kAuxSliderSteps, 1, 10, 0};
  item->auxList = &kNoPicture;
  const Picture without = paint();
  item->auxList = list;
  const int near = arrow + 2, far = arrow + 40, end = with.width - arrow - 2;
  ASSERT_LT(far, with.width - 2 * arrow) << "the track is long enough to compare";
  auto lightness = [](uint32_t c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); };
  EXPECT_LT(lightness(with.At(near, 1)), lightness(with.At(far, 1))) << "dark at the start, lighter on";
  EXPECT_LT(lightness(with.At(far, 1)), lightness(with.At(end, 1))) << "lightest at the track's end";
  EXPECT_NE(with.At(end, 1), without.At(end, 1)) << "the picture reaches the right button";
  EXPECT_EQ(without.At(near, 1), without.At(far, 1)) << "a plain track";
  EXPECT_EQ(with.At(near, with.height / 2), without.At(near, without.height / 2)) << "below the picture";
}

// Tray labels as the pages paint them: the button face over the whole label
// and the text (drawn as one bar per character) from the label's left edge,
// centred in its height. On the initial-settings page each label shows its
// own text; on the options page, which has the paper-size item, a tray's
// label runs on past its name to the paper, feed picture and media, and the
// external tray's stops after its name.
// A page that gives its statics a background of its own (as a themed page
// gives the tab's texture): a colour no system colour is.
constexpr COLORREF kPageBackground = RGB(0x12, 0xA0, 0x34);
WNDPROC g_pageProc = nullptr;
HBRUSH g_pageBrush = nullptr;
LRESULT CALLBACK PageWithItsBackground(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CTLCOLORSTATIC) return reinterpret_cast<LRESULT>(g_pageBrush);
  return CallWindowProcW(g_pageProc, window, msg, wp, lp);
}

TEST_F(ControlPixelsTest, TrayLabelsPaintTheirTextWhereItBelongs) {
  // The label's option: the paper source, so that it has a name to show.
  Show(1010, 2410, opt::dmDefaultSource);
  struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;
  };
  auto inkOf = [](const Picture& p, uint32_t face) {
    Ink ink;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const uint32_t c = p.At(x, y);
        if (c == face || c == 0xFFFFFFFFu) continue;
        if (ink.left < 0 || x < ink.left) ink.left = x;
        if (x > ink.right) ink.right = x;
        if (ink.top < 0) ink.top = y;
        ink.bottom = y;
      }
    return ink;
  };
  auto expectPlaced = [](const Picture& p, const Ink& ink) {
    ASSERT_GE(ink.left, 0) << "the label's text is painted";
    EXPECT_LE(ink.left, 2) << "from the label's left edge";
    EXPECT_LE(std::abs(ink.top - (p.height - 1 - ink.bottom)), 1) << "centred in the label's height";
  };

  HWND init = Open(1010);
  ASSERT_NE(init, nullptr);
  for (WORD control : {2410, 2412, 2413, 2411}) {
    SCOPED_TRACE(control);
    DialogItem* label = Item(1010, control);
    HWND window = Control(init, control);
    ASSERT_NE(window, nullptr);
    const Picture p = Draw(window, [&] {
      CtlPaintTrayLabelEx(ctx_, Dialog(1010), label, WM_PAINT, CtlTrayOfLabel(control), kTrayLabelFull);
    });
    ASSERT_GT(p.width, 0);
    const uint32_t face = p.At(p.width - 1, 0);
    EXPECT_EQ(p.Colours(0, p.width).count(0xFFFFFFFFu), 0u) << "the face fills the label";
    const Ink ink = inkOf(p, face);
    expectPlaced(p, ink);
    WCHAR own[64] = {};
    GetWindowTextW(window, own, 64);
    HDC dc = GetDC(window);
    SIZE extent{};
    GetTextExtentPoint32W(dc, own, static_cast<int>(std::u16string(own).size()), &extent);
    ReleaseDC(window, dc);
    EXPECT_LT(ink.right, extent.cx + 2) << "the label's own text and nothing after it";
  }

  // On a page that gives its statics a background (a themed page's
  // texture), a label stands on it, not on a bar of the face.
  g_pageBrush = CreateSolidBrush(kPageBackground);
  g_pageProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(init, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PageWithItsBackground)));
  const Picture onPage = Draw(Control(init, 2410), [&] {
    CtlPaintTrayLabelEx(ctx_, Dialog(1010), Item(1010, 2410), WM_PAINT, CtlTrayOfLabel(2410), kTrayLabelFull);
  });
  SetWindowLongPtrW(init, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_pageProc));
  DeleteObject(g_pageBrush);
  ASSERT_GT(onPage.width, 0);
  const uint32_t page =
      (GetRValue(kPageBackground) << 16) | (GetGValue(kPageBackground) << 8) | GetBValue(kPageBackground);
  EXPECT_EQ(onPage.At(onPage.width - 1, 0), page) << "the page's background behind the label";
  EXPECT_EQ(onPage.At(onPage.width - 1, onPage.height - 1), page);
  expectPlaced(onPage, inkOf(onPage, page));

  HWND options = Open(1011);
  ASSERT_NE(options, nullptr);
  DialogItem label = *Item(1010, 2410);
  label.window = Control(options, 2163);
  ASSERT_NE(label.window, nullptr);
  auto paint = [&](int tray) {
    return Draw(label.window,
                [&] { CtlPaintTrayLabelEx(ctx_, Dialog(1011), &label, WM_PAINT, tray, kTrayLabelFull); });
  };
  const Picture full = paint(0), external = paint(29);
  const uint32_t face = full.At(full.width - 1, 0);
  const Ink a = inkOf(full, face), b = inkOf(external, face);
  expectPlaced(full, a);
  expectPlaced(external, b);
  EXPECT_GT(a.right, b.right + 8) << "paper, feed picture and media follow the name";
}

// The Covers and Inserts page's chapter list draws its columns at fixed
// shares of a row (the page, the kind, the tray and the printing from 24, 50,
// 142 and 246 of 320); each head stands over its own column, so that a long
// kind name is read under "Kind", not under "Tray".
TEST_F(ControlPixelsTest, TheChapterListsHeadsStandOverTheirColumns) {
  HWND page = Open(1042);
  ASSERT_NE(page, nullptr);
  HWND list = Control(page, 2813);
  ASSERT_NE(list, nullptr);
  RECT client{};
  GetClientRect(list, &client);
  POINT origin{0, 0};
  MapWindowPoints(list, page, &origin, 1);
  const LONG w = client.left + client.right;
  const struct {
    WORD head;
    LONG from, to;  // the column's shares of 320
  } columns[] = {{2735, 24, 50}, {2736, 50, 142}, {2739, 142, 246}, {2740, 246, 320}};
  for (const auto& c : columns) {
    SCOPED_TRACE(c.head);
    HWND head = Control(page, c.head);
    ASSERT_NE(head, nullptr);
    RECT r{};
    GetWindowRect(head, &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    const LONG left = origin.x + w * c.from / 320, right = origin.x + w * c.to / 320;
    EXPECT_GE(r.left, left - 2) << "the head starts at its column";
    EXPECT_LE(r.left, left + 4);
    EXPECT_LE(r.right, right + 2) << "and ends inside it";
  }
}

}  // namespace
}  // namespace kelptest
