// The services around the sample printer's pages: context help with the
// item's help id, the notice of a locked control, the info tip after its
// delay, the relayout of a page into a smaller room, the hot-area hit test
// and the number characters of the fields.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/lookup/hit_areas.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/controls/hot_areas.h"
#include "ui64/sheets/page_help.h"
#include "ui64/sheets/page_refresh.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;

using PageHelpTest = SheetPageTest;

// F1 on a control asks the help viewer for the item's help id; a right click
// on a group box asks for the page's menu; a hidden control asks nothing.
TEST_F(PageHelpTest, ContextHelpWithTheItemsHelpId) {
  HWND page = Open(1002);
  ASSERT_NE(page, nullptr);
  const DialogItem* colour = Item(1002, 2044);
  ASSERT_NE(colour->helpId, 0);
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = 2044;
  info.hItemHandle = Control(page, 2044);
  SendMessageW(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  auto calls = ui::HelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, static_cast<UINT>(HELP_WM_HELP));
  EXPECT_EQ(calls[0].window, Control(page, 2044));
  EXPECT_EQ(calls[0].ids, (std::vector<DWORD>{2044, colour->helpId}));
  EXPECT_NE(calls[0].file.find(u"KC52R1us.hlp"), std::u16string::npos) << "the help file of the language";

  // The copies group box: the menu of the page.
  SendMessageW(page, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Control(page, 2559)), 0);
  calls = ui::HelpCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].command, static_cast<UINT>(HELP_CONTEXTMENU));
  EXPECT_EQ(calls[1].window, page);

  ShowWindow(Control(page, 2044), SW_HIDE);
  SendMessageW(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(ui::HelpCalls().size(), 2u) << "no help for a hidden control";
}

// Stapling chosen on a printer without a finisher: the staple positions are
// greyed (shown) with the notice icon beside them, whose click tells the
// notice (the lock notice of the preset page's lists).
TEST_F(PageHelpTest, GreyedControlShowsItsNotice) {
  OptSetRaw(ctx_, kdmFuncSelectStaple, 1);
  DialogItem* staple = Item(1004, 2100);
  staple->disabledNotice = Item(1001, 2007)->disabledNotice;
  ASSERT_EQ(staple->disabledNotice, 12042);
  HWND page = Open(1004);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(IsWindowEnabled(Control(page, 2100)));
  HWND icon = PageFindNoticeIcon(Dialog(1004), staple);
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(IsWindowVisible(icon));
  ui::Click(icon);
  const auto boxes = ui::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"This value is locked by the printer's administrator.");
  EXPECT_EQ(boxes[0].caption, u"P1");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONINFORMATION));
}

// A tip shows after a second of rest on its control, inside the screen;
// leaving the control first shows nothing; a combo without tip strings shows
// its entry's own text.
TEST_F(PageHelpTest, InfoTipAfterItsDelay) {
  HWND page = Open(1002);
  ASSERT_NE(page, nullptr);
  DialogItem* centring = Item(1002, 2075);
  centring->tipText = 10024;
  RECT r{};
  GetWindowRect(Control(page, 2075), &r);
  for (bool rest : {false, true}) {
    SCOPED_TRACE(rest);
    ui::Hover(Control(page, 2075));
    SetFocus(Control(page, 2044));  // the focus on the page (the greyed check box takes none)
    DlgUpdateInfoTip(ctx_, centring, page, r.left + 2, r.top + 2);
    HWND tip = InfoTipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(IsWindowVisible(tip)) << "pending";
    DlgUpdateInfoTip(ctx_, centring, page, r.left + 2, r.top + 2);
    EXPECT_EQ(InfoTipWindow(), tip) << "the same request changes nothing";
    if (!rest) ui::Hover(Control(page, 2044));
    ui::Wait(kTipDelayMs + 50);
    EXPECT_EQ(IsWindowVisible(tip) != FALSE, rest);
    if (rest) {
      const auto state = ui::Describe(tip);
      EXPECT_EQ(state.text, u"This name cannot be used.");
      EXPECT_LE(state.rect.right + 16, GetSystemMetrics(SM_CXSCREEN));
    }
    DlgUpdateInfoTip(ctx_, nullptr, page, 0, 0);
    if (rest) {
      EXPECT_EQ(InfoTipWindow(), nullptr) << "a shown tip is cancelled";
    }
  }
  DlgUpdateInfoTip(ctx_, nullptr, page, 0, 0);
  DialogItem* colour = Item(1002, 2044);
  const auto selected = static_cast<int>(SendMessageW(Control(page, 2044), CB_GETCURSEL, 0, 0));
  ASSERT_GE(selected, 0);
  WCHAR entry[128] = {};
  SendMessageW(Control(page, 2044), CB_GETLBTEXT, static_cast<WPARAM>(selected),
               reinterpret_cast<LPARAM>(entry));
  InfoTipShow(ctx_, colour, page, 10, 10, selected);
  ASSERT_NE(InfoTipWindow(), nullptr);
  EXPECT_EQ(ui::Describe(InfoTipWindow()).text, std::u16string(entry));
  DestroyWindow(InfoTipWindow());
}

