// How much memory a job may use.
#pragma once

#include "platform/win32.h"

// `size` when a block of that size can be allocated and locked, else the
// first of size - k x 2 MiB (k = 1 ...) that can; 0 when none can, and at
// once when the size is below 4 MiB.
DWORD ScnProbeMemory(DWORD size);
