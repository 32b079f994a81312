// Gray conversion and gamma correction on small hand-computed images.
#include "tests/scanner/filters/filter_images.h"

namespace {

using scntest::Bytes;
using scntest::FilterTest;
using scntest::Image;
using scntest::Take;

using GrayTest = FilterTest;

// The planes of a line lie one after another, so with two pixels the bytes are two reds, two
// greens and two blues. The quotient drops its fraction: weights 30, 59, 11 on 100, 50, 0 give
// 5950 / 100 = 59.
TEST_F(GrayTest, WeightedMeanOfThePlanes) {
  struct Case {
    LONG w[3];
    Bytes planes;  // red, green, blue of two pixels
    Bytes gray;
  };
  const Case cases[] = {
      {{1, 1, 1}, {10, 0, 20, 0, 31, 0}, {20, 0}},
      {{30, 59, 11}, {100, 255, 50, 255, 0, 255}, {59, 255}},
      {{0, 0, 5}, {1, 2, 3, 4, 200, 9}, {200, 9}},
      // Negative weights: the mean is limited to 0-255 instead of wrapping.
      {{2, -1, 0}, {200, 0, 0, 255, 9, 9}, {255, 0}},
  };
  for (const Case& c : cases) {
    ScnImageInfo img = Image(kScnImageColour, 2, 1, c.planes);
    // The handle is kept before the call because the filter rewrites the record it is given.
    HGLOBAL in = img.block;
    SipGrayParam p{{c.w[0], c.w[1], c.w[2]}};
    ASSERT_EQ(sipConvGrayScale(&img, &p), 0u);
    EXPECT_EQ(img.block, in) << "the gray lines are written over the colour lines in the block taken over";
    EXPECT_EQ(img.type, kScnImageGray);
    EXPECT_EQ(img.flags, kScnStripWhole);
    EXPECT_EQ(img.width, 2u);
    EXPECT_EQ(img.lines, 1u);
    EXPECT_EQ(img.bytes_per_line, 2u);
    EXPECT_EQ(img.x_resolution, 300);
    EXPECT_EQ(Take(img), c.gray) << c.w[0] << "," << c.w[1] << "," << c.w[2];
  }
}

// Each line of one pixel holds three bytes, so the means are 6 / 3 = 2 and 15 / 3 = 5. The second
// result also shows that the output lines close up to one byte each.
TEST_F(GrayTest, StripFlagsAndFirstLineFollowTheInput) {
  ScnImageInfo img = Image(kScnImageColour, 1, 2, {1, 2, 3, 4, 5, 6}, kScnStripMiddle, 40);
  SipGrayParam p{{1, 1, 1}};
  ASSERT_EQ(sipConvGrayScale(&img, &p), 0u);
  EXPECT_EQ(img.flags, kScnStripMiddle);
  EXPECT_EQ(img.first_line, 40u);
  EXPECT_EQ(Take(img), (Bytes{2, 5}));
}

using GammaTest = FilterTest;

// The curve is looked up with the inverted byte and its value inverted back: in set 0 the byte 127
// reads entry 128, which is 193, and becomes 255 - 193 = 62.
TEST_F(GammaTest, CorrectsInPlaceAndReturnsTheSameBlock) {
  struct Case {
    DWORD set;
    LONG contrast, brightness;
    Bytes in, out;
  };
  // A contrast or brightness of 0 selects the default, not the lowest setting. Brightness 138
  // takes 10 off each byte and stops at 0, so 11 becomes 1 and 5 becomes 0; contrast 64 draws the
  // ends in to 32 and 223.
  const Case cases[] = {
      {3, 0, 0, {0, 1, 127, 200, 255}, {0, 1, 127, 200, 255}},       // identity, defaults
      {3, 128, 138, {0, 5, 10, 11, 255}, {0, 0, 0, 1, 245}},         // lighter by 10
      {0, 0, 0, {0, 127, 255, 239, 31}, {0, 62, 255, 255 - 23, 0}},  // the curve applied to brightness
      {3, 64, 0, {0, 128, 255}, {32, 127, 223}},                     // half contrast
  };
  for (const Case& c : cases) {
    ScnImageInfo img = Image(kScnImageGray, static_cast<DWORD>(c.in.size()), 1, c.in);
    HGLOBAL in = img.block;
    SipGammaParam p{c.set, c.contrast, c.brightness};
    ASSERT_EQ(sipConvGamma(&img, &p), 0u);
    EXPECT_EQ(img.block, in) << "the very block it was given";
    EXPECT_EQ(img.type, kScnImageGray);
    EXPECT_EQ(Take(img), c.out) << "set " << c.set << " contrast " << c.contrast << " brightness "
                                << c.brightness;
  }
}

// The expected bytes come from the reference points of set 1: 247 reads entry 8, which is 16; 127
// reads entry 128, which is 218; 223 reads entry 32, which is 117. The ends 255 and 0 stay where
// they are.
TEST_F(GammaTest, ColourPlanesUseTheirSetsCurves) {
  // Set 1 on three planes of two pixels: new = 255 - curve[255 - old].
  ScnImageInfo img = Image(kScnImageColour, 2, 1, {255, 247, 255, 0, 127, 223});
  SipGammaParam p{1, 0, 0};
  ASSERT_EQ(sipConvGamma(&img, &p), 0u);
  EXPECT_EQ(Take(img), (Bytes{255, 255 - 16, 255, 0, 255 - 218, 255 - 117}));
}

}  // namespace
