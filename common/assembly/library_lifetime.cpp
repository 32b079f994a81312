#include "common/assembly/library_lifetime.h"

#include "common/assembly/context_cache.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/sys/locks.h"

namespace {

// At detach the loader's lock is held: a context destroyed then forgets the
// handles of its resource libraries instead of freeing them, so that nothing
// calls into another module from the detach (the loader or the process end
// takes the libraries).
void ForgetUiRes(DriverContext* ctx) {
  ctx->uiRes = nullptr;
  ctx->uiResNeutral = nullptr;
}

}  // namespace

void CtxProcessAttach() {
  CtxCacheInit();
  SysInitLocks();
}

void CtxProcessDetach() {
  ContextSeams& seams = CtxSeams();
  if (auto freeAll = seams.description.freeAll) freeAll();
  const auto uiResFree = seams.sheets.uiResFree;
  seams.sheets.uiResFree = ForgetUiRes;
  CtxCacheExpire(TRUE);
  seams.sheets.uiResFree = uiResFree;
  SysDeleteLocks();
}
