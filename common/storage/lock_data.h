// Setting-lock data in printer data: the locked value of each locked setting,
// the "default" lock's whole settings image, the packed lock bytes and the
// printer's authentication mode.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// "AuthenticationMode" (4 bytes) into `buffer`.
BOOL StoreReadAuthenticationMode(HANDLE printer, BYTE* buffer);
// "LockDefaultData" into the context's lock-defaults copy; FALSE (copy
// unchanged) without a copy or when the stored image is not whole.
BOOL StoreReadLockDefaults(HANDLE printer, DriverContext* ctx);
// The lock-defaults copy as "LockDefaultData", with every password field zero.
BOOL StoreWriteLockDefaults(HANDLE printer, DriverContext* ctx);
// One byte of "kdmLock000InfoBit" (id 10418) or "kdmLock001InfoBit" (10426).
BOOL StoreReadLockBits(HANDLE printer, BYTE* buffer, WORD id);
// The kind of the destination-resolution option in the description: 0 a
// PickOne with values, 1 a Numeric with a current value and no values, 0 a
// Numeric with a current value and values, -1 otherwise.
int OptGetResolutionOptionKind(DriverContext* ctx);
// The locked values of every locked setting, in order; 1, or 0 at the first
// one that cannot be read (the later ones keep their values).
int StoreLoadLockedValues(HANDLE printer, DriverContext* ctx);
// The same written; 1, or 0 at the first failed write.
int StoreSaveLockedValues(HANDLE printer, DriverContext* ctx);
