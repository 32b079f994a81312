#include "common/context/driver_context.h"
#include "common/description/desc_parse.h"
#include "common/description/description_cache.h"
#include "common/sys/locks.h"
#include "common/tables/driver_constants.h"

const CompiledDescription* DescLoad(DriverContext* ctx) {
  if (!ctx) return nullptr;
  WCHAR* dataFile = DescGetDataFileName(ctx->printer2);
  if (!dataFile) {
    // The mutex is still waited for, as a load would.
    if (!SysLockGlobalMutex(ctx)) return nullptr;
    SysUnlockGlobalMutex(ctx);
    return nullptr;
  }
  // A block this process already holds for the data file as it is now needs
  // no file of the other processes: builds that find it run side by side.
  const CompiledDescription* description = SysGlobalMutexUsable(ctx) ? DescCacheFind(dataFile) : nullptr;
  if (!description) {
    if (!SysLockGlobalMutex(ctx)) {
      GlobalFree(dataFile);
      return nullptr;
    }
    description = DescLoadFile(dataFile, TblGetConstantText(ctx, kDcDriverVersionText));
    SysUnlockGlobalMutex(ctx);
  }
  GlobalFree(dataFile);
  return description;
}
