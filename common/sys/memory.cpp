#include "common/sys/memory.h"

#include <cstring>

void* SysAllocZero(SIZE_T bytes) { return GlobalAlloc(GPTR, bytes); }

void SysFree(void* block) {
  if (block) GlobalFree(block);
}

void SysWipe(void* block, SIZE_T bytes) {
  if (!block) return;
#if defined(__GNUC__)
  // A plain fill the compiler may not drop: the empty statement after it
  // claims to read the block.
  std::memset(block, 0, bytes);
  __asm__ __volatile__("" : : "r"(block) : "memory");
#else
  volatile BYTE* p = static_cast<volatile BYTE*>(block);
  for (SIZE_T i = 0; i < bytes; ++i) p[i] = 0;
#endif
}

void SysFreeWiped(void* block) {
  if (!block) return;
  SysWipe(block, GlobalSize(block));
  GlobalFree(block);
}
