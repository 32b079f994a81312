/*
 * Works out the planes and bytes a line of each image type takes and holds a descriptor against
 * them: the width against the line size, the lines against the stated size, and that size against
 * the block.
 */
#include "scanner/filters/image_info.h"

#include <cstdint>

#include "scanner/common/line_geometry.h"

DWORD ScnImagePlanes(DWORD type) {
  return type == kScnImageColour || type == kScnImageBitColour || type == kScnImageBitColourHalftone ? 3 : 1;
}

// Lines of the filters' images are byte-aligned.
DWORD ScnImageLineBytes(DWORD type, DWORD width) {
  switch (type) {
    case kScnImageBitGray:
    case kScnImageBitGrayHalftone:
      return ScnBytesPerLine(width, 1, 8, FALSE);
    case kScnImageBitColour:
    case kScnImageBitColourHalftone:
      return ScnBytesPerLine(width, 3, 8, FALSE);
    case kScnImageGray:
      return ScnBytesPerLine(width, 8, 8, FALSE);
    case kScnImageColour:
      return ScnBytesPerLine(width, 24, 8, FALSE);
    default:
      return 0;
  }
}

bool ScnImageFitsBlock(const ScnImageInfo& image) {
  // Types 5, 6 and those above 7 skip the width test; only the sizes judge them.
  const bool known = image.type <= kScnImageBitColourHalftone || image.type == kScnImageColour;
  if (known) {
    const DWORD need = ScnImageLineBytes(image.type, image.width);
    if (need == 0 && image.width != 0) return false;  // a width too large for any line
    if (image.bytes_per_line < need) return false;
  }
  // Taken in 64 bits, since 65536 lines of 65536 bytes would wrap to 0 in 32 bits and pass.
  const uint64_t data = uint64_t{image.lines} * image.bytes_per_line;
  if (data > image.size) return false;
  if (image.size == 0) return true;
  return image.block && GlobalSize(image.block) >= image.size;
}
