// Dialogs and dialog items by their symbolic names (KPD_IDD_..., KPD_IDC_...):
// the names the model description's rules and the settings tree use.
#pragma once

#include "common/context/dialog_records.h"
#include "platform/win32.h"

struct DriverContext;

// The dialog whose symbolic name is `name` (exact, case-sensitive): the
// context's own record, or the static record when the context is null or has
// no dialog table. None for an unknown name.
const DialogDesc* TblFindDialogByName(const DriverContext* ctx, const char* name);

// The item that the symbolic name names, in `dialog` or, when it is null, in
// every dialog in table order: first the item whose own name it is; else,
// when the name is some other NAME-table name (an option's, say), the first
// item whose UI id is that name's symbol number. Searched in the context's
// records, or the static ones when the context is null or has no dialog
// table; `dialog` may come from either.
const DialogItem* TblFindDialogItemByName(const DriverContext* ctx, const DialogDesc* dialog,
                                          const char* name);
