// Alerts: which alert of the sample model fires for which settings, what it
// shows, the branch each answer runs (a test playing the user through the
// window-layer seams), the no-user-interface defaults and the focus step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_actions.h"
#include "common/rules/rule_alerts.h"
#include "common/rules/rule_nodes.h"
#include "common/tables/symbol_tables.h"
#include "common/valuemap/option_choices.h"
#include "tests/support/rule_records.h"
#include "tests/support/rule_settings.h"

namespace {

using kelptest::ApplySettings;
using kelptest::RuleContext;
using kelptest::RuleRecords;
using kelptest::ValueOf;

WORD MessageId(const char* name) {
  const MessageRecord* m = TblFindMessageByName(nullptr, name);
  EXPECT_NE(m, nullptr) << name;
  return m ? m->id : 0;
}

// A user played by the test: the answers to give in turn and what was shown;
// the focus requests.
struct User {
  std::vector<WORD> answers;
  std::vector<RuleAlertView> shown;
  std::vector<std::pair<WORD, WORD>> focus;
};
User* g_user = nullptr;

class AlertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_user = &user_;
    RuleUiSeamsInUse().showAlert = [](DriverContext*, const RuleAlertView* alert) -> WORD {
      g_user->shown.push_back(*alert);
      if (g_user->answers.empty()) return 0;
      const WORD answer = g_user->answers.front();
      g_user->answers.erase(g_user->answers.begin());
      return answer;
    };
    RuleUiSeamsInUse().focusControl = [](DriverContext*, WORD dialog, WORD control) {
      g_user->focus.emplace_back(dialog, control);
    };
  }
  void TearDown() override {
    RuleUiSeamsInUse() = RuleDefaultUiSeams();
    g_user = nullptr;
  }
  User user_;
};

