// Alerts of the model description: an alert is a judge with a message, an
// icon, a button set and a timing, and one branch per message-box button. The
// first alert of an option whose judge holds fires; the property sheets show
// its message and run the branch of the button pressed: the branch's transact
// list, then the keyboard focus to the control the branch names.
//
// Alert records (AlertRec) and branches (AlertBranch) are those of the
// relocated compiled description.
#pragma once

#include "common/rules/rule_ui_seams.h"
#include "platform/win32.h"

struct DriverContext;
struct DescOptionNode;
struct RuleSet;

// The alert list of a rule set (null for none).
const BYTE* RuleAlertList(const RuleSet* ruleSet);
// What an alert record shows.
RuleAlertView RuleGetAlertView(const BYTE* alert);

// The first alert of the list whose judge holds, or null. An alert without a
// judge never fires.
const BYTE* RuleFindFiringAlertRec(const BYTE* firstAlert, DriverContext* ctx);
// The same among the alerts of one moment of the property sheets: those timed
// for OK and Apply (`okApply`), or all the others, which are judged as the
// value changes.
const BYTE* RuleFindFiringAlertRecAt(const BYTE* firstAlert, DriverContext* ctx, bool okApply);
// Whether the list holds an alert of that moment with a judge: without one,
// nothing of the moment fires and no judge runs.
bool RuleHasAlertAt(const BYTE* firstAlert, bool okApply);
// The message id of that alert; 0 when none fires.
WORD RuleScanAlertList(const BYTE* firstAlert, DriverContext* ctx);
// The same over the alert list of the node's rule set; 0 without a node or
// rule set.
WORD RuleFindFiringAlert(const DescOptionNode* node, DriverContext* ctx);

// Runs the branch of the alert whose button id equals `button`: its transact
// list, then the focus goes to the branch's control when its dialog is open
// (RuleUiSeams::focusControl). Returns the transact's result (a dialog id to
// open, or 0); a button without a branch runs nothing and gives 0. The node
// is not used; it is there for the callers that hold it.
WORD RuleRunAlertAction(const DescOptionNode* node, const BYTE* alert, int button, DriverContext* ctx);
// Whether the branch of the alert whose button id equals `button` sends the
// focus to a control (it names a dialog): the user is sent there to mend what
// the alert says. False for a button without a branch.
bool RuleAlertBranchNamesControl(const BYTE* alert, int button);

// The alert step as a whole for the node's option: the first firing alert is
// shown through RuleUiSeams::showAlert and the branch of the answer runs.
// An alert whose message is unknown (id 0) counts as not firing, as it does
// for RuleFindFiringAlert. Returns the button pressed, 0 when no alert fired; *dialogId (when given)
// receives the branch's result (a dialog for the caller to open, or 0).
WORD RuleAnswerAlert(const DescOptionNode* node, DriverContext* ctx, WORD* dialogId);
