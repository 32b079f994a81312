/*
 * Runs a module's own modal dialog and settles the option values by the command that closes it,
 * with small helpers for warnings, item windows and UI strings. A sub-dialog goes through the
 * sheets' join if one is set. Otherwise the values are pushed as a snapshot before the dialog runs
 * and popped once after it, and ctx->dialogId names the running dialog in between.
 */
#include "ui64/modules/module_dialogs.h"

#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/optionkeys/snapshots.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/page_refresh.h"

int UcfRunSubDialog(DriverContext* ctx, WORD dialogId, HWND parent) {
  return UcfOpenSubDialog(ctx, kSubDialogMask, dialogId, parent);
}

int UcfOpenSubDialog(DriverContext* ctx, WORD mask, WORD dialogId, HWND parent) {
  if (!ctx || !ctx->work) return -1;
  if (const auto open = DlgPageJoinsInUse().openSubDialog) return open(ctx, mask, dialogId, parent);
  // Without the sheets there is no nested sheet.
  if (mask & 0xF0) return -1;
  HMODULE library = UiResLoad(ctx);
  if (!library) return -1;
  const DWORD previous = ctx->dialogId;
  DialogDesc* parentDialog = TblFindDialogByHwnd(ctx, parent);
  // Paired with exactly one pop below; every early return stands above this line, so none leaves a
  // snapshot behind.
  CtxSnapshotPush(ctx);
  ctx->dialogId = dialogId;
  // A page is a child window: the dialog is owned by its sheet, as the
  // system owns a dialog whose parent is a child.
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  const INT_PTR answer = DialogBoxParamW(library, MAKEINTRESOURCEW(dialogId), owner ? owner : parent, DlgProc,
                                         reinterpret_cast<LPARAM>(ctx));
  ctx->dialogId = previous;
  // The windows are destroyed once DialogBoxParamW returns. UcfItemWindow prefers the stored
  // handle, so a stale one would be handed out if it stayed here.
  if (DialogDesc* shown = TblFindDialog(ctx, dialogId)) {
    shown->window = nullptr;
    for (SHORT i = 0; shown->items && i < shown->itemCount; ++i) shown->items[i].window = nullptr;
  }
  // A failure to show the dialog becomes -1, which UcfConfirmed rejects, so the snapshot is
  // restored in that case too.
  const int command = answer < 0 ? -1 : static_cast<int>(answer);
  UcfParentDialogEvent e{parentDialog};
  if (UcfConfirmed(command)) {
    // The pop comes before the event and the refresh, so both see the settled values.
    CtxSnapshotPop(ctx, FALSE);
    CtxSendEvent<kEventSubDialogConfirmed>(ctx, &e);
    if (parentDialog) PageRefresh(ctx, parentDialog, FALSE);
  } else {
    CtxSnapshotPop(ctx, TRUE);
    CtxSendEvent<kEventSubDialogCancelled>(ctx, &e);
  }
  return command;
}

void UcfWarn(DriverContext* ctx, HWND owner, WORD stringId, WORD focusControl) {
  DlgShowMessage(ctx, owner, stringId);
  if (owner && focusControl)
    if (HWND field = GetDlgItem(owner, focusControl)) SetFocus(field);
}

HWND UcfItemWindow(const DialogDesc* dialog, WORD controlId, DriverContext* ctx) {
  const DialogItem* item = dialog ? TblFindDialogItem(ctx, dialog, controlId) : nullptr;
  if (item && item->window) return item->window;
  return dialog && dialog->window ? GetDlgItem(dialog->window, controlId) : nullptr;
}

void UcfUiString(DriverContext* ctx, WORD stringId, WCHAR* buffer, int chars) {
  if (!buffer || chars <= 0) return;
  buffer[0] = 0;
  UiResLoadString(ctx, stringId, buffer, chars, FALSE);
}
