#include "common/sys/memory.h"

void* SysAllocZero(SIZE_T bytes) { return GlobalAlloc(GPTR, bytes); }

void SysFree(void* block) {
  if (block) GlobalFree(block);
}
