// Zero-filled global-heap blocks: everything a context owns is one of these.
#pragma once

#include "platform/win32.h"

// A zero-filled block of the given size, or null.
void* SysAllocZero(SIZE_T bytes);
// Frees a block from SysAllocZero or from a spooler wrapper; null is ignored.
void SysFree(void* block);
// Overwrites a block that held a secret; not optimised away.
void SysWipe(void* block, SIZE_T bytes);
// Frees a block from SysAllocZero after wiping all of it: every block that may
// hold a secret (a copy of the settings, a device mode, an answer of the
// job-control library) goes this way. Null is ignored.
void SysFreeWiped(void* block);
