/*
 * Finds a usable block size by allocating, locking and at once freeing trial blocks; nothing stays
 * reserved for the caller.
 */
#include "scanner/common/memory_probe.h"

#include "scanner/common/global_block.h"

namespace {

constexpr DWORD kStep = 2097152;  // 2 MiB

bool CanAllocate(DWORD size) {
  ScnLockedBlock b = ScnAllocLocked(size);
  if (!b.handle) return false;
  ScnFreeHandle(&b.handle);
  return true;
}

}  // namespace

DWORD ScnProbeMemory(DWORD size) {
  if (CanAllocate(size)) return size;
  // Stopping below n keeps the trials at 2 MiB or more: after 5 MiB fails, only 3 MiB is tried.
  const DWORD n = size >> 21;
  if (n <= 1) return 0;
  for (DWORD k = 1; k < n; ++k)
    if (CanAllocate(size - k * kStep)) return size - k * kStep;
  return 0;
}
