/*
 * Creates the locks at attach; detach runs both cleanup calls first and deletes the locks last.
 */
#include "common/context/library_lifetime.h"

#include "common/context/context_cache.h"
#include "common/context/context_seams.h"
#include "common/sys/locks.h"

void CtxProcessAttach() { SysInitLocks(); }

void CtxProcessDetach() {
  if (auto freeAll = CtxSeams().description.freeAll) freeAll();
  CtxCacheExpire(TRUE);
  SysDeleteLocks();
}
