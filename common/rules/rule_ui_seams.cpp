/*
 * Turns an alert's button set into a default answer and an answer into a yes or no, and keeps the
 * table of window-layer hooks.
 */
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

bool RuleAlertAccepts(SHORT buttonSet, SHORT icon, int answer) {
  constexpr SHORT kIconInformation = 0x40;  // MB_ICONINFORMATION
  switch (buttonSet) {
    case kRuleButtonsOkCancel:
      return answer == kRuleButtonOk;
    case kRuleButtonsYesNo:
    case kRuleButtonsYesNoCancel:
      return answer == kRuleButtonYes;
    case kRuleButtonsOk:
      // With OK as the only button the answer cannot refuse, so the icon decides.
      return icon == kIconInformation;
    default:
      return false;
  }
}

RuleUiSeams& RuleUiSeamsInUse() {
  // Filled on the first call; entries changed through the reference stay changed for later
  // callers.
  static RuleUiSeams seams = RuleDefaultUiSeams();
  return seams;
}
