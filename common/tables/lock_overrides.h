// The lock-override table of the selectable-value engine: while a setting
// lock is on, the option it governs offers only the locked value.
#pragma once

#include "platform/win32.h"

struct LockOverrideRow {
  WORD optionId;     // 0: the row governs no option of the engine
  WORD lockBitId;    // the lock bit (kdmLock000InfoBit..., kdmLock001InfoBitColor)
  WORD lockValueId;  // the work item that holds the locked value (wdmLock00nInfo)
};

const LockOverrideRow* TblGetLockOverrideTable();
UINT TblLockOverrideCount();
