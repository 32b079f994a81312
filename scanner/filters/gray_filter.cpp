// Colour to gray: the weighted mean of the three planes of every pixel,
// written over the colour lines in the block the image came in.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "scanner/common/global_block.h"
#include "scanner/filters/filter_status.h"
#include "scanner/filters/image_filter.h"

namespace {

// Runs pixel(r, g, b) over a line of `width` pixels. The output may lie over
// plane 0 (a filter's output written over its image, each pixel where plane 0
// of it was): 64 pixels at a time are read into copies of their own before
// their outputs are written, so the compiler may vectorise the arithmetic.
template <typename Pixel>
inline void GrayLine(const BYTE* p0, const BYTE* p1, const BYTE* p2, BYTE* out, DWORD width, Pixel pixel) {
  DWORD x = 0;
  for (; x + 64 <= width; x += 64) {
    BYTE r[64], g[64], b[64], o[64];
    std::memcpy(r, p0 + x, sizeof r);
    std::memcpy(g, p1 + x, sizeof g);
    std::memcpy(b, p2 + x, sizeof b);
    for (DWORD i = 0; i < 64; ++i) o[i] = pixel(r[i], g[i], b[i]);
    std::memcpy(out + x, o, sizeof o);
  }
  for (; x < width; ++x) out[x] = pixel(p0[x], p1[x], p2[x]);
}

}  // namespace

DWORD ScnGrayFilter::PrepareOutput() {
  if (!work_.block || work_.type != kScnImageColour) return kSipBadParameter;
  if (work_.lines == 0) return kSipNoLines;
  output_ = ScnImageInfo{work_.flags,
                         work_.first_line,
                         kScnImageGray,
                         work_.x_resolution,
                         work_.y_resolution,
                         work_.width,
                         work_.lines,
                         work_.width,
                         0,
                         nullptr};
  return OutputOverWork();
}

DWORD ScnGrayFilter::EndStep() { return EndWithNewOutput(); }

DWORD ScnGrayFilter::Apply(const SipGrayParam* param, ScnImageInfo* image) {
  if (!param || !image) return Fail(image, kSipNullArgument);
  if (DWORD rc = PrepareOutput()) return Fail(image, rc);
  const long long w0 = param->weight[0], w1 = param->weight[1], w2 = param->weight[2];
  const long long sum = w0 + w1 + w2;
  if (sum == 0) return Fail(image, kSipBadParameter);
  const DWORD width = work_.width;
  const bool positive = w0 >= 0 && w1 >= 0 && w2 >= 0;
  // Division by the sum as multiplications and shifts, exact for every
  // numerator n the pixels can give (n <= 255 sum):
  // - sum <= 257, so n fits 16 bits: a power of two is a shift; else, where
  //   one exists, a 16-bit m = ceil(2^s / d) whose error (m d - 2^s) n stays
  //   below 2^s gives n / d = ((n m) >> 16) >> (s - 16); else, with
  //   l = floor(log2 d), m = 1 + 2 floor(2^(16+l) / d) (+1 when twice the
  //   remainder reaches d), t = (n m) >> 16 gives n / d = (((n - t) >> 1) + t) >> l;
  // - sum <= 0x7FFF: m = floor(2^40 / sum) + 1, whose error adds less than
  //   256 sum^2 < 2^40, with a product below 2^64.
  const bool narrow = positive && sum <= 257;
  const bool wide = positive && sum <= 0x7FFF;
  const unsigned l = static_cast<unsigned>(std::bit_width(static_cast<unsigned long long>(sum)) - 1);
  const bool power = (sum & (sum - 1)) == 0;
  uint16_t m16 = 0;
  unsigned shift = 0;
  bool short_magic = false;
  if (narrow && !power) {
    const uint64_t d = static_cast<uint64_t>(sum), most = 255 * d;
    for (unsigned s = 16; s < 32 && !short_magic; ++s) {
      const uint64_t top = 1ull << s, m = (top + d - 1) / d;
      if (m > 0xFFFF) break;
      if ((m * d - top) * most < top) {
        m16 = static_cast<uint16_t>(m);
        shift = s - 16;
        short_magic = true;
      }
    }
    if (!short_magic) {
      const uint64_t top = 1ull << (16 + l);
      m16 = static_cast<uint16_t>(1 + 2 * (top / d) + (2 * (top % d) >= d ? 1 : 0));
      shift = l;
    }
  }
  const uint64_t m40 = wide ? (1ull << 40) / static_cast<uint64_t>(sum) + 1 : 0;
  for (DWORD y = 0; y < work_.lines; ++y) {
    const BYTE* p0 = work_data_ + static_cast<size_t>(y) * work_.bytes_per_line;
    const BYTE* p1 = p0 + width;
    const BYTE* p2 = p1 + width;
    // Line y of the output lies before line y of the input from line 1 on,
    // and on line 0 each pixel is written where plane 0 of it was read.
    BYTE* out = output_data_ + static_cast<size_t>(y) * output_.bytes_per_line;
    if (narrow) {
      const uint16_t a = static_cast<uint16_t>(w0), b = static_cast<uint16_t>(w1),
                     c = static_cast<uint16_t>(w2);
      if (power) {
        GrayLine(p0, p1, p2, out, width, [&](BYTE r, BYTE g, BYTE bl) {
          return static_cast<BYTE>(static_cast<uint16_t>(r * a + g * b + bl * c) >> l);
        });
      } else if (short_magic) {
        GrayLine(p0, p1, p2, out, width, [&](BYTE r, BYTE g, BYTE bl) {
          const uint16_t n = static_cast<uint16_t>(r * a + g * b + bl * c);
          return static_cast<BYTE>(static_cast<uint16_t>((static_cast<uint32_t>(n) * m16) >> 16) >> shift);
        });
      } else {
        GrayLine(p0, p1, p2, out, width, [&](BYTE r, BYTE g, BYTE bl) {
          const uint16_t n = static_cast<uint16_t>(r * a + g * b + bl * c);
          const uint16_t t = static_cast<uint16_t>((static_cast<uint32_t>(n) * m16) >> 16);
          const uint16_t half = static_cast<uint16_t>(static_cast<uint16_t>(n - t) >> 1);
          return static_cast<BYTE>(static_cast<uint16_t>(half + t) >> shift);
        });
      }
    } else if (wide) {
      const uint64_t a = static_cast<uint64_t>(w0), b = static_cast<uint64_t>(w1),
                     c = static_cast<uint64_t>(w2);
      GrayLine(p0, p1, p2, out, width, [&](BYTE r, BYTE g, BYTE bl) {
        return static_cast<BYTE>(((r * a + g * b + bl * c) * m40) >> 40);
      });
    } else {
      GrayLine(p0, p1, p2, out, width, [&](BYTE r, BYTE g, BYTE bl) {
        const long long v = (r * w0 + g * w1 + bl * w2) / sum;
        return static_cast<BYTE>(std::clamp<long long>(v, 0, 255));
      });
    }
  }
  return Finish(image);
}
