// The 5 x 5 neighbourhood filters: averaging and MTF sharpening. Rows beyond
// the work image and columns beyond the line repeat the border pixels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scanner/common/global_block.h"
#include "scanner/filters/filter_status.h"
#include "scanner/filters/image_filter.h"

DWORD ScnNeighbourFilter::PrepareOutput() {
  if (!work_.block || (work_.type != kScnImageGray && work_.type != kScnImageColour)) return kSipBadParameter;
  if (work_.lines == 0) return kSipNoLines;
  const DWORD flags = work_.flags & kScnStripWhole;
  if ((flags == kScnStripFirst && work_.lines < 3) || (flags == kScnStripMiddle && work_.lines < 5))
    return kSipNeedMoreLines;
  const long long f = work_.first_line, n = work_.lines, d = lines_output_;
  long long count;
  if (flags == kScnStripWhole)
    count = n - d;
  else if (flags == kScnStripLast)
    count = d >= f + n - 2 ? f + n - d : f + n - 2 - d;
  else
    count = f + n - 2 - d;
  if (count <= 0) return kSipNeedMoreLines;
  output_ = ScnImageInfo{d == 0 ? kScnStripFirst : kScnStripMiddle,
                         lines_output_,
                         work_.type,
                         work_.x_resolution,
                         work_.y_resolution,
                         work_.width,
                         static_cast<DWORD>(count),
                         work_.bytes_per_line,
                         0,
                         nullptr};
  if ((work_.flags & kScnStripLast) && d + count == f + n) output_.flags |= kScnStripLast;
  return AllocOutput();
}

DWORD ScnNeighbourFilter::EndStep() {
  const bool last = output_.flags & kScnStripLast;
  if (strip_mode_ && !last && keep_data_ && work_data_) {
    const DWORD kept = std::min<DWORD>(work_.lines, context_lines_);
    const DWORD bpl = work_.bytes_per_line;
    std::memmove(keep_data_, work_data_ + static_cast<size_t>(work_.lines - kept) * bpl,
                 static_cast<size_t>(kept) * bpl);
    keep_.first_line = work_.first_line + work_.lines - kept;
    keep_.lines = kept;
    keep_.size = kept * bpl;
    keep_.flags = keep_.first_line == 0 ? kScnStripFirst : kScnStripMiddle;
  }
  FreeWork();
  lines_output_ += output_.lines;
  HandOverOutput();
  if (last) Release();
  return kSipOk;
}

