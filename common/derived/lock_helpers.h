// Tests of the setting-lock bits of the printer configuration.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Whether any lock bit of the two lock bytes (kdmLock000InfoBitDefault ..
// kdmLock000InfoBitResolution, kdmLock001InfoBitColor .. kdmLock001InfoBit7) is set.
BOOL OptAnyLockBitSet(DriverContext* ctx);
// The raw value of kdmLockInfoLockInfo.
DWORD OptGetLockInfo(DriverContext* ctx);
BOOL OptIsDefaultLocked(DriverContext* ctx);
BOOL OptIsTrayLocked(DriverContext* ctx);
BOOL OptIsMediaLocked(DriverContext* ctx);
BOOL OptIsNupLocked(DriverContext* ctx);
BOOL OptIsNupAllLocked(DriverContext* ctx);
BOOL OptIsDuplexLocked(DriverContext* ctx);
BOOL OptIsPrintTypeLocked(DriverContext* ctx);
BOOL OptIsResolutionLocked(DriverContext* ctx);
BOOL OptIsColorLocked(DriverContext* ctx);

// Whether a control is locked, from what its item says: without its lock flag
// never; a lock judge of the item's value or option (-1: none) decides when
// there is one; otherwise the raw value of the item's lock key (0: none).
BOOL DerIsItemLockedBy(DriverContext* ctx, bool lockFlag, int lockJudge, WORD lockKey);