// The alerts of the sample model: which fires, and what it shows.
TEST(SampleAlerts, WhichAlertFires) {
  const struct Row {
    WORD option;
    const char* settings;
    const char* message;  // null: none fires
    SHORT icon, buttons, timing;
  } rows[] = {
      {opt::kdmFuncSelectDuplex, "KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY KPD_dmPaperSize=DMPAPER_A4",
       "KPD_DuplexOnMessage", 0x20, 1, 0},
      {opt::kdmFuncSelectDuplex, "KPD_kdmMediaType=KDMMEDIATYPE_PLAIN KPD_dmPaperSize=DMPAPER_A4", nullptr},
      {opt::kdmPrnMethod, "KPD_kdmPrnMethod=KDMPRNMETHOD_SECURE", "KPD_SecurityPasswordNullMessage", 0x30, 1,
       2},
      // The second alert of the list fires when the first does not.
      {opt::kdmPrnMethod, "KPD_kdmPrnMethod=KDMPRNMETHOD_STORED", "KPD_ProofUserIDNullMessage", 0x30, 0, 2},
      {opt::kdmPrnMethod, "KPD_kdmPrnMethod=KDMPRNMETHOD_SECURE KPD_kdmJOBPassword=\"1234\"", nullptr},
      {opt::kdmPrnMethod, "KPD_kdmPrnMethod=KDMPRNMETHOD_NORMAL", nullptr},
      {opt::kdmFuncSelectStaple, "KPD_kdmFuncSelectStaple=1 KPD_ForceFeedLand=1", "KPD_StaplePunchOnMessage",
       0x20, 4, 1},
      {opt::kdmFuncSelectPunch, "KPD_kdmFuncSelectPunch=1 KPD_ForceFeedPort=1", "KPD_StaplePunchOnMessage",
       0x20, 4, 1},
      {opt::kdmFuncSelectStaple, "KPD_kdmFuncSelectStaple=1", nullptr},
      {opt::kdmUserCode, "KPD_kdmLogCodeUse=1", "KPD_UserCodeOnNullMessage", 0x10, 0, 2},
      {opt::kdmUserCode, "KPD_kdmLogCodeUse=1 KPD_kdmUserCode=\"12345\"", nullptr},
      {opt::kdmDstResolutionW, "KPD_kdmDstResolutionW=KDMDSTRES_1200", "KPD_ResolutionSizeOverMessage", 0x40,
       0, 0},
      {opt::dmPaperSize, "KPD_dmPaperSize=DMPAPER_ENVDL KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE",
       "KPD_MediaTypeManualOnlyMessage", 0x40, 0, 3},
      // A stored size takes its own tray; the custom paper opens its size input instead.
      {opt::dmPaperSize,
       "KPD_dmPaperSize=DMPAPER_USER4 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE KPD_SourceFeedsPaper=0",
       nullptr},
      {opt::dmPaperSize,
       "KPD_dmPaperSize=DMPAPER_CUSTOM KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE KPD_SourceFeedsPaper=0",
       nullptr},
      {opt::dmPaperSize, "KPD_dmPaperSize=DMPAPER_A4 KPD_SourceFeedsPaper=1", nullptr},
      // A paper the chosen source cannot feed.
      {opt::dmPaperSize, "KPD_dmPaperSize=DMPAPER_A3 KPD_SourceFeedsPaper=0", "KPD_PrintSizeIllegalMessage",
       0x40, 0, 3},
      // A source chosen for a paper it is not for.
      {opt::dmDefaultSource,
       "KPD_dmDefaultSource=DMBIN_LCT KPD_dmPaperSize=DMPAPER_A3 KPD_SourceFeedsPaper=0",
       "KPD_PrintSizeIllegalMessage", 0x40, 0, 0},
      {opt::dmDefaultSource,
       "KPD_dmDefaultSource=DMBIN_LCT KPD_dmPaperSize=DMPAPER_A4 KPD_SourceFeedsPaper=1 KPD_SameSizeTray1=1",
       nullptr},
  };
  for (const Row& row : rows) {
    RuleContext ctx;
    ApplySettings(ctx, row.settings);
    const std::string what = std::to_string(row.option) + " with " + row.settings;
    const DescOptionNode* node = DescFindOptionNodeVariant(row.option, ctx);
    ASSERT_NE(node, nullptr) << what;
    const BYTE* list = RuleAlertList(DescNodeRuleSet(node));
    const BYTE* fired = RuleFindFiringAlertRec(list, ctx);
    if (!row.message) {
      EXPECT_EQ(fired, nullptr) << what;
      EXPECT_EQ(RuleFindFiringAlert(node, ctx), 0) << what;
      continue;
    }
    ASSERT_NE(fired, nullptr) << what;
    const RuleAlertView v = RuleGetAlertView(fired);
    EXPECT_EQ(v.messageId, MessageId(row.message)) << what;
    EXPECT_EQ(v.icon, row.icon) << what;
    EXPECT_EQ(v.buttonSet, row.buttons) << what;
    EXPECT_EQ(v.timing, row.timing) << what;
    EXPECT_EQ(RuleFindFiringAlert(node, ctx), v.messageId) << what;
    EXPECT_EQ(RuleScanAlertList(list, ctx), v.messageId) << what;
    EXPECT_EQ(ctx.work()->evalDepth, 0) << what;
  }
  RuleContext ctx;
  EXPECT_EQ(RuleFindFiringAlert(nullptr, ctx), 0);
  EXPECT_EQ(RuleFindFiringAlertRec(nullptr, ctx), nullptr);
}

