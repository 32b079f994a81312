// Unit conversion of the scanner library.
#pragma once

#include "platform/win32.h"

// A length in millimetres to dots at `resolution` dots per inch:
// value x resolution x 10 / 254, truncated; computed in 64 bits and cut to 32.
DWORD ScnMmToDots(DWORD value, DWORD resolution);
