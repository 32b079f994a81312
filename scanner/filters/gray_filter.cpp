// Colour to gray: the weighted mean of the three planes of every pixel.
#include <algorithm>

#include "scanner/common/global_block.h"
#include "scanner/filters/filter_status.h"
#include "scanner/filters/image_filter.h"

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
  return AllocOutput();
}

DWORD ScnGrayFilter::EndStep() { return EndWithNewOutput(); }

DWORD ScnGrayFilter::Apply(const SipGrayParam* param, ScnImageInfo* image) {
  if (!param || !image) return Fail(image, kSipNullArgument);
  if (DWORD rc = PrepareOutput()) return Fail(image, rc);
  const long long w0 = param->weight[0], w1 = param->weight[1], w2 = param->weight[2];
  const long long sum = w0 + w1 + w2;
  if (sum == 0) return Fail(image, kSipBadParameter);
  const DWORD width = work_.width;
  for (DWORD y = 0; y < work_.lines; ++y) {
    const BYTE* p0 = work_data_ + static_cast<size_t>(y) * work_.bytes_per_line;
    const BYTE* p1 = p0 + width;
    const BYTE* p2 = p1 + width;
    BYTE* out = output_data_ + static_cast<size_t>(y) * output_.bytes_per_line;
    if (w0 >= 0 && w1 >= 0 && w2 >= 0 && sum <= 0x7FFF) {
      // Small non-negative weights: the mean lies within 0-255 and 32 bits hold the sum.
      const int a = static_cast<int>(w0), b = static_cast<int>(w1), c = static_cast<int>(w2);
      const int d = static_cast<int>(sum);
      for (DWORD x = 0; x < width; ++x) out[x] = static_cast<BYTE>((p0[x] * a + p1[x] * b + p2[x] * c) / d);
    } else {
      for (DWORD x = 0; x < width; ++x) {
        const long long v = (p0[x] * w0 + p1[x] * w1 + p2[x] * w2) / sum;
        out[x] = static_cast<BYTE>(std::clamp<long long>(v, 0, 255));
      }
    }
  }
  return Finish(image);
}