namespace {

struct Tap {
  int row;     // 0-4: two lines above to two below
  int column;  // -2..+2
  long long weight;
};

// Division of a sum in [0, 2^31) by a fixed divisor as a multiplication and a
// shift: with l = ceil(log2 d) and m = floor(2^(31+l) / d) + 1, (n * m) >> (31 + l)
// is n / d for every such n (m * d exceeds 2^(31+l) by at most d <= 2^l).
struct Divider {
  uint64_t m = 1;
  int shift = 0;
  explicit Divider(uint32_t d) {
    int l = 0;
    while ((1ull << l) < d) ++l;
    shift = 31 + l;
    m = ((1ull << shift) / d) + 1;
  }
  uint32_t operator()(uint32_t n) const { return static_cast<uint32_t>((n * m) >> shift); }
};

// The output pixels of 32-bit sums: the sum over the divisor, cut toward zero,
// kept within 0-255 (a negative sum gives 0 whatever the quotient).
void StoreLine(const int16_t* acc, BYTE* out, ptrdiff_t n, const Divider& divide) {
  for (ptrdiff_t x = 0; x < n; ++x) {
    const int a = acc[x];
    const uint32_t v = a < 0 ? 0 : divide(static_cast<uint32_t>(a));
    out[x] = static_cast<BYTE>(v > 255 ? 255 : v);
  }
}
void StoreLine(const int* acc, BYTE* out, ptrdiff_t n, const Divider& divide) {
  for (ptrdiff_t x = 0; x < n; ++x) {
    const int a = acc[x];
    const uint32_t v = a < 0 ? 0 : divide(static_cast<uint32_t>(a));
    out[x] = static_cast<BYTE>(v > 255 ? 255 : v);
  }
}
void StoreLine(const long long* acc, BYTE* out, ptrdiff_t n, long long divisor) {
  for (ptrdiff_t x = 0; x < n; ++x) {
    const long long v = acc[x] / divisor;
    out[x] = static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

// One plane of one output line. `rows` are the five source lines of the
// plane. Each tap is added along the whole line into `acc`, which keeps the
// inner loop free of border logic; columns are clamped only within two pixels
// of the line's ends.
template <typename Acc, typename Divide>
void RunLine(const BYTE* const rows[5], BYTE* out, DWORD width, const std::vector<Tap>& taps,
             const Divide& divide, std::vector<Acc>& acc) {
  const ptrdiff_t n = static_cast<ptrdiff_t>(width);
  const ptrdiff_t inner_begin = n > 4 ? 2 : n, inner_end = n > 4 ? n - 2 : n;
  std::fill(acc.begin(), acc.end(), Acc{0});
  for (const Tap& t : taps) {
    const Acc w = static_cast<Acc>(t.weight);
    const BYTE* row = rows[t.row];
    const ptrdiff_t c = t.column;
    Acc* a = acc.data();
    for (ptrdiff_t x = inner_begin; x < inner_end; ++x) a[x] += w * row[x + c];
    for (ptrdiff_t x = 0; x < n; ++x) {
      if (x == inner_begin) x = inner_end;
      if (x >= n) break;
      a[x] += w * row[std::clamp<ptrdiff_t>(x + c, 0, n - 1)];
    }
  }
  StoreLine(acc.data(), out, n, divide);
}

}  // namespace

DWORD ScnNeighbourFilter::Run(ScnImageInfo* image, const long long weights[25], long long divisor) {
  std::vector<Tap> taps;
  long long magnitude = 0;
  for (int i = 0; i < 25; ++i) {
    if (weights[i] == 0) continue;
    taps.push_back(Tap{i / 5, i % 5 - 2, weights[i]});
    magnitude += weights[i] < 0 ? -weights[i] : weights[i];
  }
  // 32-bit sums when no sum of the taps can leave them.
  const bool narrow = magnitude <= 0x7FFFFFFF / 255 && divisor > 0 && divisor <= 0x7FFFFFFF;
  // 16-bit sums (twice the pixels per instruction) when even those hold.
  const bool narrow16 = narrow && magnitude <= 0x7FFF / 255;
  const Divider divide(narrow ? static_cast<uint32_t>(divisor) : 1);
  const DWORD width = work_.width;
  const DWORD planes = ScnImagePlanes(work_.type);
  const long long f = work_.first_line, n = work_.lines, d = lines_output_;
  std::vector<int16_t> acc16(narrow16 ? width : 0);
  std::vector<int> acc32(narrow && !narrow16 ? width : 0);
  std::vector<long long> acc64(narrow ? 0 : width);
  for (DWORD y = 0; y < output_.lines; ++y) {
    const BYTE* src[5];
    for (int k = 0; k < 5; ++k) {
      const long long r = std::clamp<long long>(d + y - f - 2 + k, 0, n - 1);
      src[k] = work_data_ + static_cast<size_t>(r) * work_.bytes_per_line;
    }
    BYTE* out = output_data_ + static_cast<size_t>(y) * output_.bytes_per_line;
    for (DWORD p = 0; p < planes; ++p) {
      const size_t off = static_cast<size_t>(p) * width;
      const BYTE* rows[5] = {src[0] + off, src[1] + off, src[2] + off, src[3] + off, src[4] + off};
      if (narrow16)
        RunLine<int16_t>(rows, out + off, width, taps, divide, acc16);
      else if (narrow)
        RunLine<int>(rows, out + off, width, taps, divide, acc32);
      else
        RunLine<long long>(rows, out + off, width, taps, divisor, acc64);
    }
  }
  return Finish(image);
}

DWORD ScnNeighbourFilter::BeginApply(const void* param, ScnImageInfo* image) {
  if (!param || !image) return Fail(image, kSipNullArgument);
  const DWORD rc = PrepareOutput();
  if (rc == kSipOk) return rc;
  if (rc != kSipNeedMoreLines) return Fail(image, rc);
  EndStep();
  *image = ScnImageInfo{};
  return rc;
}

DWORD ScnAverageFilter::Apply(const SipAverageParam* param, ScnImageInfo* image) {
  if (DWORD rc = BeginApply(param, image)) return rc;
  if (param->kernel >= kScnAverageKernels) return Fail(image, kSipBadParameter);
  const ScnKernel& k = kScnAverageKernelTable[param->kernel];
  long long w[25];
  for (int i = 0; i < 25; ++i) w[i] = k.weight[i];
  return Run(image, w, k.divisor);
}

DWORD ScnMtfFilter::Apply(const SipMtfParam* param, ScnImageInfo* image) {
  if (DWORD rc = BeginApply(param, image)) return rc;
  if (param->first_kernel >= kScnMtfFirstKernels || param->second_kernel >= kScnMtfSecondKernels)
    return Fail(image, kSipBadParameter);
  const ScnKernel& a = kScnMtfFirstKernelTable[param->first_kernel];
  const ScnKernel& b = kScnMtfSecondKernelTable[param->second_kernel];
  long long c[25];
  for (int i = 0; i < 25; ++i)
    c[i] = static_cast<long long>(param->first_weight) * a.weight[i] +
           static_cast<long long>(param->second_weight) * b.weight[i];
  c[12] += 32;
  return Run(image, c, 32);
}
