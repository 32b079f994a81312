// Items that a feature module adds to a page: the fixture module puts a tab
// control, a trackbar, an icon, a plain list and combo and a two-line
// button on the Other page; the framework binds, initialises, refreshes and
// dispatches them as the page's own, and the tab control shows only the
// selected tab's controls, also after a refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "tests/fixtures/sheet_items/item_fixture.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/control_paint.h"
#include "ui64/sheets/item_binding.h"
#include "ui64/sheets/page_refresh.h"
#include "ui64/sheets/value_change.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;

class ItemFixtureTest : public SheetPageTest {
 protected:
  void SetUp() override {
    SheetPageTest::SetUp();
    record_.onEvent = [](DriverContext* ctx, DWORD event, void* params) {
      return ItemFixtureEvent(ctx, event, params, nullptr);
    };
    record_.onMessage = [](DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message,
                           WPARAM wp) { return ItemFixtureUi(ctx, dialog, item, message, wp, 0, nullptr); };
  }
  std::u16string String(WORD id) {
    WCHAR text[256] = {};
    UiResLoadLibraryString(ctx_, id, text, 256, TRUE);
    return text;
  }
  bool Shown(HWND page, int id) { return IsWindowVisible(Control(page, id)) != FALSE; }
};

// The added items are the page's: bound to their options, subclassed, and
// filled by their kinds; the first tab shows its list and trackbar only.
TEST_F(ItemFixtureTest, AddedItemsAreThePagesOwn) {
  OptSet(ctx_, dmCopies, 7);
  HWND page = Open(kFixturePage);
  ASSERT_NE(page, nullptr);
  const struct {
    WORD control;
    WORD option;  // 0: none
  } items[] = {{kFixtureTab, 0},        {kFixtureList, dmDefaultSource}, {kFixtureTrackbar, dmCopies},
               {kFixtureIcon, dmColor}, {kFixtureCombo, dmPaperSize},    {kFixtureButton, 0}};
  for (const auto& i : items) {
    SCOPED_TRACE(i.control);
    DialogItem* item = Item(kFixturePage, i.control);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(Control(page, i.control), GWLP_USERDATA), reinterpret_cast<LONG_PTR>(item));
    if (i.option) {
      EXPECT_EQ(OptItemKey(ctx_, item), OptFindKey(ctx_, i.option));
    }
  }
  EXPECT_NE(Item(kFixturePage, kFixtureButton)->node, nullptr) << "the front cover button's rules";

  HWND tab = Control(page, kFixtureTab);
  const ui::WindowState tabs = ui::Describe(tab);
  ASSERT_EQ(tabs.items.size(), 3u);
  EXPECT_EQ(tabs.items[1], String(1005));
  EXPECT_EQ(tabs.selection, 0);
  const ui::WindowState bar = ui::Describe(Control(page, kFixtureTrackbar));
  EXPECT_EQ(bar.minimum, 1);
  EXPECT_EQ(bar.maximum, 999);
  EXPECT_EQ(bar.position, 7);
  const ui::WindowState list = ui::Describe(Control(page, kFixtureList));
  EXPECT_GT(list.items.size(), 1u);
  EXPECT_GE(list.selection, 0) << "the current paper source is selected";
  EXPECT_GT(ui::Describe(Control(page, kFixtureCombo)).items.size(), 1u);
  WCHAR caption[128] = {};
  GetWindowTextW(Control(page, kFixtureButton), caption, 128);
  EXPECT_EQ(std::u16string(caption), String(1009) + u" " + String(1010));

  EXPECT_TRUE(Shown(page, kFixtureList) && Shown(page, kFixtureTrackbar));
  EXPECT_FALSE(Shown(page, kFixtureIcon) || Shown(page, kFixtureCombo) || Shown(page, kFixtureButton));
  EXPECT_FALSE(DlgAddItems(ctx_, kFixturePage, Item(kFixturePage, kFixtureTab), 1))
      << "the page's controls are initialised: no more items";
}

