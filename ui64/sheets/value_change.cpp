#include "ui64/sheets/value_change.h"

#include <cstring>

#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/description/desc_lookups.h"
#include "common/lists/presets.h"
#include "common/optionkeys/settings_block.h"
#include "common/optionkeys/snapshots.h"
#include "common/rules/rule_actions.h"
#include "common/rules/rule_alerts.h"
#include "common/rules/rule_transacts.h"
#include "common/rules/rule_ui_seams.h"
#include "common/sys/memory.h"
#include "common/tables/dialog_table.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/tables/symbol_tables.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/page_refresh.h"

namespace {

constexpr WORD kPresetIconList = 2001;
constexpr WORD kPresetChoiceBase = 119;  // kdmPresetNo of preset 0
constexpr WORD kKindNumber = 63;
// Alerts that accept the change whatever the answer: the print methods 56
// and 13360 with the messages of these strings.
constexpr WORD kPrintMethodA = 56;
constexpr WORD kPrintMethodB = 13360;
constexpr WORD kTextMethodA1 = 10011;
constexpr WORD kTextMethodA2 = 10012;
constexpr WORD kTextMethodB = 12061;
// Passes of the options' transacts after a change (a pass that changes
// nothing ends them sooner).
constexpr int kFollowUpPasses = 4;

SheetState* Sheet(DriverContext* ctx) { return ctx && ctx->work ? &ctx->work->sheet : nullptr; }

WORD PresetChoice(DriverContext* ctx) { return static_cast<WORD>(OptGet(ctx, opt::kdmPresetNo)); }

// The key table as it stood before the alert judges of one check ran,
// copied once for the whole check, when its first judge is about to run
// (while the sheet applies): a judge that left a trace in the keys has them
// put back, one that left none costs a comparison, and options without an
// alert of the moment run no judge and cost nothing.
class JudgedKeys {
 public:
  explicit JudgedKeys(DriverContext* ctx) : ctx_(ctx) {}
  ~JudgedKeys() { Forget(); }
  JudgedKeys(const JudgedKeys&) = delete;
  JudgedKeys& operator=(const JudgedKeys&) = delete;
  // Before a judge runs.
  void Before() {
    const SheetState* s = Sheet(ctx_);
    if (!copy_ && s && s->applyBusy) copy_ = CtxCopyKeyTable(ctx_);
  }
  // After it: what it changed in the keys undone.
  void After() {
    if (!copy_ || !copy_->records || copy_->count != OptKeyCount(ctx_)) return;
    const SIZE_T bytes = OptKeyRecordSize() * copy_->count;
    if (std::memcmp(OptKeyRecords(ctx_), copy_->records, bytes) != 0)
      std::memcpy(OptKeyRecords(ctx_), copy_->records, bytes);
  }
  // The keys changed on purpose (the branch of an answer ran): the copy is
  // let go, the keys staying as they are, and the next judge takes them anew.
  void Forget() {
    if (copy_) SysFree(copy_->records);
    SysFree(copy_);
    copy_ = nullptr;
  }

