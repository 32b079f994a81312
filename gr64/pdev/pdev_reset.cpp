// A job carried from one PDEV to the next when the application changes its
// device mode between pages.
#include <cstring>

#include "gr64/doc/job_reapply.h"
#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"
#include "gr64/text/glyph_cache.h"

BOOL APIENTRY DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  auto* from = reinterpret_cast<PdevRecord*>(dhpdevOld);
  auto* to = reinterpret_cast<PdevRecord*>(dhpdevNew);
  if (!PdevIsValid(from) || !PdevIsValid(to)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!(from->state & kPdevDocStarted)) return TRUE;
  to->pageCount = from->pageCount;
  from->state |= kPdevCarriedOver;
  to->state |= kPdevCarriedOver | kPdevDocStarted;
  to->jobId = from->jobId;
  if (!DlFlush(&from->out)) return FALSE;

  // The output moves to the new PDEV; the old one keeps nothing of it, so
  // that disabling it cannot end, close or unload what the new one uses.
  to->out.module = from->out.module;
  to->out.handle = from->out.handle;
  to->out.hook = from->out.hook;
  to->filtersPresent = from->filtersPresent;
  to->filterOps = from->filterOps;
  to->filterGetInterface = from->filterGetInterface;
  to->filterDispose = from->filterDispose;
  to->colorTransform = from->colorTransform;
  to->colorProfile = from->colorProfile;
  from->out.module = nullptr;
  from->out.handle = 0;
  from->out.hook = nullptr;
  from->filterOps = nullptr;
  from->filterGetInterface = nullptr;
  from->filterDispose = nullptr;
  from->colorTransform = nullptr;
  from->colorProfile = nullptr;

  if (from->jobName && from->jobNameLength > 0) {
    auto* name = static_cast<char*>(PoolAlloc(to->pool, static_cast<SIZE_T>(from->jobNameLength) + 1));
    if (name) {
      std::memcpy(name, from->jobName, static_cast<size_t>(from->jobNameLength));
      name[from->jobNameLength] = 0;
      to->jobName = name;
      to->jobNameLength = from->jobNameLength;
    }
  }
  // The job's strings go with the job, whatever mode the new PDEV draws in:
  // its context never sees the start of the document that read them.
  JobCmdCopyJobStrings(to->ctx, from->ctx);
  GlyphCacheReset(from);
  to->glyphGeneration = from->glyphGeneration;
  to->downloadFontCounter = from->downloadFontCounter;
  to->takeOver = from->takeOver;
  if (to->takeOver && from->devmodeCopy && to->devmodeCopy && from->devmodeCopySize == to->devmodeCopySize &&
      JobCmdMergeDevmodes(to->ctx, from->devmodeCopy, to->devmodeCopy, to->devmodeCopySize)) {
    to->passThrough = from->passThrough;
    to->printMethod = from->printMethod;
  }
  return TRUE;
}
