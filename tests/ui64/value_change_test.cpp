// The value-change pipeline on the sample printer's pages and rules: alerts
// that accept or refuse a change (and put the old value back), the branch of
// the answer, the action rule with its Transact and action kind, sub-dialogs
// the rules name, the preset that follows, and the rule engine's alert seams
// in the user-interface library.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/description/compiled_image.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_parse.h"
#include "common/lists/list_keys.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/rules/rule_alerts.h"
#include "common/tables/dialog_table.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/sheets/value_change.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;

class ValueChangeTest : public SheetPageTest {
 protected:
  // An item of the open page that shows the option, with the option's node.
  DialogItem ItemFor(WORD optionId, WORD kind = 48) {
    DialogItem item{};
    item.uiId = TblOptionSymbol(optionId);
    item.controlId = 2070;
    item.kind = kind;
    item.key = OptFindKey(ctx_, optionId);
    item.node = DescFindOptionNode(optionId, ctx_);
    return item;
  }
  bool Sent(DWORD event) const {
    return std::find(record_.events.begin(), record_.events.end(), event) != record_.events.end();
  }
};

// Duplex on paper that cannot take it: the alert asks; OK takes plain paper
// and keeps duplex, Cancel refuses and duplex stays off, on the control and in
// the settings.
TEST_F(ValueChangeTest, AlertAcceptsOrRefusesTheChange) {
  Show(1003, 2086, kdmFuncSelectDuplex);
  struct Case {
    int answer;
    UINT64 duplex;
    UINT64 media;
    bool refused;
  };
  for (const Case& c : {Case{IDCANCEL, 0, 2, true}, Case{IDOK, 1, 1, false}}) {
    SCOPED_TRACE(c.answer);
    OptSetRaw(ctx_, kdmSourceOptionTypeDuplex, 1);
    OptSetRaw(ctx_, kdmFuncSelectDuplex, 0);
    OptSetRaw(ctx_, kdmMediaType, 2);  // transparency: one side only
    HWND page = Open(1003);
    ASSERT_EQ(IsDlgButtonChecked(page, 2086), BST_UNCHECKED);
    record_.events.clear();
    record_.messages.clear();
    const size_t before = ui::MessageBoxes().size();
    ui::AnswerMessageBoxes({c.answer});
    ui::Click(Control(page, 2086));
    auto boxes = ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), before + 1);
    boxes.erase(boxes.begin(), boxes.begin() + static_cast<long>(before));
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
    EXPECT_NE(boxes[0].text.find(u"Both sides"), std::u16string::npos);
    EXPECT_EQ(boxes[0].caption, u"P1") << "the printer's name";
    EXPECT_EQ(boxes[0].owner, page);
    EXPECT_EQ(OptGetRaw(ctx_, kdmFuncSelectDuplex), c.duplex);
    EXPECT_EQ(OptGetRaw(ctx_, kdmMediaType), c.media);
    EXPECT_EQ(IsDlgButtonChecked(page, 2086), c.duplex ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(Sent(kEventAlertRefused), c.refused);
    const bool told = std::find(record_.messages.begin(), record_.messages.end(),
                                std::pair<DWORD, WPARAM>{kMsgAlertRefused, 350}) != record_.messages.end();
    EXPECT_EQ(told, c.refused) << "the modules hear of the refusal with the message id";
    DestroyWindow(page);
  }
}

// Which answers accept: OK of OK/Cancel, and the only button of an
// information alert; the only button of any other alert refuses.
TEST_F(ValueChangeTest, ButtonSetsAndIcons) {
  Open(1002);
  DialogDesc* dialog = Dialog(1002);
  // A paper that only the bypass tray takes: an information alert with OK.
  DialogItem paper = ItemFor(dmPaperSize);
  EXPECT_EQ(DlgSetValueAndRunRules(ctx_, dialog, &paper, 7070), 0);
  EXPECT_EQ(OptGetRaw(ctx_, dmPaperSize), 70u);
  // A user code that must be given and is empty: its alert is timed for the
  // sheet's OK, and the change asks nothing.
  OptSetRaw(ctx_, kdmLogCodeUse, 1);
  DialogItem code = ItemFor(kdmUserCode, 61);
  EXPECT_EQ(DlgOnValueChange(ctx_, dialog, &code, 0, FALSE), 0);
  // A held print without a user ID, judged as the sheet is confirmed: a
  // warning with OK only refuses.
  OptSetRaw(ctx_, kdmPrnMethod, 3);
  EXPECT_EQ(DlgJudgeOkApplyAlerts(ctx_, dialog), 1);
  OptSetRaw(ctx_, kdmPrnMethod, 0);
  const auto boxes = ui::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONINFORMATION | MB_OK));
  EXPECT_EQ(boxes[1].type, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
  // A numeric field's alert waits for the field's own messages: nothing is
  // shown during the call, the change counts as accepted, and the box comes
  // with the posted message. (On a paper both sides can take: the option's
  // own rules follow the accepted change.)
  OptSetRaw(ctx_, dmPaperSize, 9);
  OptSetRaw(ctx_, kdmMediaType, 2);  // transparency
  OptSetRaw(ctx_, kdmFuncSelectDuplex, 0);
  DialogItem number = ItemFor(kdmFuncSelectDuplex, 63);
  EXPECT_EQ(DlgSetValueAndRunRules(ctx_, dialog, &number, 1), 0);
  EXPECT_EQ(ui::MessageBoxes().size(), 2u);
  EXPECT_EQ(OptGetRaw(ctx_, kdmFuncSelectDuplex), 1u);
  ui::Pump();
  EXPECT_EQ(ui::MessageBoxes().size(), 3u);
}

