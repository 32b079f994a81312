// Conversions to 1 bit per pixel: fixed threshold, ordered dither and error
// diffusion. A set output bit is a dark pixel: bit 0x80 >> (x mod 8) of byte
// x / 8 of the plane's part of the output line. The output is written over
// the work image in the block the image came in: each output byte is made
// from its eight pixels and stored after they were read, at a place no later
// than theirs (an output line is no longer than an input line, a bit plane
// no longer than a byte plane).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "scanner/common/global_block.h"
#include "scanner/filters/filter_status.h"
#include "scanner/filters/image_filter.h"

DWORD ScnBinaryFilter::EndStep() { return EndWithNewOutput(); }

DWORD ScnBinaryFilter::PrepareBitOutput() { return kSipNotOffered; }

DWORD ScnBinaryFilter::PrepareBits(DWORD gray_type, DWORD colour_type) {
  if (!work_.block || (work_.type != kScnImageGray && work_.type != kScnImageColour)) return kSipBadParameter;
  if (work_.lines == 0) return kSipNoLines;
  if (work_.width == 0) return kSipZeroWidth;
  const bool colour = work_.type == kScnImageColour;
  const DWORD bytes = ScnImageLineBytes(colour ? kScnImageBitColour : kScnImageBitGray, work_.width);
  output_ = ScnImageInfo{work_.flags,
                         work_.first_line,
                         colour ? colour_type : gray_type,
                         work_.x_resolution,
                         work_.y_resolution,
                         work_.width,
                         work_.lines,
                         bytes,
                         0,
                         nullptr};
  return OutputOverWork();
}

namespace {

// Plane p of an 8-bit work line, and of a 1-bit output line.
inline const BYTE* PlaneOf(const BYTE* line, DWORD p, DWORD width) {
  return line + static_cast<size_t>(p) * width;
}
inline BYTE* BitPlaneOf(BYTE* line, DWORD p, DWORD width) {
  return line + static_cast<size_t>(p) * ((width + 7) / 8);
}

// Packs a plane of `width` pixels into bits, eight at a time; dark(v) is
// called for every pixel in order and tells whether it is dark. The bits of a
// last partial byte beyond the width are 0. The output may lie over the input
// as long as it starts no later (the output of a filter written over its
// image): 64 pixels are read into a copy of their own before their 8 bytes are
// written, so the compiler may vectorise the packing, and no write reaches a
// pixel not yet read.
template <typename Dark>
inline void PackBits(const BYTE* in, BYTE* out, DWORD width, Dark dark) {
  DWORD x = 0;
  static_assert(std::endian::native == std::endian::little, "the packing reads eight flags as one word");
  for (; x + 64 <= width; x += 64) {
    BYTE pixels[64], flags[64], bytes[8];
    std::memcpy(pixels, in + x, sizeof pixels);
    for (DWORD i = 0; i < 64; ++i) flags[i] = dark(pixels[i]) ? 1 : 0;
    // Eight 0/1 flags, the first in the top byte once swapped, gather into
    // one byte under a multiplication: flag k lands on bit 56 + 7 - k alone.
    for (DWORD b = 0; b < 8; ++b) {
      uint64_t word;
      std::memcpy(&word, flags + 8 * b, sizeof word);
      bytes[b] = static_cast<BYTE>((__builtin_bswap64(word) * 0x0102040810204080ull) >> 56);
    }
    std::memcpy(out + (x >> 3), bytes, sizeof bytes);
  }
  for (; x + 8 <= width; x += 8) {
    unsigned bits = 0;
    for (DWORD k = 0; k < 8; ++k) bits |= static_cast<unsigned>(dark(in[x + k])) << (7 - k);
    out[x >> 3] = static_cast<BYTE>(bits);
  }
  if (x < width) {
    unsigned bits = 0;
    for (DWORD k = 0; x + k < width; ++k) bits |= static_cast<unsigned>(dark(in[x + k])) << (7 - k);
    out[x >> 3] = static_cast<BYTE>(bits);
  }
}

}  // namespace

