// Lookups in a context's copy of the dialog table: dialogs by id, items by
// control id and by item number. Every lookup answers none when the context
// has no dialog table (a build or context without property sheets).
#pragma once

#include "common/context/dialog_records.h"
#include "platform/win32.h"

struct DriverContext;

DialogDesc* TblFindDialog(const DriverContext* ctx, WORD dialogId);
// The index-th item of a dialog; none for a null dialog or an index outside
// its items.
DialogItem* TblGetDialogItem(const DialogDesc* dialog, int index);
// The dialog whose window is `window` (none for a null window).
DialogDesc* TblFindDialogByHwnd(const DriverContext* ctx, HWND window);
// The item whose control window is `window`, in the dialog or in every dialog.
DialogItem* TblFindDialogItemByHwnd(const DriverContext* ctx, const DialogDesc* dialog, HWND window);
// The first item with the control id in the dialog, or in every dialog of the
// context when `dialog` is none.
DialogItem* TblFindDialogItem(const DriverContext* ctx, const DialogDesc* dialog, WORD controlId);
// The same by user-interface item number.
DialogItem* TblFindDialogItemByNumber(const DriverContext* ctx, const DialogDesc* dialog, WORD itemNumber);
// The option node bound to the item with that item number, searched in every
// dialog; none without such an item.
const DescOptionNode* CtxDialogItemNode(const DriverContext* ctx, WORD itemNumber);
