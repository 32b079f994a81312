// What a self-painting slider puts into pixels: its sign buttons, track and
// thumb, drawn into a bitmap through the paint DC slot as the page pictures
// are. A box standing in for the control would leave its rectangle one
// colour.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/controls/control_paint.h"
#include "ui64/controls/scroll_bars.h"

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
    CtlSetPaintDc(dc);
    paint();
    CtlSetPaintDc(nullptr);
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
  HWND page = Open(1038);
  ASSERT_NE(page, nullptr);
  DialogItem* item = Item(1038, 2264);
  HWND slider = Control(page, 2264);
  ASSERT_NE(slider, nullptr);
  SendMessageW(slider, SBM_SETRANGE, static_cast<WPARAM>(-50), 50);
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
  // maximum; the track's middle is neither.
  const int middle = low.width / 2;
  const uint32_t track = low.At(middle, low.height / 2);
  EXPECT_EQ(high.At(middle, high.height / 2), track);
  EXPECT_NE(low.At(arrow + arrow / 2, 1), track) << "the thumb's face beside the left button";
  EXPECT_EQ(high.At(arrow + arrow / 2, 1), low.At(middle, 1)) << "no thumb there at the maximum";
  EXPECT_NE(high.At(high.width - arrow - arrow / 2, 1), track) << "the thumb beside the right button";
}

}  // namespace
}  // namespace kelptest
