// Line sizes of the pixel formats.
#include <gtest/gtest.h>

#include "scanner/line_geometry.h"

namespace {

struct Case {
  DWORD pixels, bits, alignment;
  // TRUE rounds the line's bits down to the alignment instead of up: 100 one-bit pixels at 32 give
  // 96 bits, 12 bytes, not 128 bits, 16.
  BOOL down;
  DWORD bytes;
};

TEST(LineGeometry, BytesPerLineOfEveryFormat) {
  // Three bits count as three one-bit lines, each rounded alone: 3 x 16 = 48, where 300 bits
  // rounded once would give 40. Zero bytes means the input was refused.
  const Case cases[] = {
      {100, 1, 32, FALSE, 16}, {100, 1, 32, TRUE, 12}, {100, 3, 32, FALSE, 48}, {100, 24, 32, FALSE, 300},
      {101, 24, 32, FALSE, 304}, {100, 8, 12, FALSE, 0}, {100, 2, 8, FALSE, 0},  {100, 8, 0, FALSE, 0},
      {100, 8, 32, TRUE, 100}, {7, 8, 32, FALSE, 8},    {100, 25, 32, FALSE, 0},
      {0xFFFFFFFF, 24, 8, FALSE, 0},  // beyond 32 bits
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScnBytesPerLine(c.pixels, c.bits, c.alignment, c.down), c.bytes)
        << c.pixels << " pixels, " << c.bits << " bits, alignment " << c.alignment;
}

TEST(LineGeometry, ExtendedFormAddsFourBits) {
  // 404 bits round up to 416, 52 bytes, or down to 384, 48 bytes.
  EXPECT_EQ(ScnBytesPerLineEx(101, 4, 32, FALSE), 52u);
  EXPECT_EQ(ScnBytesPerLineEx(101, 4, 32, TRUE), 48u);
  EXPECT_EQ(ScnBytesPerLineEx(3, 4, 8, FALSE), 2u);
  EXPECT_EQ(ScnBytesPerLineEx(101, 4, 12, FALSE), 0u);
  EXPECT_EQ(ScnBytesPerLineEx(100, 24, 32, FALSE), 300u) << "other formats as the plain form";
}

}  // namespace
