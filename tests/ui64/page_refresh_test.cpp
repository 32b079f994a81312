// The page refresh on the sample printer's pages: controls hidden and greyed
// by the rules (a hidden one is greyed too and shows nothing new), the
// controls the refresh never greys or always hides, spins, re-entry, the
// preset watch, notice icons and the focus.
#include <gtest/gtest.h>

#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/sheets/page_refresh.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;

class PageRefreshTest : public SheetPageTest {
 protected:
  void Refresh(WORD dialog, BOOL full) { PageRefresh(ctx_, Dialog(dialog), full); }
  static bool Visible(HWND w) { return (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0; }
  // Rules that grey a control: the staple types without a finisher, while
  // stapling is on.
  const DescOptionNode* GreyingNode() {
    OptSetRaw(ctx_, kdmFuncSelectStaple, 1);
    return DescFindOptionNode(kdmStapleType, ctx_);
  }
};

// The scale fields the scaling kind does not use are greyed by the rules of
// each field, though the zoom and the width share one option: fitting to
// the paper greys all three, the zoom the width and length, width and
// length the zoom (with its spin).
TEST_F(PageRefreshTest, TheScalingKindGreysTheFieldsItDoesNotUse) {
  OptSetRaw(ctx_, kdmFuncSelectScale, 1);
  HWND basic = Open(1002);
  struct Case {
    DWORD kind;
    bool zoom, length, width;
  };
  for (const Case& c :
       {Case{1, true, false, false}, Case{2, false, false, false}, Case{3, false, true, true}}) {
    SCOPED_TRACE(c.kind);
    OptSetRaw(ctx_, kdmScaleType, c.kind);
    Refresh(1002, TRUE);
    EXPECT_EQ(IsWindowEnabled(Control(basic, 2049)) != 0, c.zoom) << "the zoom";
    EXPECT_EQ(IsWindowEnabled(Control(basic, 2050)) != 0, c.zoom) << "the zoom's spin";
    EXPECT_EQ(IsWindowEnabled(Control(basic, 2419)) != 0, c.length) << "the length";
    EXPECT_EQ(IsWindowEnabled(Control(basic, 2421)) != 0, c.width) << "the width";
  }
}

// The first judge hides (and greys) a control, the second greys it; a hidden
// control is not shown its value until it is shown again.
TEST_F(PageRefreshTest, RulesHideAndGrey) {
  OptSetRaw(ctx_, kdmSourceOptionTypeDuplex, 0);  // no duplex unit
  OptSetRaw(ctx_, kdmFuncSelectStaple, 1);        // stapling without a finisher
  HWND layout = Open(1003);
  HWND duplex = Control(layout, 2086);
  EXPECT_FALSE(Visible(duplex));
  EXPECT_FALSE(IsWindowEnabled(duplex));
  EXPECT_EQ(Item(1003, 2086)->state & 0xF, 0x5) << "hidden and greyed";
  OptSetRaw(ctx_, kdmFuncSelectDuplex, 1);
  Refresh(1003, FALSE);
  EXPECT_EQ(IsDlgButtonChecked(layout, 2086), BST_UNCHECKED) << "a hidden control is not refreshed";
  OptSetRaw(ctx_, kdmSourceOptionTypeDuplex, 1);
  Refresh(1003, TRUE);
  EXPECT_TRUE(Visible(duplex));
  EXPECT_TRUE(IsWindowEnabled(duplex));
  EXPECT_EQ(IsDlgButtonChecked(layout, 2086), BST_CHECKED);

  HWND finish = Open(1004);
  HWND staple = Control(finish, 2100);
  EXPECT_TRUE(Visible(staple));
  EXPECT_FALSE(IsWindowEnabled(staple)) << "shown, greyed";
  OptSetRaw(ctx_, kdmOutputOptionTypeFin1000, 1);
  Refresh(1004, FALSE);
  EXPECT_TRUE(IsWindowEnabled(staple)) << "a partial refresh follows the rule's options";
}

// The option list of the options page is never greyed by the refresh; the
// spooling switch is hidden whenever it has rules; a greyed spin keeps its
// position and has its arrows disabled.
TEST_F(PageRefreshTest, FixedExceptions) {
  HWND options = Open(1011);
  Item(1011, 2164)->node = GreyingNode();
  Refresh(1011, TRUE);
  EXPECT_TRUE(IsWindowEnabled(Control(options, 2164)));
  EXPECT_NE(Item(1011, 2164)->state & 0xC, 0) << "greyed by its rules all the same";

  HWND others = Open(1005);
  Item(1005, 2478)->node = DescFindOptionNode(dmColor, ctx_);
  Refresh(1005, TRUE);
  EXPECT_FALSE(Visible(Control(others, 2478)));

  HWND basic = Open(1002);
  HWND spin = Control(basic, 2060);
  const LRESULT position = SendMessageW(spin, SBM_GETPOS, 0, 0);
  Item(1002, 2060)->node = GreyingNode();
  OptSet(ctx_, dmCopies, static_cast<UINT64>(position) + 5);
  Refresh(1002, TRUE);
  EXPECT_FALSE(IsWindowEnabled(spin));
  EXPECT_EQ(SendMessageW(spin, SBM_GETPOS, 0, 0), position) << "a greyed spin is not refreshed";
}

// A refresh asked for while one runs is dropped; so is one while the page
// waits for its relayout.
TEST_F(PageRefreshTest, NoRefreshInsideARefresh) {
  HWND basic = Open(1002);
  OptSet(ctx_, dmOrientation, 2027);
  ctx_->work->sheet.refreshBusy = 1;
  Refresh(1002, TRUE);
  EXPECT_EQ(IsDlgButtonChecked(basic, 2027), BST_UNCHECKED);
  ctx_->work->sheet.refreshBusy = 0;
  ctx_->work->sheet.layoutPending = 1;
  Refresh(1002, TRUE);
  EXPECT_EQ(IsDlgButtonChecked(basic, 2027), BST_UNCHECKED);
  ctx_->work->sheet.layoutPending = 0;
  Refresh(1002, FALSE);
  EXPECT_EQ(IsDlgButtonChecked(basic, 2027), BST_CHECKED);
  EXPECT_FALSE(OptFindKey(ctx_, dmOrientation)->state & kStateChangeMask) << "the refresh took the marks";
}

// While a preset is selected, changing a setting it holds turns the
// selection to "no preset" and clears its name; the copies are no preset's.
TEST_F(PageRefreshTest, PresetWatch) {
  Open(1002);
  struct Case {
    WORD option;
    UINT64 choice;
    UINT64 preset;
  };
  for (const Case& c : {Case{dmCopies, 4, 122}, Case{dmOrientation, 2027, 118}}) {
    SCOPED_TRACE(c.option);
    OptSet(ctx_, kdmPresetNo, 122);  // preset 3
    OptSetString(ctx_, OptFindKey(ctx_, wdmPresetName), TEXT("Booklet"));
    OptClearChangeMarks(ctx_);
    OptSet(ctx_, c.option, c.choice);
    Refresh(1002, FALSE);
    EXPECT_EQ(OptGet(ctx_, kdmPresetNo), c.preset);
    WCHAR name[40] = {};
    OptGetString(ctx_, OptFindKey(ctx_, wdmPresetName), name, 40);
    EXPECT_EQ(name[0] != 0, c.preset != 118);
  }
}

// A greyed control with a notice gets the notice icon at its left edge; a
// click on it tells the notice; the icon goes when the control is enabled.
TEST_F(PageRefreshTest, NoticeIcon) {
  DialogItem* item = Item(1004, 2100);
  item->disabledNotice = 10024;
  GreyingNode();
  HWND finish = Open(1004);
  HWND icon = PageFindNoticeIcon(Dialog(1004), item);
  ASSERT_NE(icon, nullptr);
  RECT control{}, at{};
  GetWindowRect(Control(finish, 2100), &control);
  GetWindowRect(icon, &at);
  EXPECT_EQ(at.right, control.left);
  EXPECT_EQ(at.right - at.left, 20);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(icon, GWL_STYLE)), 0x5081000Eu);
  ui::Click(icon);
  const auto boxes = ui::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"This name cannot be used.");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONINFORMATION));
  OptSetRaw(ctx_, kdmOutputOptionTypeFin1000, 1);
  Refresh(1004, TRUE);
  EXPECT_EQ(PageFindNoticeIcon(Dialog(1004), item), nullptr);
}

// The focus leaves a control the refresh greys.
TEST_F(PageRefreshTest, FocusLeavesAGreyedControl) {
  HWND finish = Open(1004);
  HWND staple = Control(finish, 2100);
  OptSetRaw(ctx_, kdmOutputOptionTypeFin1000, 1);
  Item(1004, 2100)->node = GreyingNode();
  Refresh(1004, TRUE);
  ASSERT_TRUE(IsWindowEnabled(staple));
  SetFocus(staple);
  OptSetRaw(ctx_, kdmOutputOptionTypeFin1000, 0);
  Refresh(1004, TRUE);
  EXPECT_FALSE(IsWindowEnabled(staple));
  EXPECT_NE(GetFocus(), staple);
  EXPECT_TRUE(GetFocus() && IsWindowEnabled(GetFocus()));
}

}  // namespace
}  // namespace kelptest
