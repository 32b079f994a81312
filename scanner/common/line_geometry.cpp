// Line sizes, computed in 64 bits so that no caller's width wraps into a
// small line; a result beyond 32 bits is refused like an unknown format.
#include "scanner/common/line_geometry.h"

#include <cstdint>

namespace {

// Zero stands for failure, so an oversized result is not cut to its low 32 bits.
DWORD Fit(uint64_t bytes) { return bytes > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(bytes); }

bool AlignmentOk(DWORD alignment) { return alignment != 0 && alignment % 8 == 0; }

}  // namespace

DWORD ScnBytesPerLine(DWORD pixels, DWORD bits, DWORD alignment, BOOL round_down) {
  if (!AlignmentOk(alignment) || bits < 1 || bits > 24) return 0;
  const uint64_t unit = alignment / 8;
  // Adding alignment - 1 before the division rounds up; adding nothing truncates.
  const uint64_t slack = round_down ? 0 : alignment - 1;
  switch (bits) {
    case 1:
      // 100 pixels at 32-bit alignment: 131 / 32 = 4 units, 16 bytes; rounded down, 3 units, 12
      // bytes.
      return Fit(unit * ((uint64_t{pixels} + slack) / alignment));
    case 3:
      // Each plane is aligned on its own, so the same 100 pixels take 3 x 16 = 48 bytes.
      return Fit(3 * unit * ((uint64_t{pixels} + slack) / alignment));
    case 8:
    case 24:
      return Fit(unit * ((uint64_t{pixels} * bits + slack) / alignment));
    default:
      return 0;
  }
}

DWORD ScnBytesPerLineEx(DWORD pixels, DWORD bits, DWORD alignment, BOOL round_down) {
  if (bits != 4) return ScnBytesPerLine(pixels, bits, alignment, round_down);
  if (!AlignmentOk(alignment)) return 0;
  const uint64_t unit = alignment / 8;
  // An odd last pixel takes a whole byte even when rounding down. Five pixels need 3 bytes; at
  // 32-bit alignment that becomes 4 rounded up and 0 rounded down.
  const uint64_t half = (uint64_t{pixels} + 1) / 2;
  const uint64_t bytes = round_down ? half : half + (alignment - 1) / 8;
  return Fit(bytes / unit * unit);
}

namespace {

// A refused line arrives as 0 bytes and so gives 0 pixels.
DWORD PixelsOf(DWORD bytes, DWORD bits) { return bits < 1 ? 0 : Fit(uint64_t{bytes} * 8 / bits); }

}  // namespace

DWORD ScnPixelsPerLine(DWORD pixels, DWORD bits, DWORD alignment, BOOL round_down) {
  return bits < 1 ? 0 : PixelsOf(ScnBytesPerLine(pixels, bits, alignment, round_down), bits);
}

DWORD ScnPixelsPerLineEx(DWORD pixels, DWORD bits, DWORD alignment, BOOL round_down) {
  return bits < 1 ? 0 : PixelsOf(ScnBytesPerLineEx(pixels, bits, alignment, round_down), bits);
}

DWORD ScnImageBytes(DWORD pixels, DWORD lines, DWORD bits, DWORD alignment, BOOL round_down) {
  return Fit(uint64_t{ScnBytesPerLine(pixels, bits, alignment, round_down)} * lines);
}
