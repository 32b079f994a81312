// Movable global blocks as the scanner library hands them around.
#pragma once

#include "platform/win32.h"

// A new movable, zero-filled block of `bytes` bytes (an empty block or a size
// beyond 32 bits is refused), locked at once; null handle and pointer when either step fails
// (a block that cannot be locked is freed again).
struct ScnLockedBlock {
  HGLOBAL handle = nullptr;
  BYTE* data = nullptr;
};
ScnLockedBlock ScnAllocLocked(unsigned long long bytes);
// The same for a block whose every byte the caller writes before anyone reads
// it: the block is not zero-filled first.
ScnLockedBlock ScnAllocUnfilled(unsigned long long bytes);

// Frees a block after removing all its locks and clears the handle; a missing
// handle counts as freed. FALSE when the block could not be unlocked or freed.
BOOL ScnFreeHandle(HGLOBAL* handle);
