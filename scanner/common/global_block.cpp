#include "scanner/common/global_block.h"

namespace {

ScnLockedBlock AllocLocked(unsigned long long bytes, UINT flags) {
  ScnLockedBlock b;
  if (bytes == 0 || bytes > 0xFFFFFFFFull) return b;
  HGLOBAL h = GlobalAlloc(flags, static_cast<SIZE_T>(bytes));
  if (!h) return b;
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  if (!p) {
    GlobalFree(h);
    return b;
  }
  b.handle = h;
  b.data = p;
  return b;
}

}  // namespace

ScnLockedBlock ScnAllocLocked(unsigned long long bytes) { return AllocLocked(bytes, GHND); }

ScnLockedBlock ScnAllocUnfilled(unsigned long long bytes) { return AllocLocked(bytes, GMEM_MOVEABLE); }

BOOL ScnFreeHandle(HGLOBAL* handle) {
  if (!handle || !*handle) return TRUE;
  // GlobalUnlock answers non-zero while locks remain; a lock count never
  // exceeds 255 on Windows, so the loop is bounded.
  for (int i = 0; i < 256 && GlobalUnlock(*handle); ++i) {
  }
  // A handle the heap does not know counts as freed.
  const bool freed = GlobalFree(*handle) == nullptr || GetLastError() == ERROR_INVALID_HANDLE;
  *handle = nullptr;
  return freed ? TRUE : FALSE;
}
