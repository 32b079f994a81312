/*
 * Searches the context's dialog table from front to back, so the first match wins. The item
 * searches differ only in the test they hand to FindItem. Results point into the table's own
 * records, so they are valid only as long as the table is, and writing through them changes it.
 */
#include "common/context/dialog_lookups.h"

#include "common/context/driver_context.h"

namespace {

template <typename Match>
DialogItem* FindItem(const DriverContext* ctx, const DialogDesc* dialog, Match match) {
  auto inDialog = [&](const DialogDesc& d) -> DialogItem* {
    for (SHORT i = 0; d.items && i < d.itemCount; ++i)
      if (match(d.items[i])) return &d.items[i];
    return nullptr;
  };
  // A given dialog is searched alone: a miss does not fall back to the other dialogs, and ctx is
  // not used.
  if (dialog) return inDialog(*dialog);
  const DialogTable* t = ctx ? ctx->dialogs : nullptr;
  for (WORD i = 0; t && t->records && i < t->count; ++i)
    if (DialogItem* item = inDialog(t->records[i])) return item;
  return nullptr;
}

}  // namespace

DialogDesc* TblFindDialog(const DriverContext* ctx, WORD dialogId) {
  const DialogTable* t = ctx ? ctx->dialogs : nullptr;
  for (WORD i = 0; t && t->records && i < t->count; ++i)
    if (t->records[i].id == dialogId) return &t->records[i];
  return nullptr;
}

DialogItem* TblGetDialogItem(const DialogDesc* dialog, int index) {
  if (!dialog || !dialog->items || index < 0 || index >= dialog->itemCount) return nullptr;
  return &dialog->items[index];
}

DialogDesc* TblFindDialogByHwnd(const DriverContext* ctx, HWND window) {
  const DialogTable* t = ctx ? ctx->dialogs : nullptr;
  for (WORD i = 0; window && t && t->records && i < t->count; ++i)
    if (t->records[i].window == window) return &t->records[i];
  return nullptr;
}

DialogItem* TblFindDialogItemByHwnd(const DriverContext* ctx, const DialogDesc* dialog, HWND window) {
  // Without this test a null window would match the first item that has no control window.
  if (!window) return nullptr;
  return FindItem(ctx, dialog, [window](const DialogItem& item) { return item.window == window; });
}

DialogItem* TblFindDialogItem(const DriverContext* ctx, const DialogDesc* dialog, WORD controlId) {
  return FindItem(ctx, dialog, [controlId](const DialogItem& item) { return item.controlId == controlId; });
}

DialogItem* TblFindDialogItemByNumber(const DriverContext* ctx, const DialogDesc* dialog, WORD itemNumber) {
  return FindItem(ctx, dialog, [itemNumber](const DialogItem& item) { return item.uiId == itemNumber; });
}

const DescOptionNode* CtxDialogItemNode(const DriverContext* ctx, WORD itemNumber) {
  const DialogItem* item = TblFindDialogItemByNumber(ctx, nullptr, itemNumber);
  // Null means either that no item has the number or that the item found has no node.
  return item ? item->node : nullptr;
}
