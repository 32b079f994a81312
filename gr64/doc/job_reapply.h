// The job's settings taken again at the start of every document: the job's
// device mode merged into the context once more.
#pragma once

#include "platform/win32.h"

struct PdevRecord;

// Merges the PDEV's copy of the job's device mode (or the context's own
// settings without one) with the merge flags; the result is not looked at.
void JobCmdReapplyJob(PdevRecord* pdev, DWORD mergeFlags);
