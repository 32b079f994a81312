/*
 * Pure functions that turn an image type and a width in pixels into the composition code, bit
 * depth and line width used with the device.
 */
#include "scanner/records/scan_param.h"

DWORD ScnImageComposition(DWORD type) {
  switch (type) {
    case kScnTypeBiLevel:
    case kScnTypeHalftone:
    case kScnTypeGray:
    case kScnTypeColourBits:
    case kScnTypeColourHalftone:
      return type;
    default:
      return 5;
  }
}

DWORD ScnDeviceBits(DWORD type) {
  switch (type) {
    case kScnTypeBiLevel:
    case kScnTypeHalftone:
      return 1;
    case kScnTypeGray:
      return 8;
    case kScnTypeColourBits:
    case kScnTypeColourHalftone:
      return 3;
    default:
      return 24;
  }
}

DWORD ScnRoundWidth(DWORD width, DWORD type) {
  const DWORD unit = type == kScnTypeGray || type == kScnTypeColour ? 4 : 32;
  // Computed in 64 bits so the addition cannot wrap; a result past 32 bits becomes 0. A width of
  // 1001 gives 1004 or 1024.
  const unsigned long long w = (static_cast<unsigned long long>(width) + unit - 1) / unit * unit;
  return w > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(w);
}
