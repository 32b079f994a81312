// Setting-lock tests.
#include "common/derived/lock_helpers.h"

#include "common/optionkeys/option_keys.h"

namespace {

constexpr WORD kKeyLockInfo = 10386;     // kdmLockInfoLockInfo
constexpr WORD kKeyLockDefault = 10418;  // kdmLock000InfoBitDefault .. 10425 Resolution
constexpr WORD kKeyLockColor = 10426;    // kdmLock001InfoBitColor .. 10433

BOOL Bit(DriverContext* ctx, WORD id) { return OptGetRaw(ctx, id, nullptr) != 0 ? TRUE : FALSE; }

}  // namespace

BOOL OptAnyLockBitSet(DriverContext* ctx) {
  for (WORD id = kKeyLockDefault; id <= 10433; ++id) {
    if (Bit(ctx, id)) return TRUE;
  }
  return FALSE;
}

DWORD OptGetLockInfo(DriverContext* ctx) { return static_cast<DWORD>(OptGetRaw(ctx, kKeyLockInfo, nullptr)); }

BOOL OptIsDefaultLocked(DriverContext* ctx) { return Bit(ctx, 10418); }
BOOL OptIsTrayLocked(DriverContext* ctx) { return Bit(ctx, 10419); }
BOOL OptIsMediaLocked(DriverContext* ctx) { return Bit(ctx, 10420); }
BOOL OptIsNupLocked(DriverContext* ctx) { return Bit(ctx, 10421); }
BOOL OptIsNupAllLocked(DriverContext* ctx) { return Bit(ctx, 10422); }
BOOL OptIsDuplexLocked(DriverContext* ctx) { return Bit(ctx, 10423); }
BOOL OptIsPrintTypeLocked(DriverContext* ctx) { return Bit(ctx, 10424); }
BOOL OptIsResolutionLocked(DriverContext* ctx) { return Bit(ctx, 10425); }
BOOL OptIsColorLocked(DriverContext* ctx) { return Bit(ctx, kKeyLockColor); }

BOOL OptIsItemLockedBy(DriverContext* ctx, bool lockFlag, int lockJudge, WORD lockKey) {
  if (!lockFlag) return FALSE;
  if (lockJudge >= 0) return lockJudge != 0 ? TRUE : FALSE;
  return lockKey != 0 && Bit(ctx, lockKey) ? TRUE : FALSE;
}
