#include "common/context/driver_context.h"
#include "common/description/desc_parse.h"
#include "common/description/description_cache.h"
#include "common/sys/locks.h"
#include "common/tables/driver_constants.h"

const CompiledDescription* DescLoad(DriverContext* ctx) {
  if (!ctx) return nullptr;
  if (!SysLockGlobalMutex(ctx)) return nullptr;
  const CompiledDescription* description = nullptr;
  if (WCHAR* dataFile = DescGetDataFileName(ctx->printer2)) {
    description = DescLoadFile(dataFile, TblGetConstantText(ctx, kDcDriverVersionText));
    GlobalFree(dataFile);
  }
  SysUnlockGlobalMutex(ctx);
  return description;
}