 private:
  DriverContext* ctx_;
  KeyTableCopy* copy_ = nullptr;
};

// The message id of the node's firing alert of the moment (a change, or OK
// and Apply) and its record (none when no alert fires), judged on a copy of
// the key table while the sheet applies so that judging leaves no trace.
// `keys`: the copy a check of many options keeps for all of them (null:
// the call keeps its own).
WORD FiringAlert(DriverContext* ctx, const DescOptionNode* node, const BYTE** record, bool okApply = false,
                 JudgedKeys* keys = nullptr) {
  *record = nullptr;
  const BYTE* list = node ? RuleAlertList(DescNodeRuleSet(node)) : nullptr;
  if (!RuleHasAlertAt(list, okApply)) return 0;
  JudgedKeys own(ctx);
  JudgedKeys& judged = keys ? *keys : own;
  judged.Before();
  const BYTE* alert = RuleFindFiringAlertRecAt(list, ctx, okApply);
  judged.After();
  const WORD id = RuleGetAlertView(alert).messageId;
  *record = id ? alert : nullptr;
  return id;
}

// The box of an alert: its message's text and caption strings (no caption:
// the printer's name), the alert's icon and buttons.
int ShowAlertView(DriverContext* ctx, const RuleAlertView& view, HWND owner) {
  const MessageRecord* message = TblFindMessage(ctx, view.messageId);
  if (!message) return 0;
  if (owner) PostMessageW(owner, WM_PAINT, 0, 0);
  MessageRequest request{};
  request.textId = message->textId;
  request.captionId = static_cast<WORD>(message->captionId);
  request.style = static_cast<WORD>(view.icon);
  request.extraStyle = static_cast<WORD>(view.buttonSet);
  return DlgShowMessageRequest(ctx, &request, owner);
}

// What every later merge of the settings does after the change's own rules:
// each option's first transact, until a pass changes nothing in the device
// mode (the dialogs they name are not opened, as in a merge). So an option
// whose rules do not follow another's change (both sides kept when an
// envelope is chosen) shows and hands back what prints.
// The follow-ups' actions store what they judge, often the value a key
// already holds: such a store is no change, and the key keeps the change mark
// it had (a preset in force stays in force when nothing it holds moved).
void RunMergeFollowUps(DriverContext* ctx) {
  KeptMarks marks = CtxKeepMarks(ctx);
  RuleSettleOptionTransacts(ctx, kFollowUpPasses);
  CtxPutBackMarks(ctx, &marks);
}

// A sub-dialog the rules name, opened from the dialog's window with the
// action guard set for the node; a cancelled one refreshes the page.
bool OpenNamedDialog(DriverContext* ctx, DialogDesc* dialog, const DescOptionNode* node, WORD id) {
  const auto open = DlgPageJoinsInUse().openSubDialog;
  SheetState* s = Sheet(ctx);
  if (!open || !s || !dialog || id == 0) return false;
  s->actionGuard = 1;
  s->actionNode = node;
  if (open(ctx, kSubDialogMask, id, dialog->window) == IDCANCEL) PageRefresh(ctx, dialog, TRUE);
  return true;
}

// When the rules switched the preset: its settings are loaded (a slot
// outside 0-15 clears the name and comment) and the preset list shows it.
// True when the preset changed.
bool PresetFollowUp(DriverContext* ctx, DialogDesc* dialog, WORD before) {
  const WORD now = PresetChoice(ctx);
  if (now == before) return false;
  const auto slot = static_cast<WORD>(now - kPresetChoiceBase);
  ListLoadPresetSlot(ctx, slot);
  OptSet(ctx, opt::kdmPresetNo, static_cast<WORD>(kPresetChoiceBase + slot));
  if (const DialogItem* list = dialog ? TblFindDialogItem(ctx, dialog, kPresetIconList) : nullptr) {
    if (list->window) SendMessageW(list->window, LB_SETCURSEL, slot, 0);
    PageRefresh(ctx, dialog, TRUE);
  }
  return true;
}

// The exceptions of the print methods: these alerts accept the change.
bool AlwaysAccepted(DriverContext* ctx, const RuleAlertView& view) {
  const MessageRecord* message = TblFindMessage(ctx, view.messageId);
  if (!message) return false;
  const auto method = static_cast<WORD>(OptGet(ctx, opt::kdmPrnMethod));
  if (method == kPrintMethodA) return message->textId == kTextMethodA1 || message->textId == kTextMethodA2;
  if (method == kPrintMethodB) return message->textId == kTextMethodB;
  return false;
}

}  // namespace

