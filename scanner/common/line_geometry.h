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

// Pixels that an aligned line of the given format holds: the line's bytes x 8
// / bits per pixel; 0 when bits per pixel is 0 or the format is unknown.
DWORD ScnPixelsPerLine(DWORD pixels, DWORD bits_per_pixel, DWORD alignment, BOOL round_down);
DWORD ScnPixelsPerLineEx(DWORD pixels, DWORD bits_per_pixel, DWORD alignment, BOOL round_down);
// Bytes of an image of `lines` such lines; 0 when the format is unknown or
// the size does not fit 32 bits.
DWORD ScnImageBytes(DWORD pixels, DWORD lines, DWORD bits_per_pixel, DWORD alignment, BOOL round_down);

// The line geometry as an object, for code that picks the plain or the
// extended form once and asks it repeatedly.
class ScnLineGeometry {
 public:
  virtual ~ScnLineGeometry() = default;
  virtual DWORD PixelsPerLine(DWORD pixels, DWORD bits, DWORD alignment, BOOL round_down) const {
    return ScnPixelsPerLine(pixels, bits, alignment, round_down);
  }
  virtual DWORD BytesPerLine(DWORD pixels, DWORD bits, DWORD alignment, BOOL round_down) const {
    return ScnBytesPerLine(pixels, bits, alignment, round_down);
  }
};

class ScnLineGeometryEx : public ScnLineGeometry {
 public:
  DWORD PixelsPerLine(DWORD pixels, DWORD bits, DWORD alignment, BOOL round_down) const override {
    return ScnPixelsPerLineEx(pixels, bits, alignment, round_down);
  }
  DWORD BytesPerLine(DWORD pixels, DWORD bits, DWORD alignment, BOOL round_down) const override {
    return ScnBytesPerLineEx(pixels, bits, alignment, round_down);
  }
};