// An alert without a judge never fires, even before one that does.
TEST(SampleAlerts, AlertWithoutJudgeNeverFires) {
  RuleContext ctx(
      "*Judge 1=Always: 1 == 1\n"
      "*Alert 1: { NULL KPD_DuplexOnMessage MB_ICONQUESTION MB_OK AlertAtOnce NULL "
      "Always KPD_StaplePunchOnMessage MB_ICONSTOP MB_OK AlertAtOnce NULL }\n"
      "*Alert 2: { NULL KPD_DuplexOnMessage MB_ICONQUESTION MB_OK AlertAtOnce NULL }\n"
      "*Exclusive: { KPD_kdmFuncSelectSort NULL NULL NULL Alert1 NULL NULL NULL\n"
      "  KPD_kdmFuncSelectPunch NULL NULL NULL Alert2 NULL NULL NULL }\n");
  DescName sort{}, punch{};
  ASSERT_TRUE(DescFindName("KPD_kdmFuncSelectSort", &sort));
  ASSERT_TRUE(DescFindName("KPD_kdmFuncSelectPunch", &punch));
  EXPECT_EQ(RuleScanAlertList(RuleAlertList(DescFindExclusive(sort.symbol, ctx)), ctx),
            MessageId("KPD_StaplePunchOnMessage"));
  EXPECT_EQ(RuleScanAlertList(RuleAlertList(DescFindExclusive(punch.symbol, ctx)), ctx), 0);
}

// Each moment of the sheets judges only its own alerts: a change those not
// timed for OK and Apply, the sheet's OK those that are; the first of a list
// that fires at that moment is the one.
TEST(SampleAlerts, EachMomentJudgesItsOwnAlerts) {
  RuleContext ctx(
      "*Judge 1=Always: 1 == 1\n"
      "*Alert 1: { Always KPD_DuplexOnMessage MB_ICONQUESTION MB_OKCANCEL AlertOkApply NULL "
      "Always KPD_StaplePunchOnMessage MB_ICONSTOP MB_OK AlertAtOnce NULL "
      "Always KPD_UserCodeOnNullMessage MB_ICONSTOP MB_OK AlertOkApply NULL }\n"
      "*Exclusive: { KPD_kdmFuncSelectSort NULL NULL NULL Alert1 NULL NULL NULL }\n");
  DescName sort{};
  ASSERT_TRUE(DescFindName("KPD_kdmFuncSelectSort", &sort));
  const BYTE* list = RuleAlertList(DescFindExclusive(sort.symbol, ctx));
  ASSERT_NE(list, nullptr);
  const struct Row {
    bool okApply;
    const char* message;
  } rows[] = {{false, "KPD_StaplePunchOnMessage"}, {true, "KPD_DuplexOnMessage"}};
  for (const Row& row : rows)
    EXPECT_EQ(RuleGetAlertView(RuleFindFiringAlertRecAt(list, ctx, row.okApply)).messageId,
              MessageId(row.message))
        << row.message;
  // The sample's job-type alerts wait for the sheet's OK.
  RuleContext sample;
  ApplySettings(sample, "KPD_kdmPrnMethod=KDMPRNMETHOD_SECURE");
  const BYTE* jobType = RuleAlertList(DescNodeRuleSet(DescFindOptionNodeVariant(opt::kdmPrnMethod, sample)));
  EXPECT_EQ(RuleFindFiringAlertRecAt(jobType, sample, false), nullptr);
  EXPECT_EQ(RuleGetAlertView(RuleFindFiringAlertRecAt(jobType, sample, true)).messageId,
            MessageId("KPD_SecurityPasswordNullMessage"));
}