// The finishing alert asks with Yes and No: Yes takes the change as OK does
// (stapling stays on, with the finisher's tray its branch chooses), No keeps
// the old value; a refused change leaves the preset in force.
TEST_F(ValueChangeTest, YesOfAYesNoAlertTakesTheChangeAndNoKeepsThePreset) {
  struct Case {
    int answer;
    UINT64 staple;
    UINT64 tray;
    bool refused;
  };
  for (const Case& c : {Case{IDNO, 0, 2, true}, Case{IDYES, 1, 32, false}}) {
    SCOPED_TRACE(c.answer);
    OptSetRaw(ctx_, kdmOutputOptionTypeFin2000NA, 1);  // the finisher with a punch unit
    OptSetRaw(ctx_, kdmFuncSelectStaple, 0);
    OptSetRaw(ctx_, kdmOutputTrayID, 2);
    OptSet(ctx_, kdmPresetNo, 119);  // the first preset in force
    HWND page = Open(1004);
    ASSERT_TRUE(IsWindowVisible(Control(page, 2099))) << "stapling offered with the finisher";
    OptClearChangeMarks(ctx_);
    record_.events.clear();
    const size_t before = ui::MessageBoxes().size();
    ui::AnswerMessageBoxes({c.answer});
    ui::Click(Control(page, 2099));
    auto boxes = ui::MessageBoxes();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().type, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
    EXPECT_EQ(OptGetRaw(ctx_, kdmFuncSelectStaple), c.staple);
    EXPECT_EQ(OptGetRaw(ctx_, kdmOutputTrayID), c.tray);
    EXPECT_EQ(IsDlgButtonChecked(page, 2099), c.staple ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(Sent(kEventAlertRefused), c.refused);
    if (c.refused) {
      EXPECT_EQ(OptGet(ctx_, kdmPresetNo), 119u) << "the preset in force stays";
    }
    DestroyWindow(page);
  }
}

// Without an alert the action rule runs: event 47, the Transact, then the
// item's action kind (2 raises a change flag, others go to the modules).
TEST_F(ValueChangeTest, ActionRuleAndKind) {
  Open(1002);
  DialogDesc* dialog = Dialog(1002);
  DialogItem bin = ItemFor(kdmOutputTrayID);
  bin.actionKind = 2;
  OptClearChangeFlags(ctx_, 0x10000000);
  // No finisher: its bins (FINISHERSHIFT, stored 32) are turned back to the
  // standard one (UPPER, stored 2).
  EXPECT_EQ(DlgSetValueAndRunRules(ctx_, dialog, &bin, 9532), 0);
  EXPECT_EQ(OptGetRaw(ctx_, kdmOutputTrayID), 2u);
  EXPECT_TRUE(Sent(kEventItemActionRuns));
  EXPECT_TRUE(OptGetChangeFlags(ctx_) & 0x10000000);
  bin.actionKind = 0;
  record_.actions.clear();
  DlgSetValueAndRunRules(ctx_, dialog, &bin, 9502);
  EXPECT_EQ(record_.actions, std::vector<WORD>{0}) << "kind 0 is offered to the modules as action 0";
  // No node: the value is stored and nothing else runs.
  bin.node = nullptr;
  record_.events.clear();
  EXPECT_EQ(DlgSetValueAndRunRules(ctx_, dialog, &bin, 9532), 0);
  EXPECT_EQ(OptGetRaw(ctx_, kdmOutputTrayID), 32u);
  EXPECT_FALSE(Sent(kEventItemActionRuns));
}

// A Transact that names a dialog opens it through the sub-dialog join, with
// the node guarded until a dialog closes; a cancelled one refreshes the page.
int g_opened = 0;
WORD g_openedId = 0;
TEST_F(ValueChangeTest, DialogNamedByTheRules) {
  HWND page = Open(1002);
  DialogDesc* dialog = Dialog(1002);
  OptSet(ctx_, dmPaperSize, 7256);  // custom size: the width's rule opens the custom-size dialog
  DialogItem width = ItemFor(kdmPaperFreeSizeWidth, 63);
  g_opened = 0;
  DlgPageJoinsInUse().openSubDialog = [](DriverContext*, WORD mask, WORD id, HWND parent) {
    ++g_opened;
    g_openedId = id;
    EXPECT_EQ(mask, kSubDialogMask);
    EXPECT_NE(parent, nullptr);
    return static_cast<int>(IDCANCEL);
  };
  EXPECT_EQ(DlgRunItemAction(ctx_, dialog, width.node, 0), 1);
  EXPECT_EQ(g_opened, 1);
  EXPECT_EQ(g_openedId, 1017);
  EXPECT_EQ(DlgRunItemAction(ctx_, dialog, width.node, 0), 0) << "guarded while the dialog is open";
  DlgClearPendingOnClose(ctx_, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(DlgRunItemAction(ctx_, dialog, width.node, 0), 1);
  EXPECT_EQ(g_opened, 2);
  // Without the sub-dialogs nothing opens and nothing is guarded.
  DlgPageJoinsInUse().openSubDialog = nullptr;
  DlgClearPendingOnClose(ctx_, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(DlgRunItemAction(ctx_, dialog, width.node, 0), 0);
  EXPECT_EQ(ctx_->work->sheet.actionGuard, 0);
  (void)page;
}

// An action that selects another preset: its settings are loaded and the
// preset list shows it.
TEST_F(ValueChangeTest, PresetFollowsTheRules) {
  // A printer installed with the family's preset files.
  ASSERT_TRUE(CopySampleFamily());
  Add(u"P2");
  ctx_ = Build(OpenUse(u"P2"));
  ASSERT_NE(ctx_, nullptr);
  ASSERT_GE(ListGetPresetCount(ctx_), 3);
  HWND page = Open(1001);
  // The preset list as its kind fills it: one entry per preset.
  for (int i = 0; i < ListGetPresetCount(ctx_); ++i)
    SendMessageW(Control(page, 2001), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TEXT("")));
  record_.onAction = [](DriverContext* ctx, WORD action) {
    if (action != 999) return 0;
    OptSet(ctx, kdmPresetNo, 121);
    return 1;
  };
  DialogItem colour = ItemFor(dmColor);
  colour.actionKind = 999;  // an action of no module: the test's
  OptSet(ctx_, kdmPresetNo, 118);
  DlgSetValueAndRunRules(ctx_, Dialog(1001), &colour, OptGet(ctx_, dmColor));
  EXPECT_EQ(OptGet(ctx_, kdmPresetNo), 121u);
  EXPECT_EQ(SendMessageW(Control(page, 2001), LB_GETCURSEL, 0, 0), 2);
  WCHAR name[64] = {};
  OptGetString(ctx_, OptFindKey(ctx_, wdmPresetName), name, 64);
  EXPECT_NE(name[0], 0) << "the preset's name came with it";
}

// A description of its own with two alerts timed for the sheet's OK, each
// while its option is on: stapling asks "continue anyway?" and its OK branch
// only goes on; duplex's OK branch sends the user to the password field (as
// the sample's locked print does) and its Cancel turns duplex off.
constexpr char kOkApplyAlerts[] =
    "*FileVersion: 1.00\n"
    "*OpenUI *KPD_kdmFuncSelectStaple: Boolean\n"
    "*DefaultKPD_kdmFuncSelectStaple: False\n"
    "*CloseUI: *KPD_kdmFuncSelectStaple\n"
    "*OpenUI *KPD_kdmFuncSelectDuplex: Boolean\n"
    "*DefaultKPD_kdmFuncSelectDuplex: False\n"
    "*CloseUI: *KPD_kdmFuncSelectDuplex\n"
    "*Judge 1=Stapling: KPD_kdmFuncSelectStaple == 1\n"
    "*Judge 2=BothSides: KPD_kdmFuncSelectDuplex == 1\n"
    "*Action 1=OneSide: { KPD_kdmFuncSelectDuplex 0 }\n"
    "*Transact 1=BackToOneSide: { NULL OneSide }\n"
    "*AlertAction 1=GoOn: { IDOKBUTTON NULL NULL NULL IDCANCELBUTTON NULL NULL NULL }\n"
    "*AlertAction 2=Mend: { IDOKBUTTON NULL KPD_IDD_DIALOG_PRINTTYPE KPD_IDC_PRINTTYPE_EDIT_PASSWORD "
    "IDCANCELBUTTON BackToOneSide NULL NULL }\n"
    "*Alert 1=ContinueAnyway: { Stapling KPD_ScaleIllegalMessage MB_ICONQUESTION MB_OKCANCEL AlertOkApply "
    "GoOn "
    "}\n"
    "*Alert 2=MendFirst: { BothSides KPD_SecurityPasswordNullMessage MB_ICONEXCLAMATION MB_OKCANCEL "
    "AlertOkApply Mend }\n"
    "*Exclusive: { KPD_kdmFuncSelectStaple NULL NULL NULL ContinueAnyway NULL NULL NULL }\n"
    "*Exclusive: { KPD_kdmFuncSelectDuplex NULL NULL NULL MendFirst NULL NULL NULL }\n";

// OK of an alert timed for the sheet's OK takes the settings as OK/Cancel's
// OK does on a change, though the alert's judge still holds; only an OK
// whose branch sends the user to mend the option keeps the sheet open until
// it is mended. Cancel refuses either.
TEST_F(ValueChangeTest, OkOfAnAlertTimedForTheSheetsOkTakesTheSettings) {
  DescParseState* parsed = DescParseBuffer(kOkApplyAlerts, sizeof kOkApplyAlerts - 1);
  ASSERT_NE(parsed, nullptr);
  CompiledDescription* own = DescCompileParsed(parsed);
  ASSERT_NE(own, nullptr);
  const CompiledDescription* sample = ctx_->description;
  DialogTable* sampleDialogs = ctx_->dialogs;
  ctx_->description = own;
  DialogItem items[2] = {};
  items[0].node = DescFindOptionNode(kdmFuncSelectStaple, ctx_);
  items[1].node = DescFindOptionNode(kdmFuncSelectDuplex, ctx_);
  DialogDesc page{};
  page.id = 1001;
  page.flags = kDialogDocumentPage;
  page.items = items;
  page.itemCount = 2;
  DialogTable table{1, &page};
  ctx_->dialogs = &table;
  struct Case {
    const char* what;
    UINT64 staple, duplex;
    int answer;
    int refused;
    UINT64 duplexAfter;
  };
  const Case cases[] = {
      {"continue anyway: OK", 1, 0, IDOK, 0, 0},
      {"continue anyway: Cancel", 1, 0, IDCANCEL, 1, 0},
      {"sent to mend it: OK", 0, 1, IDOK, 1, 1},
      {"sent to mend it: Cancel takes one side back", 0, 1, IDCANCEL, 1, 0},
      {"nothing to judge", 0, 0, IDOK, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(items[0].node, nullptr);
    ASSERT_NE(items[1].node, nullptr);
    OptSetRaw(ctx_, kdmFuncSelectStaple, c.staple);
    OptSetRaw(ctx_, kdmFuncSelectDuplex, c.duplex);
    const size_t before = ui::MessageBoxes().size();
    ui::AnswerMessageBoxes({c.answer});
    EXPECT_EQ(DlgJudgeOkApplyAlerts(ctx_, &page), c.refused);
    EXPECT_EQ(ui::MessageBoxes().size(), before + (c.staple || c.duplex ? 1 : 0));
    EXPECT_EQ(OptGetRaw(ctx_, kdmFuncSelectDuplex), c.duplexAfter);
  }
  ctx_->dialogs = sampleDialogs;
  ctx_->description = sample;
  DescFreeBlock(own);
  DescFreeParseState(parsed);
}

// The rule engine's alerts in the user-interface library: shown over the
// current dialog and answered by the user; without an open dialog the
// default button answers and nothing is shown.
TEST_F(ValueChangeTest, RuleEngineAlertSeams) {
  OptSetRaw(ctx_, kdmSourceOptionTypeDuplex, 1);
  OptSetRaw(ctx_, kdmMediaType, 2);  // transparency
  OptSetRaw(ctx_, kdmFuncSelectDuplex, 1);
  const DescOptionNode* node = DescFindOptionNode(kdmFuncSelectDuplex, ctx_);
  EXPECT_EQ(RuleAnswerAlert(node, ctx_, nullptr), kRuleButtonOk) << "no dialog yet: the default button";
  EXPECT_EQ(OptGetRaw(ctx_, kdmMediaType), 1u) << "the OK branch took plain paper";
  OptSetRaw(ctx_, kdmMediaType, 2);  // transparency
  Open(1003);
  EXPECT_TRUE(ui::MessageBoxes().empty());
  ui::AnswerMessageBoxes({IDCANCEL});
  EXPECT_EQ(RuleAnswerAlert(node, ctx_, nullptr), kRuleButtonCancel);
  EXPECT_EQ(ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(OptGetRaw(ctx_, kdmFuncSelectDuplex), 0u) << "the Cancel branch turned duplex off";
}

}  // namespace
}  // namespace kelptest
