/*
 * Keeps check boxes and radio buttons in step with a stored option value, in both directions. The
 * refresh functions read the option and set the button; the command functions compare the two and,
 * when they differ, pass a new value to CtlSetValueAndRunRules. The activate functions store a
 * value without looking at the button. Items without a key are left alone throughout.
 */
#include "ui64/controls/check_radio.h"

#include "common/context/dialog_records.h"
#include "common/valuemap/item_values.h"
#include "ui64/controls/control_joins.h"

namespace {

HWND PageOf(const DialogDesc* dialog, const DialogItem* item) {
  if (dialog && dialog->window) return dialog->window;
  return item->window ? GetParent(item->window) : nullptr;
}

bool Checked(const DialogDesc* dialog, const DialogItem* item) {
  return IsDlgButtonChecked(PageOf(dialog, item), item->controlId) == BST_CHECKED;
}

}  // namespace

void CtlCheckRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  if (!item->key) return;
  CheckDlgButton(PageOf(dialog, item), item->controlId,
                 OptGetItemValue(ctx, item) ? BST_CHECKED : BST_UNCHECKED);
}

int CtlCheckCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM, LPARAM) {
  if (!item->key) return 0;
  const UINT64 value = OptGetItemValue(ctx, item);
  const bool checked = Checked(dialog, item);
  // Any non-zero value counts as checked: with 5 stored and the box now clear, 0 is stored; with
  // both set, nothing runs.
  if (checked == (value != 0)) return 0;
  CtlSetValueAndRunRules(ctx, dialog, item, value ? 0 : 1);
  return 1;
}

int CtlCheckActivate(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT, WPARAM, LPARAM) {
  if (!item->key) return 0;
  CtlSetValueAndRunRules(ctx, dialog, item, OptGetItemValue(ctx, item) ? 0 : 1);
  return 1;
}

void CtlRadioRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  if (!item->key) return;
  const bool set = OptGetItemValue(ctx, item) == item->controlId;
  CheckDlgButton(PageOf(dialog, item), item->controlId, set ? BST_CHECKED : BST_UNCHECKED);
}

int CtlRadioCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM, LPARAM) {
  if (!item->key) return 0;
  const bool mine = OptGetItemValue(ctx, item) == item->controlId;
  // With 101 stored, a checked button 102 stores 102; an unchecked 102 already agrees and runs
  // nothing.
  if (Checked(dialog, item) == mine) return 0;
  CtlSetValueAndRunRules(ctx, dialog, item, item->controlId);
  return 1;
}

int CtlRadioActivate(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT, WPARAM, LPARAM) {
  if (!item->key) return 0;
  CtlSetValueAndRunRules(ctx, dialog, item, item->controlId);
  return 1;
}