// A page larger than its room shrinks every control in proportion; a page
// that fits keeps its layout; a page too wide but not too tall shrinks its
// widths only (its heights were stretched to the room before).
TEST_F(PageHelpTest, RelayoutFitsThePage) {
  HWND page = Open(1002);
  ASSERT_NE(page, nullptr);
  auto layout = [&] {
    std::vector<std::vector<LONG>> rects;
    for (HWND child : ui::Children(page)) {
      RECT r{};
      GetWindowRect(child, &r);
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
      rects.push_back({r.left, r.top, r.right, r.bottom});
    }
    return rects;
  };
  const auto before = layout();
  DlgRelayout(ctx_, Dialog(1002), page);
  EXPECT_TRUE(before == layout()) << "a page that fits keeps its layout";
  RECT client{};
  GetClientRect(page, &client);
  const RECT full = client;
  MoveWindow(page, 0, 0, client.right * 3 / 4, client.bottom * 2, TRUE);
  DlgRelayout(ctx_, Dialog(1002), page);
  const auto narrower = layout();
  ASSERT_EQ(narrower.size(), before.size());
  for (size_t i = 0; i < narrower.size(); ++i) {
    EXPECT_LE(narrower[i][2], full.right * 3 / 4 - 3 + 1);
    EXPECT_EQ(narrower[i][1], before[i][1]) << "control " << i << " keeps its top";
    EXPECT_EQ(narrower[i][3], before[i][3]) << "control " << i << " keeps its bottom";
  }
  MoveWindow(page, 0, 0, full.right / 2, full.bottom / 2, TRUE);
  GetClientRect(page, &client);
  DlgRelayout(ctx_, Dialog(1002), page);
  const auto after = layout();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_LE(after[i][2], client.right - 3 + 1);
    EXPECT_LE(after[i][3], client.bottom - 3 + 1);
    EXPECT_LE(after[i][0], before[i][0]);
  }
}

// The hot areas: a condition option, an option with its value, the
// adjustments, and a negative x measured from the right edge.
TEST_F(PageHelpTest, HotAreaHitTest) {
  static const HotAreaShift kShift[] = {{kdmOutputOptionTypeFin1000, 5, 7}, {0, 0, 0}};
  const HotArea table[] = {
      {0, 0, 0, 10, 10, kdmOutputOptionTypeFin1000, 101, 0, 0, nullptr},
      {0, 0, 0, 10, 10, 0, 102, kdmMachineTypeColor, 1, nullptr},
      {0, 20, 0, 30, 10, 0, 103, 0, 0, kShift},
      {0, -5, 0, -15, 10, 0, 104, 0, 0, nullptr},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
  };
  struct Case {
    UINT64 finisher, colour;
    POINT at;
    WORD hit;
  };
  for (const Case& c : {Case{1, 0, {5, 5}, 101}, Case{0, 1, {5, 5}, 102}, Case{0, 0, {5, 5}, 0},
                        Case{0, 0, {25, 5}, 103}, Case{1, 0, {25, 5}, 0}, Case{1, 0, {26, 12}, 103},
                        Case{0, 0, {-10, 5}, 104}, Case{0, 0, {-4, 5}, 0}}) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " " << c.finisher << c.colour);
    OptSetRaw(ctx_, kdmOutputOptionTypeFin1000, c.finisher);
    OptSetRaw(ctx_, kdmMachineTypeColor, c.colour);
    RECT out{};
    const HotArea* hit = DlgHitTestHotArea(ctx_, &out, c.at, table);
    EXPECT_EQ(hit ? hit->value : 0, c.hit);
    if (hit && hit->value == 103) {
      EXPECT_EQ(out.left, c.finisher ? 25 : 20);
    }
  }
}

TEST_F(PageHelpTest, NumberCharacters) {
  for (WCHAR c : {u'0', u'9', u'\b', u'.'}) EXPECT_EQ(DlgIsNumberChar(ctx_, c), 1) << static_cast<int>(c);
  for (WCHAR c : {u'a', u',', u'-', u' ', static_cast<WCHAR>(0x3141)}) EXPECT_EQ(DlgIsNumberChar(ctx_, c), 0);
  EXPECT_EQ(DlgIsNumberChar(ctx_, static_cast<WCHAR>(0x0130)), 1) << "only the low 8 bits count";
}

}  // namespace
}  // namespace kelptest
