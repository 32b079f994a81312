// Averaging and MTF sharpening: the 5 x 5 computations on small images and
// the strip protocol that carries context lines from strip to strip.
#include <random>

#include "scanner/filters/filter_objects.h"
#include "scanner/filters/filter_status.h"
#include "tests/scanner/filters/filter_images.h"

namespace {

using scntest::Bytes;
using scntest::FilterTest;
using scntest::Image;
using scntest::Take;

using NeighbourTest = FilterTest;

DWORD Average(ScnImageInfo* img, DWORD kernel) {
  SipAverageParam p{kernel};
  return sipAverage(img, &p);
}

DWORD Mtf(ScnImageInfo* img, DWORD a, DWORD b, LONG wa, LONG wb) {
  SipMtfParam p{a, b, wa, wb};
  return sipMTF(img, &p);
}

TEST_F(NeighbourTest, AveragingKernelsOnSmallImages) {
  const Bytes three = {10, 20, 30, 40, 50, 60, 71, 80, 90};
  struct Case {
    DWORD kernel, width, lines;
    Bytes in, out;
  };
  const Case cases[] = {
      {0, 3, 3, three, three},
      // The line above and this line; the top line uses itself twice.
      {5, 3, 3, three, {10, 20, 30, 25, 35, 45, 55, 65, 75}},
      // One line stands for all five rows: columns 4 8 4 over 16.
      {1, 4, 1, {0, 160, 0, 0}, {40, 80, 40, 0}},
      {7, 3, 2, Bytes(6, 100), Bytes(6, 100)},
      // Negative weights are limited to 0: -1 5 12 5 -1 over 20 on a lone dark line.
      {7, 1, 5, {0, 0, 0, 0, 255}, {0, 0, 0, 51, 204}},
  };
  for (const Case& c : cases) {
    ScnImageInfo img = Image(kScnImageGray, c.width, c.lines, c.in);
    ASSERT_EQ(Average(&img, c.kernel), 0u) << "kernel " << c.kernel;
    EXPECT_EQ(img.flags, kScnStripWhole);
    EXPECT_EQ(img.lines, c.lines);
    EXPECT_EQ(Take(img), c.out) << "kernel " << c.kernel;
    EXPECT_TRUE(ScnAverageObject().Idle());
  }
}

TEST_F(NeighbourTest, MtfCombinesTwoKernels) {
  // First kernel 1 (row 0: -1 0 2 0 -1) with weight 1: (-p[x-2] + 34 p[x] - p[x+2]) / 32.
  ScnImageInfo img = Image(kScnImageGray, 5, 1, {100, 100, 164, 100, 100});
  ASSERT_EQ(Mtf(&img, 1, 0, 1, 0), 0u);
  EXPECT_EQ(Take(img), (Bytes{98, 100, 168, 100, 98}));
  // Second kernel 1 (column 0 -1 2 -1 0) with weight 2 on a dark middle line of three.
  img = Image(kScnImageGray, 1, 3, {0, 200, 0});
  ASSERT_EQ(Mtf(&img, 0, 1, 0, 2), 0u);
  // Line 1: 36 * 200 / 32 = 225; lines 0 and 2: -2 * 200 / 32, limited to 0.
  EXPECT_EQ(Take(img), (Bytes{0, 225, 0}));
  // Kernels 0 and 0 pass the image through, whatever the weights.
  const Bytes colour = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  img = Image(kScnImageColour, 2, 2, colour);
  ASSERT_EQ(Mtf(&img, 0, 0, 1000, -77), 0u);
  EXPECT_EQ(Take(img), colour);
}

// Feeds an image to a neighbourhood filter in strips of the given sizes (a last
// strip with the rest, then empty last strips until the last output) and
// returns the output lines in order.
Bytes RunStrips(DWORD type, DWORD width, const Bytes& image, const std::vector<DWORD>& sizes,
                DWORD (*run)(ScnImageInfo*)) {
  const DWORD bpl = ScnImageLineBytes(type, width);
  const DWORD lines = static_cast<DWORD>(image.size() / bpl);
  Bytes out;
  DWORD at = 0, expect_first = 0;
  for (size_t i = 0; i <= sizes.size() + 2; ++i) {
    const bool last = i >= sizes.size();
    const DWORD n = last ? lines - at : sizes[i];
    const DWORD flags = (i == 0 ? DWORD{kScnStripFirst} : 0u) | (last ? DWORD{kScnStripLast} : 0u);
    ScnImageInfo img =
        Image(type, width, n, Bytes(image.begin() + at * bpl, image.begin() + (at + n) * bpl), flags, at);
    at += n;
    const DWORD rc = run(&img);
    if (rc == kSipNeedMoreLines) {
      EXPECT_TRUE(scntest::IsZero(img));
      continue;
    }
    EXPECT_EQ(rc, 0u) << "strip " << i;
    if (rc) break;
    EXPECT_EQ(img.first_line, expect_first) << "outputs follow one another";
    EXPECT_EQ(img.flags & kScnStripFirst, expect_first == 0 ? kScnStripFirst : 0u);
    expect_first += img.lines;
    const bool done = img.flags & kScnStripLast;
    Bytes part = Take(img);
    out.insert(out.end(), part.begin(), part.end());
    if (done) break;
  }
  return out;
}

DWORD AverageKernel3(ScnImageInfo* img) { return Average(img, 3); }
DWORD MtfSharp(ScnImageInfo* img) { return Mtf(img, 9, 7, 3, -2); }

TEST_F(NeighbourTest, StripsGiveTheWholeImagesResult) {
  std::mt19937 rng(7);
  struct Case {
    DWORD type, width, lines;
    std::vector<DWORD> sizes;
  };
  const Case cases[] = {
      {kScnImageGray, 6, 13, {3, 4, 1, 2}},
      {kScnImageGray, 1, 9, {2, 1, 1, 1}},  // a first strip too short, then single lines
      {kScnImageColour, 5, 12, {5, 5}},
      {kScnImageGray, 7, 10, {10}},  // everything in the first strip, then empty last strips
  };
  for (auto run : {AverageKernel3, MtfSharp}) {
    for (const Case& c : cases) {
      Bytes image(ScnImageLineBytes(c.type, c.width) * c.lines);
      for (BYTE& b : image) b = static_cast<BYTE>(rng());
      ScnImageInfo whole = Image(c.type, c.width, c.lines, image);
      ASSERT_EQ(run(&whole), 0u);
      const Bytes expect = Take(whole);
      EXPECT_EQ(RunStrips(c.type, c.width, image, c.sizes, run), expect)
          << c.lines << " lines of width " << c.width;
      EXPECT_TRUE(ScnAverageObject().Idle());
      EXPECT_TRUE(ScnMtfObject().Idle());
    }
  }
}

TEST_F(NeighbourTest, TwoLinesAreHeldBackUntilAnEmptyLastStrip) {
  const Bytes ten(10 * 4, 9);
  ScnImageInfo img = Image(kScnImageGray, 4, 10, ten, kScnStripFirst, 0);
  ASSERT_EQ(Average(&img, 0), 0u);
  EXPECT_EQ(img.lines, 8u);
  EXPECT_EQ(img.first_line, 0u);
  EXPECT_EQ(img.flags, kScnStripFirst);
  Take(img);
  const ScnImageInfo& keep = ScnAverageObject().KeepRecord();
  EXPECT_EQ(keep.lines, 4u);
  EXPECT_EQ(keep.first_line, 6u);

  img = Image(kScnImageGray, 4, 10, ten, kScnStripLast, 10);
  ASSERT_EQ(Average(&img, 0), 0u);
  EXPECT_EQ(img.lines, 10u);
  EXPECT_EQ(img.first_line, 8u);
  EXPECT_EQ(img.flags, kScnStripMiddle) << "not yet the last";
  Take(img);

  img = ScnImageInfo{kScnStripLast, 20, kScnImageGray, 300, 300, 4, 0, 4, 0, nullptr};
  ASSERT_EQ(Average(&img, 0), 0u);
  EXPECT_EQ(img.lines, 2u);
  EXPECT_EQ(img.first_line, 18u);
  EXPECT_EQ(img.flags, kScnStripLast);
  EXPECT_EQ(Take(img), Bytes(8, 9));
  EXPECT_TRUE(ScnAverageObject().Idle());
}

TEST_F(NeighbourTest, AShortFirstStripWaitsForMoreLines) {
  ScnImageInfo img = Image(kScnImageGray, 2, 2, {1, 2, 3, 4}, kScnStripFirst, 0);
  EXPECT_EQ(Mtf(&img, 0, 0, 0, 0), kSipNeedMoreLines);
  EXPECT_TRUE(scntest::IsZero(img));
  EXPECT_EQ(ScnMtfObject().KeepRecord().lines, 2u) << "it holds on to the lines";
  img = Image(kScnImageGray, 2, 1, {5, 6}, kScnStripMiddle, 2);
  ASSERT_EQ(Mtf(&img, 0, 0, 0, 0), 0u);
  EXPECT_EQ(img.lines, 1u);
  EXPECT_EQ(img.first_line, 0u);
  EXPECT_EQ(img.flags, kScnStripFirst);
  EXPECT_EQ(Take(img), (Bytes{1, 2}));
}

TEST_F(NeighbourTest, StripsThatDoNotBelongTogetherAreRefused) {
  // A middle strip with no first strip before it.
  ScnImageInfo img = Image(kScnImageGray, 2, 3, Bytes(6, 1), kScnStripMiddle, 0);
  HGLOBAL in = img.block;
  EXPECT_EQ(Average(&img, 0), kSipStripMismatch);
  EXPECT_TRUE(scntest::IsZero(img));
  EXPECT_TRUE(scntest::Freed(in));
  img = ScnImageInfo{kScnStripMiddle, 0, kScnImageGray, 300, 300, 2, 0, 2, 0, nullptr};
  EXPECT_EQ(Average(&img, 0), kSipBadParameter);

  // A second strip of another width ends the image.
  img = Image(kScnImageGray, 2, 3, Bytes(6, 1), kScnStripFirst, 0);
  ASSERT_EQ(Average(&img, 0), 0u);
  Take(img);
  img = Image(kScnImageGray, 3, 3, Bytes(9, 1), kScnStripMiddle, 3);
  in = img.block;
  EXPECT_EQ(Average(&img, 0), kSipStripMismatch);
  EXPECT_TRUE(scntest::IsZero(img));
  EXPECT_TRUE(scntest::Freed(in));
  EXPECT_TRUE(ScnAverageObject().Idle());
}

TEST_F(NeighbourTest, ANewFirstStripDropsAnAbandonedImage) {
  ScnImageInfo img = Image(kScnImageGray, 2, 6, Bytes(12, 1), kScnStripFirst, 0);
  ASSERT_EQ(Average(&img, 0), 0u);
  Take(img);
  img = Image(kScnImageGray, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, kScnStripFirst | kScnStripLast, 0);
  ASSERT_EQ(Average(&img, 0), 0u);
  EXPECT_EQ(Take(img), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(ScnAverageObject().Idle());
}

}  // namespace
