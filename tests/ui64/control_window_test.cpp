// The control window procedure under the pointer and the keys: what lies
// over a control takes the pointer, a linked picture acts inside its hot
// areas only, and an auto-repeat button steps on the window layer's clock
// while it is held by the mouse or the space bar.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "platform/sandbox.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/controls/buttons.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/static_pictures.h"
#include "ui64/sheets/page_help.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;

class ControlWindowTest : public SheetPageTest {
 protected:
  HCURSOR Hover() { return ctx_->work->binding.noticeCursor; }
  static LRESULT HitAt(HWND control, int x, int y) {
    POINT at{x, y};
    ClientToScreen(control, &at);
    return SendMessageW(control, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
  }
};

// A window over a control that is none of the page's items takes the
// pointer: the slider at its minimum refuses a press on its minus button
// (HTERROR) until such a window lies over that button; a frame that holds
// the slider whole does not count.
TEST_F(ControlWindowTest, AWindowOverTheControlTakesThePointer) {
  HWND page = Open(1038);
  ASSERT_NE(page, nullptr);
  HWND slider = Control(page, 2264);
  ASSERT_NE(slider, nullptr);
  INT low = 0, high = 0;
  SendMessageW(slider, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  OptSetItemValue(ctx_, Item(1038, 2264), static_cast<UINT64>(static_cast<DWORD>(low)));
  CtlRefresh(ctx_, Dialog(1038), Item(1038, 2264));
  ASSERT_EQ(HitAt(slider, 2, 2), HTERROR) << "the minus button at the minimum";

  RECT s{};
  GetWindowRect(slider, &s);
  POINT corner{s.left, s.top};
  ScreenToClient(page, &corner);
  HWND frame = CreateWindowExW(0, TEXT("BUTTON"), TEXT(""), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, corner.x - 4,
                               corner.y - 4, s.right - s.left + 8, s.bottom - s.top + 8, page, nullptr,
                               nullptr, nullptr);
  EXPECT_EQ(HitAt(slider, 2, 2), HTERROR) << "a frame around the slider lies under it";
  HWND over = CreateWindowExW(0, TEXT("STATIC"), TEXT(""), WS_CHILD | WS_VISIBLE, corner.x, corner.y, 6, 6,
                              page, nullptr, nullptr, nullptr);
  EXPECT_NE(HitAt(slider, 2, 2), HTERROR) << "the window over the button answers as the scroll bar does";
  EXPECT_EQ(HitAt(slider, 10, 2), HTERROR) << "beside that window the slider answers itself";
  ShowWindow(over, SW_HIDE);
  EXPECT_EQ(HitAt(slider, 2, 2), HTERROR) << "a hidden window lies over nothing";
  DestroyWindow(over);
  DestroyWindow(frame);
}

// The orientation picture steps the orientation buttons only when the
// page it shows is clicked: the hand cursor comes up there and nowhere
// else on the picture, and a release outside it changes nothing.
TEST_F(ControlWindowTest, LinkedPictureActsInsideItsHotAreasOnly) {
  OptSet(ctx_, dmOrientation, 2026);
  HWND page = Open(1002);
  HWND picture = Control(page, 2055);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(Hover(), nullptr);
  RECT client{};
  GetClientRect(picture, &client);
  const SIZE size{client.right, client.bottom};
  const POINT corner{1, 1}, centre{size.cx / 2, size.cy / 2};
  EXPECT_EQ(CtlPictureAreaAt(ctx_, Item(1002, 2055), corner, size, nullptr), 0);
  EXPECT_GT(CtlPictureAreaAt(ctx_, Item(1002, 2055), centre, size, nullptr), 0);

  ui::MouseMove(picture, corner.x, corner.y);
  EXPECT_NE(ui::CurrentCursor(), Hover()) << "no hand over the picture's margin";
  ui::ClickAt(picture, corner.x, corner.y);
  EXPECT_EQ(OptGet(ctx_, dmOrientation), 2026u) << "a click beside the page does nothing";
  ui::MouseMove(picture, centre.x, centre.y);
  EXPECT_EQ(ui::CurrentCursor(), Hover());
  ui::ClickAt(picture, centre.x, centre.y);
  EXPECT_EQ(OptGet(ctx_, dmOrientation), 2027u) << "a click on the page moves the buttons on";

  // An item without values has no hot areas: the whole picture is hot.
  DialogItem copy = *Item(1002, 2055);
  copy.node = nullptr;
  bool hasAreas = true;
  EXPECT_EQ(CtlPictureAreaAt(ctx_, &copy, centre, size, &hasAreas), 0);
  EXPECT_FALSE(hasAreas);
}

// An auto-repeat button held down: a step at once, the next after 400 ms
// and then one every 100 ms on the window layer's clock; the pointer off
// the button pauses the steps, back on it they go on, and the release ends
// them. Held by the space bar the mouse does not count, and the key's
// release ends the steps the same way.
TEST_F(ControlWindowTest, RepeatButtonStepsOnTheClock) {
  Show(1002, 2059, dmCopies);
  static const AuxStepTarget targets[] = {{2059, {}, 1, {}}};
  static const AuxStepTargets list{kAuxStepTargets, 1, 0, targets};
  Item(1002, 2076)->auxList = &list;
  OptSet(ctx_, dmCopies, 1);
  HWND page = Open(1002);
  HWND button = Control(page, 2076);
  ASSERT_NE(button, nullptr);
  // The button's own rules (it restores the page's defaults) stay out of
  // the steps counted here.
  Item(1002, 2076)->node = nullptr;
  RECT r{};
  GetClientRect(button, &r);
  const int x = r.right / 2, y = r.bottom / 2;
  auto copies = [&] { return OptGetRaw(ctx_, dmCopies); };

  // Each step first checks the copies the steps before it left (the timer
  // of a wait is handled when the step is over), then acts.
  struct Step {
    UINT64 copies;
    std::function<void()> act;
  };
  auto run = [&](const std::vector<Step>& steps, const std::function<void()>& press) {
    std::vector<ui::Step> script;
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step s = steps[i];
      script.push_back([s, i, &copies] {
        EXPECT_EQ(copies(), s.copies) << "before step " << i;
        s.act();
      });
    }
    ui::SetScript(script);
    press();
    EXPECT_EQ(ui::StepsLeft(), 0u);
  };
  auto wait = [](DWORD ms) { return [ms] { ui::Wait(ms); }; };

  // The mouse: the press steps at once; 400 ms later the next step, then
  // one a 100 ms; off the button nothing, back on it the steps go on.
  run({{2, wait(100)},
       {2, wait(100)},
       {2, wait(100)},
       {2, wait(100)},
       {3, wait(100)},
       {4, [&] { ui::MouseMove(button, r.right + 40, y); }},
       {4, wait(100)},
       {4, wait(100)},
       {4, [&] { ui::MouseMove(button, x, y); }},
       {4, wait(100)},
       {5, [&] { ui::MouseUp(button, x, y); }}},
      [&] { ui::MouseDown(button, x, y); });
  ui::Wait(300);
  EXPECT_EQ(copies(), 5u) << "nothing after the release";

  // The space bar: moving the mouse away does not pause it; the key's
  // release ends the steps.
  OptSet(ctx_, dmCopies, 1);
  SetFocus(button);
  run({{2, [&] { ui::MouseMove(button, r.right + 40, y); }},
       {2, wait(100)},
       {2, wait(100)},
       {2, wait(100)},
       {2, wait(100)},
       {3, [] { ui::KeyUp(VK_SPACE); }}},
      [] { ui::KeyDown(VK_SPACE); });
  ui::Wait(300);
  EXPECT_EQ(copies(), 3u) << "nothing after the key's release";
  Item(1002, 2076)->auxList = nullptr;
}

}  // namespace
}  // namespace kelptest
