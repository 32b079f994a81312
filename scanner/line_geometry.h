// Sizes of image lines in the pixel formats of the scanner library: 1 bit,
// three 1-bit planes (3), 4 bits (extended form only), 8 and 24 bits per pixel.
#pragma once

#include "platform/win32.h"

// Bytes of a line of `pixels` pixels aligned to `alignment` bits (a positive
// multiple of 8), rounded up to whole alignment units unless `round_down`.
// 0 for a format it does not know, a bad alignment or a size beyond 32 bits.
DWORD ScnBytesPerLine(DWORD pixels, DWORD bits_per_pixel, DWORD alignment, BOOL round_down);
// The same with the 4-bit format (two pixels per byte).
DWORD ScnBytesPerLineEx(DWORD pixels, DWORD bits_per_pixel, DWORD alignment, BOOL round_down);
