// Gray conversion and the 1-bit conversions write their output over the
// image in the block they took over: on images of several lines, odd widths
// (also past the 64 pixels converted at a time) and both plane counts the
// result equals a plain per-pixel computation of the same rules, comes back
// in the caller's own block cut to the output's size, and leaves no other
// block behind.
#include <algorithm>

#include "scanner/filters/filter_tables.h"
#include "tests/scanner/filters/filter_images.h"

namespace {

using scntest::Bytes;
using scntest::FilterTest;
using scntest::Image;

using InPlaceTest = FilterTest;

Bytes Noise(size_t n, unsigned seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(((i + seed) * 2654435761u) >> 13);
  return b;
}

void SetBit(Bytes& out, size_t line_start, DWORD p, DWORD width, DWORD x) {
  out[line_start + p * ((width + 7) / 8) + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
}

// Runs a filter on `img` and checks the output came back in its block.
Bytes RunInPlace(ScnImageInfo img, DWORD (*run)(ScnImageInfo*, const void*), const void* param,
                 DWORD out_line_bytes) {
  const HGLOBAL in = img.block;
  EXPECT_EQ(run(&img, param), 0u);
  EXPECT_EQ(img.block, in) << "the output is written over the image in its own block";
  EXPECT_EQ(img.bytes_per_line, out_line_bytes);
  EXPECT_EQ(img.size, out_line_bytes * img.lines);
  EXPECT_EQ(GlobalSize(img.block), img.size) << "the block keeps only the output";
  return scntest::Take(img);
}

TEST_F(InPlaceTest, GrayMatchesThePlainQuotientForEveryKindOfSum) {
  // Sums: a power of two, short and long 16-bit magic numbers, the widest
  // 16-bit sum, wide sums, negative weights (limited to 0-255).
  const LONG weights[][3] = {{1, 1, 2},   {30, 59, 11}, {1, 1, 1},       {85, 85, 85},         {200, 57, 0},
                             {0, 0, 255}, {1, 0, 0},    {300, 400, 500}, {10000, 9000, 13767}, {2, -1, 0}};
  for (DWORD width : {1u, 7u, 33u, 130u}) {
    const DWORD lines = 4;
    const Bytes in = Noise(3 * width * lines, width);
    for (const auto& w : weights) {
      const long long sum = static_cast<long long>(w[0]) + w[1] + w[2];
      Bytes expect(width * lines);
      for (DWORD y = 0; y < lines; ++y)
        for (DWORD x = 0; x < width; ++x) {
          const BYTE* line = in.data() + 3 * width * y;
          const long long q =
              (line[x] * static_cast<long long>(w[0]) + line[width + x] * static_cast<long long>(w[1]) +
               line[2 * width + x] * static_cast<long long>(w[2])) /
              sum;
          expect[width * y + x] = static_cast<BYTE>(std::clamp<long long>(q, 0, 255));
        }
      const SipGrayParam p{{w[0], w[1], w[2]}};
      auto run = [](ScnImageInfo* i, const void* q) {
        return sipConvGrayScale(i, static_cast<const SipGrayParam*>(q));
      };
      EXPECT_EQ(RunInPlace(Image(kScnImageColour, width, lines, in), run, &p, width), expect)
          << "width " << width << " weights " << w[0] << "," << w[1] << "," << w[2];
    }
  }
}

TEST_F(InPlaceTest, OneBitKindsMatchThePlainRules) {
  for (DWORD type : {kScnImageGray, kScnImageColour}) {
    for (DWORD width : {1u, 8u, 9u, 37u, 137u, 300u}) {
      const DWORD lines = 9, planes = type == kScnImageColour ? 3 : 1;
      const DWORD in_line = planes * width, out_line = planes * ((width + 7) / 8);
      const Bytes in = Noise(in_line * lines, type + width);

      Bytes threshold(out_line * lines), dither(out_line * lines), diffusion(out_line * lines);
      const ScnMatrixRecord& dm = kScnDitherTable[4];
      const ScnMatrixRecord& em = kScnDiffusionTable[0];
      for (DWORD p = 0; p < planes; ++p) {
        std::vector<int> above(width + 4, 0), here(width + 4, 0);
        for (DWORD y = 0; y < lines; ++y) {
          const BYTE* px = in.data() + in_line * y + p * width;
          for (DWORD x = 0; x < width; ++x) {
            if (px[x] >= 256 - 100) SetBit(threshold, out_line * y, p, width, x);
            if (px[x] >= 255 - dm.values[(y % dm.rows) * dm.columns + x % dm.columns])
              SetBit(dither, out_line * y, p, width, x);
            const int* a = above.data() + 2 + x;  // a[0] is pixel x
            int* b = here.data() + 2 + x;
            const short s =
                static_cast<short>(4 * b[-1] + 2 * b[-2] + a[-2] + 2 * a[-1] + 4 * a[0] + 2 * a[1] + a[2]);
            const short v = static_cast<short>(s / 16 + px[x]);
            if (v < em.values[(y % em.rows) * em.columns + x % em.columns]) {
              b[0] = v;
            } else {
              b[0] = v - 255;
              SetBit(diffusion, out_line * y, p, width, x);
            }
          }
          above = here;
          std::fill(here.begin(), here.end(), 0);
        }
      }

      const SipThresholdParam tp{100};
      const SipDitherParam dp{4};
      const SipDiffusionParam ep{0};
      const std::string what =
          (type == kScnImageColour ? "colour width " : "gray width ") + std::to_string(width);
      EXPECT_EQ(RunInPlace(
                    Image(type, width, lines, in),
                    [](ScnImageInfo* i, const void* q) {
                      return sipThreshold(i, static_cast<const SipThresholdParam*>(q));
                    },
                    &tp, out_line),
                threshold)
          << what;
      EXPECT_EQ(RunInPlace(
                    Image(type, width, lines, in),
                    [](ScnImageInfo* i, const void* q) {
                      return sipDither(i, static_cast<const SipDitherParam*>(q));
                    },
                    &dp, out_line),
                dither)
          << what;
      EXPECT_EQ(RunInPlace(
                    Image(type, width, lines, in),
                    [](ScnImageInfo* i, const void* q) {
                      return sipErrorDiffusion(i, static_cast<const SipDiffusionParam*>(q));
                    },
                    &ep, out_line),
                diffusion)
          << what;
    }
  }
}

}  // namespace
