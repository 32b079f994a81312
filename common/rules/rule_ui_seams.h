// What the alert and action runners ask of the window layer: show an alert's
// message box and answer the button pressed, and give a control of an open
// dialog the keyboard focus. The property sheets fill the table when they bind
// their pages; a context without a user interface keeps the defaults (null
// entries, filled by the assembly), and
// tests put in their own entries to play the user (and put the defaults back
// with RuleDefaultUiSeams()).
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Message-box results, as the dialog box returns them (the button ids of
// AlertAction branches).
enum : WORD {
  kRuleButtonOk = 1,
  kRuleButtonCancel = 2,
  kRuleButtonAbort = 3,
  kRuleButtonRetry = 4,
  kRuleButtonIgnore = 5,
  kRuleButtonYes = 6,
  kRuleButtonNo = 7,
  kRuleButtonClose = 8,
  kRuleButtonHelp = 9,
};

// Button sets of an alert (the message-box type's low bits).
enum : SHORT {
  kRuleButtonsOk = 0,
  kRuleButtonsOkCancel = 1,
  kRuleButtonsAbortRetryIgnore = 2,
  kRuleButtonsYesNoCancel = 3,
  kRuleButtonsYesNo = 4,
  kRuleButtonsRetryCancel = 5,
};

// Timings of an alert: when the property sheets judge it. An alert timed for
// OK and Apply is judged when the sheet is confirmed; every other timing as
// the value changes.
enum : SHORT {
  kRuleAlertAtOnce = 0,
  kRuleAlertProperty = 1,
  kRuleAlertOkApply = 2,
  kRuleAlertDialog = 3,
};

// What an alert shows: its message id (the message table's), icon flag,
// button set and timing, as compiled (-1 for a word the compiler did not know).
struct RuleAlertView {
  WORD messageId;
  SHORT icon;
  SHORT buttonSet;
  SHORT timing;
};

struct RuleUiSeams {
  // Shows the alert and answers the button pressed (the property sheets). Null:
  // nothing is shown and the answer is the button set's default button
  // (RuleDefaultButton), as a context without a user interface needs.
  WORD (*showAlert)(DriverContext* ctx, const RuleAlertView* alert);
  // Gives the keyboard focus to the control `controlId` of dialog `dialogId`
  // when that dialog is open (looked up in the context's dialog table).
  // Null: nothing, since no dialog is open without a user interface.
  void (*focusControl)(DriverContext* ctx, WORD dialogId, WORD controlId);
};
RuleUiSeams& RuleUiSeamsInUse();
RuleUiSeams RuleDefaultUiSeams();

// The first button of a set, which a message box has as its default: OK for
// OK, OK/Cancel and an unknown set, Abort, Yes for both Yes/No sets, Retry.
WORD RuleDefaultButton(SHORT buttonSet);

// Whether the answer to an alert takes the change it asked about: OK of an
// OK/Cancel alert, Yes of a Yes/No or Yes/No/Cancel alert, and any answer to
// an information alert with only OK. Every other answer refuses it.
bool RuleAlertAccepts(SHORT buttonSet, SHORT icon, int answer);
