// Clears memory that held a secret; the compiler may not drop the stores.
#pragma once

#include <cstddef>

inline void ScnWipe(void* data, size_t bytes) {
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  for (size_t i = 0; i < bytes; ++i) p[i] = 0;
}