// The user's answer picks the branch: the duplex alert's OK keeps duplex and
// makes the paper fit for it, Cancel turns duplex off.
TEST_F(AlertTest, AnswerRunsItsBranch) {
  const struct Case {
    const char* what;
    WORD option;
    const char* settings;
    WORD answer;
    const char* expectedName;
    UINT64 expected;
    const char* expectedName2;
    UINT64 expected2;
  } cases[] = {
      {"duplex alert, OK", opt::kdmFuncSelectDuplex,
       "KPD_kdmFuncSelectDuplex=1 KPD_kdmSourceOptionTypeDuplex=1 KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY",
       kRuleButtonOk, "KPD_kdmMediaType", ValueOf("KDMMEDIATYPE_PLAIN"), "KPD_kdmFuncSelectDuplex", 1},
      {"duplex alert, Cancel", opt::kdmFuncSelectDuplex,
       "KPD_kdmFuncSelectDuplex=1 KPD_kdmSourceOptionTypeDuplex=1 KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY",
       kRuleButtonCancel, "KPD_kdmMediaType", ValueOf("KDMMEDIATYPE_TRANSPARENCY"), "KPD_kdmFuncSelectDuplex",
       0},
      {"locked print, Cancel resets the job type", opt::kdmPrnMethod, "KPD_kdmPrnMethod=KDMPRNMETHOD_SECURE",
       kRuleButtonCancel, "KPD_kdmPrnMethod", ValueOf("KDMPRNMETHOD_NORMAL"), "KPD_kdmPrnMethod",
       ValueOf("KDMPRNMETHOD_NORMAL")},
      {"locked print, OK keeps it", opt::kdmPrnMethod, "KPD_kdmPrnMethod=KDMPRNMETHOD_SECURE", kRuleButtonOk,
       "KPD_kdmPrnMethod", ValueOf("KDMPRNMETHOD_SECURE"), "KPD_kdmPrnMethod",
       ValueOf("KDMPRNMETHOD_SECURE")},
      {"finishing alert, Yes runs the staple transact", opt::kdmFuncSelectStaple,
       "KPD_kdmFuncSelectStaple=1 KPD_ForceFeedLand=1", kRuleButtonYes, "KPD_kdmFuncSelectStaple", 0,
       "KPD_kdmFuncSelectStaple", 0},
      {"finishing alert, No runs nothing", opt::kdmFuncSelectStaple,
       "KPD_kdmFuncSelectStaple=1 KPD_ForceFeedLand=1", kRuleButtonNo, "KPD_kdmFuncSelectStaple", 1,
       "KPD_kdmFuncSelectStaple", 1},
      {"a button without a branch runs nothing", opt::kdmFuncSelectDuplex,
       "KPD_kdmFuncSelectDuplex=1 KPD_kdmSourceOptionTypeDuplex=1 KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY",
       kRuleButtonRetry, "KPD_kdmMediaType", ValueOf("KDMMEDIATYPE_TRANSPARENCY"), "KPD_kdmFuncSelectDuplex",
       1},
  };
  for (const Case& c : cases) {
    user_ = User{{c.answer}};
    RuleContext ctx;
    ApplySettings(ctx, c.settings);
    const DescOptionNode* node = DescFindOptionNodeVariant(c.option, ctx);
    WORD dialog = 99;
    EXPECT_EQ(RuleAnswerAlert(node, ctx, &dialog), c.answer) << c.what;
    EXPECT_EQ(dialog, 0) << c.what;
    ASSERT_EQ(user_.shown.size(), 1u) << c.what;
    EXPECT_NE(user_.shown[0].messageId, 0) << c.what;
    DescName n{}, n2{};
    ASSERT_TRUE(DescFindName(c.expectedName, &n));
    ASSERT_TRUE(DescFindName(c.expectedName2, &n2));
    EXPECT_EQ(OptGet(ctx, n.optionId), c.expected) << c.what;
    EXPECT_EQ(OptGet(ctx, n2.optionId), c.expected2) << c.what;
    // The sample's locked-print branch names the job-type dialog and its
    // password field: OK asks for the focus there; no other branch names one.
    using Focus = std::vector<std::pair<WORD, WORD>>;
    const bool lockedOk = c.option == opt::kdmPrnMethod && c.answer == kRuleButtonOk;
    const Focus expected = lockedOk ? Focus{{1019, 2245}} : Focus{};
    EXPECT_EQ(user_.focus, expected) << c.what;
  }
  // Nothing fires: nothing is shown.
  user_ = User{{kRuleButtonOk}};
  RuleContext quiet;
  WORD dialog = 99;
  EXPECT_EQ(RuleAnswerAlert(DescFindOptionNodeVariant(opt::kdmFuncSelectDuplex, quiet), quiet, &dialog), 0);
  EXPECT_EQ(dialog, 0);
  EXPECT_TRUE(user_.shown.empty());
  EXPECT_EQ(RuleAnswerAlert(nullptr, quiet, nullptr), 0);
}

