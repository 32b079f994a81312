#include "common/sys/memory.h"

void* SysAllocZero(SIZE_T bytes) { return GlobalAlloc(GPTR, bytes); }

void SysFree(void* block) {
  if (block) GlobalFree(block);
}

void SysWipe(void* block, SIZE_T bytes) {
  volatile BYTE* p = static_cast<volatile BYTE*>(block);
  for (SIZE_T i = 0; p && i < bytes; ++i) p[i] = 0;
}

void SysFreeWiped(void* block) {
  if (!block) return;
  SysWipe(block, GlobalSize(block));
  GlobalFree(block);
}