// ---- threshold

DWORD ScnThresholdFilter::PrepareBitOutput() { return PrepareBits(kScnImageBitGray, kScnImageBitColour); }

DWORD ScnThresholdFilter::Apply(const SipThresholdParam* param, ScnImageInfo* image) {
  if (!param || !image) return Fail(image, kSipNullArgument);
  if (DWORD rc = PrepareBitOutput()) return Fail(image, rc);
  const unsigned t = param->threshold ? param->threshold : 128;
  const unsigned limit = 256 - t;  // 1-255
  const DWORD width = work_.width;
  const DWORD planes = ScnImagePlanes(work_.type);
  for (DWORD y = 0; y < work_.lines; ++y) {
    for (DWORD p = 0; p < planes; ++p) {
      const BYTE* in = PlaneOf(WorkLine(y), p, width);
      BYTE* out = BitPlaneOf(OutputLine(y), p, width);
      PackBits(in, out, width, [limit](BYTE v) { return v >= limit; });
    }
  }
  return Finish(image);
}

// ---- ordered dither

DWORD ScnDitherFilter::PrepareBitOutput() {
  return PrepareBits(kScnImageBitGrayHalftone, kScnImageBitColourHalftone);
}

DWORD ScnDitherFilter::Apply(const SipDitherParam* param, ScnImageInfo* image) {
  if (!param || !image) return Fail(image, kSipNullArgument);
  if (param->matrix < 1 || param->matrix >= kScnDitherMatrices) return Fail(image, kSipBadParameter);
  if (DWORD rc = PrepareBitOutput()) return Fail(image, rc);
  const ScnMatrixRecord& m = kScnDitherTable[param->matrix];
  const DWORD rows = m.rows, columns = m.columns;
  // The thresholds are the complements of the stored matrix, in a private copy.
  BYTE t[256];
  for (DWORD i = 0; i < rows * columns; ++i) t[i] = static_cast<BYTE>(255 - m.values[i]);
  const DWORD width = work_.width;
  const DWORD planes = ScnImagePlanes(work_.type);
  for (DWORD y = 0; y < work_.lines; ++y) {
    const BYTE* row = t + ((static_cast<unsigned long long>(work_.first_line) + y) % rows) * columns;
    for (DWORD p = 0; p < planes; ++p) {
      const BYTE* in = PlaneOf(WorkLine(y), p, width);
      BYTE* out = BitPlaneOf(OutputLine(y), p, width);
      DWORD c = 0;
      PackBits(in, out, width, [&](BYTE v) {
        const bool dark = v >= row[c];
        if (++c == columns) c = 0;
        return dark;
      });
    }
  }
  return Finish(image);
}

// ---- error diffusion

ScnErrorDiffusionFilter::~ScnErrorDiffusionFilter() { FreeRows(); }

void ScnErrorDiffusionFilter::FreeRows() {
  ScnFreeHandle(&rows_);
  rows_data_ = nullptr;
  segment_ = row_entries_ = row_bytes_ = 0;
}

void ScnErrorDiffusionFilter::Release() {
  FreeRows();
  ScnFilter::Release();
}

DWORD ScnErrorDiffusionFilter::PrepareBitOutput() {
  if (DWORD rc = PrepareBits(kScnImageBitGrayHalftone, kScnImageBitColourHalftone)) return rc;
  const unsigned long long segment = static_cast<unsigned long long>(work_.width) + 4;
  const unsigned long long entries = segment * ScnImagePlanes(work_.type);
  // The rows start at zero for an image and carry across its strips. Rows
  // made for another width or plane count are never overrun: they are made anew.
  if (rows_ && ((work_.flags & kScnStripFirst) || entries != row_entries_ || segment != segment_)) FreeRows();
  if (!rows_) {
    if (entries * 4 > 0xFFFFFFFFull) return kSipNoMemory;
    ScnLockedBlock b = ScnAllocLocked(entries * 4);  // two rows of 16-bit entries
    if (!b.handle) return kSipNoMemory;
    rows_ = b.handle;
    rows_data_ = reinterpret_cast<SHORT*>(b.data);
    segment_ = static_cast<DWORD>(segment);
    row_entries_ = static_cast<DWORD>(entries);
    row_bytes_ = static_cast<DWORD>(entries * 2);
  }
  return kSipOk;
}

