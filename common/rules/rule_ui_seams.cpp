#include "common/rules/rule_ui_seams.h"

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

RuleUiSeams& RuleUiSeamsInUse() {
  static RuleUiSeams seams = RuleDefaultUiSeams();
  return seams;
}
