// The image descriptor of the filters: ten words that describe the lines held
// in a movable global block. Line images hold darkness (0 white, 255 full
// colourant; a set bit is a dark pixel).
#pragma once

#include "platform/win32.h"

enum : DWORD {
  kScnStripMiddle = 0,
  kScnStripFirst = 1,
  kScnStripLast = 2,
  kScnStripWhole = 3,
};

enum : DWORD {
  kScnImageBitGray = 0,  // 1-bit gray, threshold output
  kScnImageBitGrayHalftone = 1,
  kScnImageGray = 2,       // one byte per pixel
  kScnImageBitColour = 3,  // three 1-bit planes, threshold output
  kScnImageBitColourHalftone = 4,
  kScnImageColour = 7,  // three 8-bit planes: red, green, blue
};

struct ScnImageInfo {
  DWORD flags;        // strip flags: bit 0 first strip, bit 1 last strip
  DWORD first_line;   // number of the strip's first line within the image
  DWORD type;         // kScnImage...
  LONG x_resolution;  // dots per inch
  LONG y_resolution;
  DWORD width;  // pixels
  DWORD lines;
  DWORD bytes_per_line;
  DWORD size;     // bytes of line data in the block
  HGLOBAL block;  // movable global block, top line first
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(ScnImageInfo) == 40, "ten 32-bit words");
#endif

// Planes of a line of this type: 3 for the colour types, 1 for the others.
DWORD ScnImagePlanes(DWORD type);
// The bytes a line of `width` pixels of this type needs; 0 for a type the
// filters do not know (a result beyond 32 bits also gives 0).
DWORD ScnImageLineBytes(DWORD type, DWORD width);
// Whether the descriptor's line geometry fits the block it names: a line holds
// `width` pixels of a known type, lines x bytes per line lie within the size,
// and the size within the block. Nothing is read before this holds.
bool ScnImageFitsBlock(const ScnImageInfo& image);