int DlgOnValueChange(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT64 value, BOOL store) {
  if (!ctx || !dialog || !item) return 0;
  if (const auto cancelTip = DlgPageJoinsInUse().cancelTip) cancelTip(ctx);
  UINT64 old = 0;
  // The key's change mark before the store: a refused change that leaves the
  // value as it was leaves the mark too, so the preset in force stays.
  OptionKey* key = store ? item->key : nullptr;
  const UINT64 mark = key ? key->state & kStateChangeMask : 0;
  if (store) {
    old = OptGetItemValue(ctx, item);
    OptSetItemValue(ctx, item, value);
  }
  const DescOptionNode* node = item->node;
  if (!node) return 0;
  const WORD before = PresetChoice(ctx);
  const BYTE* alert = nullptr;
  if (FiringAlert(ctx, node, &alert) == 0) {
    DlgRunItemAction(ctx, dialog, node, item->actionKind);
    PresetFollowUp(ctx, dialog, before);
    return 0;
  }
  if (!alert) return 0;
  const RuleAlertView view = RuleGetAlertView(alert);
  int answer;
  if (item->kind == kKindNumber) {
    // The box of a numeric field comes after the field's own messages.
    PostMessageW(dialog->window, kMsgShowAlert, item->controlId, reinterpret_cast<LPARAM>(alert));
    answer = IDOK;
  } else {
    answer = DlgShowAlert(ctx, alert, dialog->window);
  }
  if (AlwaysAccepted(ctx, view)) {
    RuleRunAlertAction(node, alert, answer, ctx);
    RunMergeFollowUps(ctx);
    return 0;
  }
  // Yes of a Yes/No alert takes the change as OK of an OK/Cancel one does.
  // The change taken, the option's own rules follow the answer's as they
  // follow an unalerted change: what the answer leaves undone is what every
  // later merge of the settings would do, so the sheet shows and hands back
  // what prints.
  if (RuleAlertAccepts(view.buttonSet, view.icon, answer)) {
    RuleRunAlertAction(node, alert, answer, ctx);
    DlgRunItemAction(ctx, dialog, node, item->actionKind);
    PresetFollowUp(ctx, dialog, before);
    return 0;
  }
  if (store) OptSetItemValue(ctx, item, old);
  RuleRunAlertAction(node, alert, answer, ctx);
  RunMergeFollowUps(ctx);
  if (key && OptGetItemValue(ctx, item) == old)
    key->state = (key->state & ~static_cast<UINT64>(kStateChangeMask)) | mark;
  CtxSendEvent<kEventAlertRefused>(ctx);
  DialogItem* told = item;
  if (PresetFollowUp(ctx, dialog, before))
    if (DialogItem* list = TblFindDialogItem(ctx, dialog, kPresetIconList)) told = list;
  CtxUcfUiMessage(ctx, dialog, told, kMsgAlertRefused, view.messageId, 0);
  // The refused value leaves the control at once: the page shows the value
  // the option kept (a refresh of changed keys alone would pass over it, its
  // change mark being put back).
  PageRefresh(ctx, dialog, TRUE);
  return 1;
}

int DlgSetValueAndRunRules(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT64 value) {
  return DlgOnValueChange(ctx, dialog, item, value, TRUE);
}

WORD DlgRunItemAlert(DriverContext* ctx, DialogDesc* dialog, const DescOptionNode* node) {
  if (!ctx || !node) return 0;
  const BYTE* alert = nullptr;
  if (!FiringAlert(ctx, node, &alert) || !alert) return 0;
  const auto button = static_cast<WORD>(DlgShowAlert(ctx, alert, dialog ? dialog->window : nullptr));
  const auto id = static_cast<WORD>(RuleRunAlertAction(node, alert, button, ctx) & 0xFFFF);
  OpenNamedDialog(ctx, dialog, node, id);
  return button;
}

int DlgRunItemAction(DriverContext* ctx, DialogDesc* dialog, const DescOptionNode* node, WORD actionKind) {
  SheetState* s = Sheet(ctx);
  if (!s || !node || (s->actionGuard && s->actionNode == node)) return 0;
  UcfItemActionEvent e{dialog, node};
  CtxSendEvent<kEventItemActionRuns>(ctx, &e);
  const WORD id = RuleRunOptionTransact(node, ctx);
  DlgApplyActionKind(ctx, actionKind);
  RunMergeFollowUps(ctx);
  return OpenNamedDialog(ctx, dialog, node, id) ? 1 : 0;
}