// Without a user interface nothing is shown and the default button answers.
TEST(SampleAlerts, DefaultsWithoutUserInterface) {
  ASSERT_EQ(RuleUiSeamsInUse().showAlert, RuleDefaultUiSeams().showAlert);
  const struct {
    SHORT set;
    WORD button;
  } defaults[] = {{0, kRuleButtonOk},  {1, kRuleButtonOk},    {2, kRuleButtonAbort}, {3, kRuleButtonYes},
                  {4, kRuleButtonYes}, {5, kRuleButtonRetry}, {-1, kRuleButtonOk}};
  for (const auto& d : defaults) EXPECT_EQ(RuleDefaultButton(d.set), d.button) << d.set;

  // The duplex alert (OK/Cancel) answered by default keeps duplex on.
  RuleContext ctx;
  ApplySettings(
      ctx,
      "KPD_kdmFuncSelectDuplex=1 KPD_kdmSourceOptionTypeDuplex=1 KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY");
  EXPECT_EQ(RuleAnswerAlert(DescFindOptionNodeVariant(opt::kdmFuncSelectDuplex, ctx), ctx, nullptr),
            kRuleButtonOk);
  EXPECT_EQ(OptGet(ctx, opt::kdmMediaType), ValueOf("KDMMEDIATYPE_PLAIN"));
  EXPECT_EQ(OptGet(ctx, opt::kdmFuncSelectDuplex), 1u);
}

// The branch's transact result is a dialog to open; the focus goes to the
// branch's control after the transact ran; buttons are compared as numbers.
TEST_F(AlertTest, BranchFocusAndDialogResult) {
  RuleContext ctx;
  RuleRecords r;
  const BYTE* openDialog = r.Pair(
      nullptr, r.Action(opt::kdmFuncSelectSort, kActionOnOption, 1, r.Action(3020, kActionOnDialog, 0)));
  const BYTE* branches = r.Branch(kRuleButtonYes, openDialog, 3020, 1555,
                                  r.Branch(kRuleButtonNo, nullptr, 3018, 0, r.Branch(-1, nullptr, 3018, 7)));
  const BYTE* alert = r.Alert(ctx.JudgeProgram(37), 350, 0x20, kRuleButtonsYesNo, 0, branches);

  EXPECT_EQ(RuleRunAlertAction(nullptr, alert, kRuleButtonYes, ctx), 3020);
  EXPECT_EQ(OptGet(ctx, opt::kdmFuncSelectSort), 1u);
  EXPECT_EQ(RuleRunAlertAction(nullptr, alert, kRuleButtonNo, ctx), 0);
  EXPECT_EQ(RuleRunAlertAction(nullptr, alert, kRuleButtonOk, ctx), 0);  // no branch: no focus
  EXPECT_EQ(RuleRunAlertAction(nullptr, alert, 0xFFFF, ctx), 0);         // not the branch of -1
  EXPECT_EQ(RuleRunAlertAction(nullptr, alert, -1, ctx), 0);
  EXPECT_EQ(RuleRunAlertAction(nullptr, nullptr, kRuleButtonOk, ctx), 0);
  EXPECT_EQ(user_.focus, (std::vector<std::pair<WORD, WORD>>{{3020, 1555}, {3018, 0}, {3018, 7}}));

  // The alert fires with Judge 37 (a normal job); one whose message is
  // unknown gives no message id.
  ApplySettings(ctx, "KPD_kdmPrnMethod=KDMPRNMETHOD_NORMAL");
  EXPECT_EQ(RuleFindFiringAlertRec(alert, ctx), alert);
  EXPECT_EQ(RuleScanAlertList(alert, ctx), 350);
  const BYTE* unknown = r.Alert(ctx.JudgeProgram(37), 0, 0x20, kRuleButtonsYesNo, 0, branches);
  EXPECT_EQ(RuleScanAlertList(unknown, ctx), 0);
}

}  // namespace
