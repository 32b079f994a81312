#include "common/rules/rule_ui_seams.h"

namespace {

WORD AnswerDefaultButton(DriverContext*, const RuleAlertView* alert) {
  return RuleDefaultButton(alert ? alert->buttonSet : static_cast<SHORT>(kRuleButtonsOk));
}

void NoDialogOpen(DriverContext*, WORD, WORD) {}

}  // namespace

WORD RuleDefaultButton(SHORT buttonSet) {
  switch (buttonSet) {
    case kRuleButtonsAbortRetryIgnore:
      return kRuleButtonAbort;
    case kRuleButtonsYesNoCancel:
    case kRuleButtonsYesNo:
      return kRuleButtonYes;
    case kRuleButtonsRetryCancel:
      return kRuleButtonRetry;
    default:
      return kRuleButtonOk;
  }
}

RuleUiSeams RuleDefaultUiSeams() { return RuleUiSeams{AnswerDefaultButton, NoDialogOpen}; }

RuleUiSeams& RuleUiSeamsInUse() {
  static RuleUiSeams seams = RuleDefaultUiSeams();
  return seams;
}
