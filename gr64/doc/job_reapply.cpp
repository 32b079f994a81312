#include "gr64/doc/job_reapply.h"

#include "common/devmode/devmode_merge.h"
#include "gr64/pdev/pdev_record.h"

void JobCmdReapplyJob(PdevRecord* pdev, DWORD mergeFlags) {
  if (pdev->devmodeCopy)
    DmMergeIncomingFrom(pdev->ctx, pdev->devmodeCopy, pdev->devmodeCopySize, mergeFlags);
  else
    DmMergeIncoming(pdev->ctx, nullptr, mergeFlags);
}
