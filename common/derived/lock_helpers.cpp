// Setting-lock tests.
#include "common/derived/lock_helpers.h"

#include "common/optionkeys/option_keys.h"

namespace {

BOOL Bit(DriverContext* ctx, WORD id) { return OptGetRaw(ctx, id, nullptr) != 0 ? TRUE : FALSE; }

}  // namespace

BOOL OptAnyLockBitSet(DriverContext* ctx) {
  // The walk relies on the key ids running without a gap from the first lock byte's default bit to
  // the second byte's bit 7. Any key numbered between them counts as a lock bit as well.
  for (WORD id = opt::kdmLock000InfoBitDefault; id <= opt::kdmLock001InfoBit7; ++id) {
    if (Bit(ctx, id)) return TRUE;
  }
  return FALSE;
}

DWORD OptGetLockInfo(DriverContext* ctx) {
  return static_cast<DWORD>(OptGetRaw(ctx, opt::kdmLockInfoLockInfo, nullptr));
}

BOOL OptIsDefaultLocked(DriverContext* ctx) { return Bit(ctx, opt::kdmLock000InfoBitDefault); }
BOOL OptIsTrayLocked(DriverContext* ctx) { return Bit(ctx, opt::kdmLock000InfoBitTray); }
BOOL OptIsMediaLocked(DriverContext* ctx) { return Bit(ctx, opt::kdmLock000InfoBitMedia); }
BOOL OptIsNupLocked(DriverContext* ctx) { return Bit(ctx, opt::kdmLock000InfoBitNupKind); }
BOOL OptIsNupAllLocked(DriverContext* ctx) { return Bit(ctx, opt::kdmLock000InfoBitNupKindAll); }
BOOL OptIsDuplexLocked(DriverContext* ctx) { return Bit(ctx, opt::kdmLock000InfoBitDuplex); }
BOOL OptIsPrintTypeLocked(DriverContext* ctx) { return Bit(ctx, opt::kdmLock000InfoBitPrintType); }
BOOL OptIsResolutionLocked(DriverContext* ctx) { return Bit(ctx, opt::kdmLock000InfoBitResolution); }
BOOL OptIsColorLocked(DriverContext* ctx) { return Bit(ctx, opt::kdmLock001InfoBitColor); }

// The three sources are asked in a fixed order and the first that decides wins. With the flag set
// and a judge of 0, the answer is unlocked even if the lock key's bit is set; with a judge of -1,
// the key decides.
BOOL DerIsItemLockedBy(DriverContext* ctx, bool lockFlag, int lockJudge, WORD lockKey) {
  if (!lockFlag) return FALSE;
  if (lockJudge >= 0) return lockJudge != 0 ? TRUE : FALSE;
  // Key 0 means the item has no key, so it is tested first and never looked up.
  return lockKey != 0 && Bit(ctx, lockKey) ? TRUE : FALSE;
}