namespace {

// Whether an earlier item of the walk of the sheet's pages (dialog `d`, item
// `i`) has the same rule node.
bool NodeSeenBefore(const DialogTable* table, WORD d, SHORT i, const DescOptionNode* node) {
  for (WORD e = 0; e <= d; ++e) {
    const DialogDesc& earlier = table->records[e];
    const SHORT end = e == d ? i : earlier.itemCount;
    for (SHORT k = 0; earlier.items && k < end; ++k)
      if (earlier.items[k].node == node) return true;
  }
  return false;
}

// One alert timed for OK and Apply that fired: shown, the branch of the
// answer run. True when the sheet may go on: a notice (an information alert
// with only OK), or an answer that takes the settings (OK of OK/Cancel, Yes
// of Yes/No). An answer whose branch sends the user to a control or opens a
// dialog, to mend what the alert names there, lets it go on only once the
// option has no such alert left to judge; one that only goes on ("continue
// anyway?") takes the settings as they are.
bool AlertLetsApply(DriverContext* ctx, DialogDesc* dialog, const DescOptionNode* node, const BYTE* alert,
                    HWND owner, JudgedKeys* keys) {
  const RuleAlertView view = RuleGetAlertView(alert);
  const int answer = DlgShowAlert(ctx, alert, owner);
  const auto id = static_cast<WORD>(RuleRunAlertAction(node, alert, answer, ctx) & 0xFFFF);
  const bool opened = OpenNamedDialog(ctx, dialog, node, id);
  keys->Forget();
  if (!RuleAlertAccepts(view.buttonSet, view.icon, answer)) return false;
  if (view.buttonSet == kRuleButtonsOk) return true;
  if (!opened && !RuleAlertBranchNamesControl(alert, answer)) return true;
  const BYTE* again = nullptr;
  return FiringAlert(ctx, node, &again, true, keys) == 0;
}

}  // namespace

int DlgJudgeOkApplyAlerts(DriverContext* ctx, DialogDesc* dialog) {
  const SheetState* s = Sheet(ctx);
  const WORD sheetPages = dialog ? dialog->flags & (kDialogDocumentPage | kDialogPrinterPage) : 0;
  const DialogTable* table = ctx ? ctx->dialogs : nullptr;
  if (!s || !sheetPages || !table || !table->records) return 0;
  // A user who may only look at the printer's settings keeps none of them:
  // nothing of his is judged.
  if (s->kind == kSheetKindPrinter && !s->writable) return 0;
  HWND owner = dialog->window;
  if (HWND sheet = owner ? GetParent(owner) : nullptr)
    if (auto current = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)))
      owner = current;
  JudgedKeys keys(ctx);
  for (WORD d = 0; d < table->count; ++d) {
    const DialogDesc& page = table->records[d];
    if (!(page.flags & sheetPages)) continue;
    for (SHORT i = 0; page.items && i < page.itemCount; ++i) {
      const DescOptionNode* node = page.items[i].node;
      const BYTE* alert = nullptr;
      if (!node || FiringAlert(ctx, node, &alert, true, &keys) == 0 || !alert) continue;
      if (NodeSeenBefore(table, d, i, node)) continue;
      if (!AlertLetsApply(ctx, dialog, node, alert, owner, &keys)) return 1;
    }
  }
  return 0;
}

int DlgShowAlert(DriverContext* ctx, const BYTE* alert, HWND owner) {
  return ctx && alert ? ShowAlertView(ctx, RuleGetAlertView(alert), owner) : 0;
}

namespace {

WORD ShowRuleAlert(DriverContext* ctx, const RuleAlertView* view) {
  const DialogDesc* dialog = ctx ? TblFindDialog(ctx, static_cast<WORD>(ctx->dialogId)) : nullptr;
  const int answer = dialog && dialog->window ? ShowAlertView(ctx, *view, dialog->window) : 0;
  return answer > 0 ? static_cast<WORD>(answer) : RuleDefaultButton(view->buttonSet);
}

void FocusRuleControl(DriverContext* ctx, WORD dialogId, WORD controlId) {
  const DialogDesc* dialog = TblFindDialog(ctx, dialogId);
  if (dialog && dialog->window)
    if (HWND control = GetDlgItem(dialog->window, controlId)) SetFocus(control);
}

}  // namespace

void DlgInstallRuleUiSeams() {
  RuleUiSeams& seams = RuleUiSeamsInUse();
  seams.showAlert = ShowRuleAlert;
  seams.focusControl = FocusRuleControl;
}