DWORD ScnErrorDiffusionFilter::Apply(const SipDiffusionParam* param, ScnImageInfo* image) {
  if (!param || !image) return Fail(image, kSipNullArgument);
  if (param->table >= kScnDiffusionTables) return Fail(image, kSipBadParameter);
  if (DWORD rc = PrepareBitOutput()) return Fail(image, rc);
  const ScnMatrixRecord& m = kScnDiffusionTable[param->table];
  const DWORD width = work_.width;
  const DWORD planes = ScnImagePlanes(work_.type);
  // The error rows of the line before (a) and of this line (b) change
  // places after every line; the rows end with a in front, as they carry on
  // to the next strip.
  SHORT* e0 = rows_data_;
  SHORT* e1 = rows_data_ + row_entries_;
  const size_t row_bytes = static_cast<size_t>(row_entries_) * sizeof(SHORT);
  // The line before's share of each pixel's error, summed for the whole line
  // ahead of the pixel loop (which then carries only this line's own error).
  std::vector<int> above(width);
  // Each row of the threshold table repeated across the line, so that a
  // pixel finds its threshold at its own position.
  std::vector<BYTE> tiled(static_cast<size_t>(m.rows) * width);
  for (DWORD r = 0; r < m.rows; ++r)
    for (DWORD x = 0; x < width; ++x)
      tiled[static_cast<size_t>(r) * width + x] = m.values[r * m.columns + x % m.columns];
  for (DWORD y = 0; y < work_.lines; ++y) {
    const BYTE* thresholds =
        tiled.data() + ((static_cast<unsigned long long>(work_.first_line) + y) % m.rows) * width;
    for (DWORD p = 0; p < planes; ++p) {
      const BYTE* in = PlaneOf(WorkLine(y), p, width);
      BYTE* out = BitPlaneOf(OutputLine(y), p, width);
      const SHORT* a = e0 + static_cast<size_t>(p) * segment_ + 2;  // a[x] is pixel x
      SHORT* b = e1 + static_cast<size_t>(p) * segment_ + 2;
      int* up = above.data();
      for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(width); ++i)
        up[i] = a[i - 2] + 2 * a[i - 1] + 4 * a[i] + 2 * a[i + 1] + a[i + 2];
      // No branch per pixel, and a short chain from one pixel's error to
      // the next: the error of the two pixels before is carried in
      // registers, and whether a pixel is dark is read from its sum s
      // against a bound made from its threshold and value, beside the
      // quotient rather than after it. The errors stay within -255..255, so
      // the sums fit the rows' 16 bits; the quotient rounds toward zero as a
      // 16-bit division does (15 added to a negative sum before the shift),
      // and s / 16 + pixel >= t holds exactly when s >= 16 k for k = t - pixel
      // above 0, and s >= 16 k - 15 otherwise.
      ptrdiff_t x = 0;
      int e1 = b[-1], e2 = b[-2];
      PackBits(in, out, width, [&](BYTE pixel) {
        const int k = thresholds[x] - pixel;
        const int bound = 16 * k - (k > 0 ? 0 : 15);
        const int s = 4 * e1 + (2 * e2 + up[x]);
        const int dark = s >= bound;
        e2 = e1;
        e1 = ((s + ((s >> 31) & 15)) >> 4) + (pixel - (-dark & 255));
        b[x] = static_cast<SHORT>(e1);
        ++x;
        return dark != 0;
      });
    }
    std::swap(e0, e1);
    std::memset(e1, 0, row_bytes);
  }
  if (e0 != rows_data_) {
    std::memcpy(rows_data_, e0, row_bytes);
    std::memset(rows_data_ + row_entries_, 0, row_bytes);
  }
  return Finish(image);
}
