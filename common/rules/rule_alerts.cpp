/*
 * Walks the chained alert records of a rule set, picks the first one whose judge program gives a
 * nonzero result, and carries out the answer to it. The searches that run judges share
 * FirstFiring, which filters by moment and then evaluates. RuleAnswerAlert joins the steps: find
 * the alert, show it through the UI seam, then run the pressed button's branch through
 * RuleRunTransact. Records are read in place, so no state is kept here between calls.
 */
#include "common/rules/rule_alerts.h"

#include "common/description/compiled_image.h"
#include "common/description/desc_lookups.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_transacts.h"

const BYTE* RuleAlertList(const RuleSet* ruleSet) {
  return ruleSet ? DescRef(ruleSet, kRuleSetFirstAlert) : nullptr;
}

RuleAlertView RuleGetAlertView(const BYTE* alert) {
  RuleAlertView v{};
  // A null record gives a zeroed view; RuleScanAlertList relies on this to return message id 0
  // when nothing fires.
  if (!alert) return v;
  v.messageId = static_cast<WORD>(DescField<int16_t>(alert, kAlertMessage));
  v.icon = DescField<int16_t>(alert, kAlertIcon);
  v.buttonSet = DescField<int16_t>(alert, kAlertButtons);
  v.timing = DescField<int16_t>(alert, kAlertTiming);
  return v;
}

namespace {

// kChange has no timing value of its own: it covers every timing except kRuleAlertOkApply.
enum class Moment { kAny, kChange, kOkApply };

bool AtMoment(const BYTE* alert, Moment moment) {
  // Two truth values are compared: with kChange the right side is false, so a record passes
  // exactly when its timing is not kRuleAlertOkApply.
  return moment == Moment::kAny ||
         (DescField<int16_t>(alert, kAlertTiming) == kRuleAlertOkApply) == (moment == Moment::kOkApply);
}

const BYTE* FirstFiring(const BYTE* firstAlert, DriverContext* ctx, Moment moment) {
  for (const BYTE* alert = firstAlert; alert; alert = DescRef(alert, 0)) {
    // The moment is tested before the judge runs, so alerts of the other moment cost no
    // evaluation.
    if (!AtMoment(alert, moment)) continue;
    const void* judge = DescRef(alert, kAlertJudge);
    if (judge && RuleEvalProgram(judge, ctx)) return alert;
  }
  return nullptr;
}

}  // namespace

const BYTE* RuleFindFiringAlertRec(const BYTE* firstAlert, DriverContext* ctx) {
  return FirstFiring(firstAlert, ctx, Moment::kAny);
}

const BYTE* RuleFindFiringAlertRecAt(const BYTE* firstAlert, DriverContext* ctx, bool okApply) {
  return FirstFiring(firstAlert, ctx, okApply ? Moment::kOkApply : Moment::kChange);
}

bool RuleHasAlertAt(const BYTE* firstAlert, bool okApply) {
  for (const BYTE* alert = firstAlert; alert; alert = DescRef(alert, 0))
    if (AtMoment(alert, okApply ? Moment::kOkApply : Moment::kChange) && DescRef(alert, kAlertJudge))
      return true;
  return false;
}

WORD RuleScanAlertList(const BYTE* firstAlert, DriverContext* ctx) {
  return RuleGetAlertView(RuleFindFiringAlertRec(firstAlert, ctx)).messageId;
}

WORD RuleFindFiringAlert(const DescOptionNode* node, DriverContext* ctx) {
  return node ? RuleScanAlertList(RuleAlertList(DescNodeRuleSet(node)), ctx) : 0;
}

namespace {

const BYTE* BranchOf(const BYTE* alert, int button) {
  if (!alert) return nullptr;
  // If two branches carry the same button id, the first in the chain wins.
  for (const BYTE* branch = DescRef(alert, kAlertFirstBranch); branch; branch = DescRef(branch, 0))
    if (DescField<int16_t>(branch, kBranchButton) == button) return branch;
  return nullptr;
}

}  // namespace

bool RuleAlertBranchNamesControl(const BYTE* alert, int button) {
  const BYTE* branch = BranchOf(alert, button);
  return branch && DescField<int16_t>(branch, kBranchDialog) > 0;
}

WORD RuleRunAlertAction(const DescOptionNode*, const BYTE* alert, int button, DriverContext* ctx) {
  const BYTE* branch = BranchOf(alert, button);
  if (!branch) return 0;
  // The transact list runs before the focus moves, so the focus handler sees the settings as the
  // branch left them.
  const WORD result = RuleRunTransact(DescRef(branch, kBranchFirstPair), ctx);
  const auto dialog = static_cast<WORD>(DescField<int16_t>(branch, kBranchDialog));
  const auto control = static_cast<WORD>(DescField<int16_t>(branch, kBranchControl));
  const auto focus = RuleUiSeamsInUse().focusControl;
  if (dialog && focus) focus(ctx, dialog, control);
  return result;
}

WORD RuleAnswerAlert(const DescOptionNode* node, DriverContext* ctx, WORD* dialogId) {
  if (dialogId) *dialogId = 0;
  if (!node) return 0;
  const BYTE* alert = RuleFindFiringAlertRec(RuleAlertList(DescNodeRuleSet(node)), ctx);
  if (!alert) return 0;
  const RuleAlertView view = RuleGetAlertView(alert);
  if (view.messageId == 0) return 0;  // no message to show: the alert does not fire
  const auto show = RuleUiSeamsInUse().showAlert;
  // Without a showAlert seam the button set's default button stands in for the user's answer, and
  // its branch still runs.
  const WORD button = show ? show(ctx, &view) : RuleDefaultButton(view.buttonSet);
  const WORD dialog = RuleRunAlertAction(node, alert, button, ctx);
  if (dialogId) *dialogId = dialog;
  return button;
}
