// The reset table: one row per option id 35-615, 647 and 679-696, in
// ascending id order, with the handler (may be none) and the default that
// the validation pass uses for an option the description does not decide.
// The rows with a handler are listed in reset_table.def.
#pragma once

#include "common/validators/reset_handlers.h"
#include "platform/win32.h"

struct ValResetRow {
  DWORD keyId;
  ValResetHandler handler;  // null: the row does nothing
  DWORD defaultValue;       // the default, unless defaultSlot names a driver constant
  BYTE defaultSlot;         // 0, or the driver-constants slot that holds the default
};

inline constexpr UINT kValResetRowCount = 600;

// The whole table; count (when given) receives the number of rows.
const ValResetRow* ValGetResetTable(UINT* count);
// The row of an option id, or null.
const ValResetRow* ValFindResetRow(WORD optionId);
// The default a row stores in a context.
DWORD ValResetRowDefault(const ValResetRow* row, const DriverContext* ctx);
// Calls the handler of the option's row (when the row and its handler exist)
// with the option's stored value; mode 2 checks, any other resets. The
// handler's answer, or -1 when nothing was called.
int ValResetOption(WORD optionId, DWORD value, int mode, DriverContext* ctx);
