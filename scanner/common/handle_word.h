// A movable global block's handle in the 32-bit word of a record shared with
// the scanner's outside modules. The handle is the heap's table entry, which
// fits the word; a handle that would not fit is never cut: it gives the word
// 0 and the caller treats the block as unavailable.
#pragma once

#include <cstdint>

#include "platform/win32.h"

inline DWORD ScnHandleWord(HGLOBAL handle) {
  const auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
  return (v >> 32) == 0 ? static_cast<DWORD>(v) : 0;
}

inline HGLOBAL ScnWordHandle(DWORD word) { return reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(word)); }
