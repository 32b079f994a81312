#include "common/assembly/library_lifetime.h"

#include "common/assembly/context_cache.h"
#include "common/context/context_seams.h"
#include "common/sys/locks.h"

void CtxProcessAttach() {
  CtxCacheInit();
  SysInitLocks();
}

void CtxProcessDetach() {
  if (auto freeAll = CtxSeams().description.freeAll) freeAll();
  CtxCacheExpire(TRUE);
  SysDeleteLocks();
}
