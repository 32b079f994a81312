// Whether a dialog control is locked by the setting locks: the lock judge of
// its value or of its option decides, else the lock option the item names.
#pragma once

#include "common/context/dialog_records.h"
#include "platform/win32.h"

struct DriverContext;

// 0 when the setting-lock switch is off or the item carries no lock notice.
// Otherwise, when the item's option node has a rule set: the lock judge of
// the value whose id is the item's control id when that value has one, else
// the option-level lock judge when there is one. Without a lock judge: 1 when
// the item names a lock option whose raw value is not 0.
BOOL OptIsItemLocked(DriverContext* ctx, const DialogItem* item);
