/*
 * Gives the plane count and line size of each image type by its own arithmetic, then uses the line
 * size to tell whether a descriptor's lines lie within its block.
 */
#include "scanner/image_info.h"

#include <cstdint>

DWORD ScnImagePlanes(DWORD type) {
  return type == kScnImageColour || type == kScnImageBitColour || type == kScnImageBitColourHalftone ? 3 : 1;
}

DWORD ScnImageLineBytes(DWORD type, DWORD width) {
  uint64_t bytes = 0;
  switch (type) {
    case kScnImageBitGray:
    case kScnImageBitGrayHalftone:
      bytes = (uint64_t{width} + 7) / 8;
      break;
    case kScnImageBitColour:
    case kScnImageBitColourHalftone:
      // Each bit plane rounds up to whole bytes by itself: 10 colour pixels take 3 x 2 = 6 bytes,
      // where 30 bits in a row would take 4.
      bytes = 3 * ((uint64_t{width} + 7) / 8);
      break;
    case kScnImageGray:
      bytes = width;
      break;
    case kScnImageColour:
      bytes = 3 * uint64_t{width};
      break;
    default:
      return 0;
  }
  return bytes > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(bytes);
}

bool ScnImageFitsBlock(const ScnImageInfo& image) {
  const bool known = image.type <= kScnImageBitColourHalftone || image.type == kScnImageColour;
  if (known) {
    const DWORD need = ScnImageLineBytes(image.type, image.width);
    if (need == 0 && image.width != 0) return false;  // a width too large for any line
    if (image.bytes_per_line < need) return false;
  }
  const uint64_t data = uint64_t{image.lines} * image.bytes_per_line;
  if (data > image.size) return false;
  // With a size of 0 the test above passes only when there is no line data, so no block is needed.
  if (image.size == 0) return true;
  return image.block && GlobalSize(image.block) >= image.size;
}
