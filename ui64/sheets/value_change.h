// The value-change pipeline of the property pages: what follows when the user
// changes a control, or presses a button that carries rules. The item's
// option takes the new value, the item's alert rule may fire (a message box
// whose answer accepts the change or refuses it, restoring the old value, and
// runs the branch of that answer), the item's action rule runs its Transact
// and the item's action kind, a sub-dialog the rules name opens, and the
// selected preset follows when a rule switched it.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;
struct DescOptionNode;

// The message of the pipeline (its events are the feature modules'
// declarations: 42 after a refusal, 47 before an action).
inline constexpr UINT kMsgAlertRefused = 0x8007;  // wParam: the alert's message id

// 1 when an alert refused the change (the caller keeps or restores the
// page), 0 when it was accepted or nothing was to do. With `store` the
// item's option first takes `value` (a user-interface choice) and a refusal
// puts the old value back; without, the caller stored it already.
int DlgOnValueChange(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT64 value, BOOL store);
// DlgOnValueChange with store: what the control kinds call.
int DlgSetValueAndRunRules(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT64 value);

// The alert of a rule node shown (owned by the dialog's window), the branch
// of the answer run and the dialog it names opened. The button pressed, 0
// when no alert fired.
WORD DlgRunItemAlert(DriverContext* ctx, DialogDesc* dialog, const DescOptionNode* node);
// The node's action rule: event 47, its first Transact, then the action kind;
// a dialog the Transact names is opened. 1 when a sub-dialog was opened.
int DlgRunItemAction(DriverContext* ctx, DialogDesc* dialog, const DescOptionNode* node, WORD actionKind);

// The alerts timed for OK and Apply of the options the pages of the
// dialog's sheet show, judged as the sheet is confirmed: each that fires is
// shown and the branch of the answer runs. 1 when one refuses the sheet's
// confirmation (the sheet stays open): any answer but one that takes the
// settings and leaves its option no alert to judge, or the OK of a notice.
// 0 when the sheet may go on.
int DlgJudgeOkApplyAlerts(DriverContext* ctx, DialogDesc* dialog);

// The message box of an alert record (its message from the message table,
// the caption string or the printer's name, the alert's icon and buttons),
// owned by `owner`. The button pressed; 0 when the message is not in the
// table or nothing could be shown.
int DlgShowAlert(DriverContext* ctx, const BYTE* alert, HWND owner);

// The rule-engine seams of the user-interface library: an alert the rules
// answer through RuleAnswerAlert is shown as DlgShowAlert shows it, owned by
// the context's current dialog while it has a window (a context without an
// open dialog answers the default button, shown to nobody); a branch's focus
// goes to the control of an open dialog.
void DlgInstallRuleUiSeams();