// Another tab shows its own controls, enabled, and hides the others; a full
// refresh keeps the items of the other tabs hidden.
TEST_F(ItemFixtureTest, TabShowsOnlyTheSelectedTabsControls) {
  HWND page = Open(kFixturePage);
  ASSERT_NE(page, nullptr);
  ui::SelectTab(Control(page, kFixtureTab), 2);
  ui::Pump();
  EXPECT_TRUE(Shown(page, kFixtureCombo) && Shown(page, kFixtureButton));
  EXPECT_TRUE(IsWindowEnabled(Control(page, kFixtureCombo))) << "the tab's controls can be used";
  EXPECT_FALSE(Shown(page, kFixtureList) || Shown(page, kFixtureTrackbar) || Shown(page, kFixtureIcon));
  PageRefresh(ctx_, Dialog(kFixturePage), TRUE);
  EXPECT_TRUE(Shown(page, kFixtureCombo));
  EXPECT_FALSE(Shown(page, kFixtureList) || Shown(page, kFixtureTrackbar)) << "the refresh keeps them hidden";
  EXPECT_TRUE(CtlIsHidden(Item(kFixturePage, kFixtureList)));
  EXPECT_FALSE(CtlIsHidden(Item(kFixturePage, kFixtureCombo)));
  EXPECT_FALSE(CtlIsHidden(Item(kFixturePage, kFixtureTab)));
}

// Each kind stores what the user does: the trackbar its position without
// the rules, the icon its option's next value, the list and the combo the
// value picked through the rules.
TEST_F(ItemFixtureTest, EachKindStoresItsValue) {
  OptSet(ctx_, dmCopies, 1);
  OptSet(ctx_, dmColor, 9401);
  HWND page = Open(kFixturePage);
  ASSERT_NE(page, nullptr);
  HWND tab = Control(page, kFixtureTab);

  record_.events.clear();
  HWND bar = Control(page, kFixtureTrackbar);
  SetFocus(bar);
  ui::Key(VK_RIGHT);
  ui::Key(VK_RIGHT);
  EXPECT_EQ(OptGetRaw(ctx_, dmCopies), 3u);
  EXPECT_EQ(
      std::count(record_.events.begin(), record_.events.end(), static_cast<DWORD>(kEventItemActionRuns)), 0)
      << "no rules for a trackbar";

  record_.events.clear();
  HWND list = Control(page, kFixtureList);
  const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
  ui::Pick(list, at == 1 ? 2 : 1);
  const auto picked = static_cast<UINT64>(SendMessageW(list, LB_GETITEMDATA, at == 1 ? 2 : 1, 0));
  EXPECT_EQ(OptGet(ctx_, dmDefaultSource), picked);
  EXPECT_GT(
      std::count(record_.events.begin(), record_.events.end(), static_cast<DWORD>(kEventItemActionRuns)), 0)
      << "the list's value goes through the rules";

  ui::SelectTab(tab, 1);
  ui::Click(Control(page, kFixtureIcon));
  EXPECT_EQ(OptGet(ctx_, dmColor), 9402u) << "a click on the icon steps its option";

  ui::SelectTab(tab, 2);
  HWND combo = Control(page, kFixtureCombo);
  const LRESULT entries = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  ASSERT_GT(entries, 1);
  const LRESULT now = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  const LRESULT other = now == 0 ? 1 : 0;
  ui::Pick(combo, static_cast<int>(other));
  EXPECT_EQ(OptGet(ctx_, dmPaperSize),
            static_cast<UINT64>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(other), 0)));
}

// The two-line button draws its two strings and opens the front cover's
// dialog by its rules.
TEST_F(ItemFixtureTest, TwoLineButtonDrawsItsLinesAndOpensItsDialog) {
  HWND page = Open(kFixturePage);
  ASSERT_NE(page, nullptr);
  ui::SelectTab(Control(page, kFixtureTab), 2);
  HWND button = Control(page, kFixtureButton);
  InvalidateRect(button, nullptr, TRUE);
  ui::Pump();
  std::vector<std::u16string> texts;
  for (const ui::GdiRecord& r : ui::Drawing(button))
    if (r.op == "DrawText" || r.op == "TextOut") texts.push_back(r.text);
  // Each string word-wrapped in the text area: every word of both shows.
  std::u16string drawn;
  for (const std::u16string& t : texts) drawn += t + u" ";
  for (WORD id : {1009, 1010}) {
    std::u16string words = String(id) + u" ";
    for (size_t at = 0, end; (end = words.find(u' ', at)) != std::u16string::npos; at = end + 1) {
      if (end > at) {
        EXPECT_NE(drawn.find(words.substr(at, end - at)), std::u16string::npos) << id;
      }
    }
  }

  int coverShown = 0;
  ui::SetScript({[&] {
    HWND dialog = ui::ActiveWindow();
    if (dialog && ui::FindDescendant(dialog, 2440)) ++coverShown;
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }});
  ui::Click(button);
  EXPECT_EQ(coverShown, 1) << "the front cover's dialog";
}

}  // namespace
}  // namespace kelptest
