// Gamma and contrast correction in place, by one 256-entry table per plane.
#include <algorithm>

#include "scanner/filters/filter_status.h"
#include "scanner/filters/image_filter.h"

// No new block is made: both descriptors name the same one. Release goes through both, so it must
// not run between this call and EndStep.
DWORD ScnLookupFilter::PrepareOutput() {
  if (!work_.block || (work_.type != kScnImageGray && work_.type != kScnImageColour)) return kSipBadParameter;
  if (work_.lines == 0) return kSipNoLines;
  output_ = work_;
  output_data_ = work_data_;
  return kSipOk;
}

// Finish calls this after copying the output descriptor to the caller. Both handles are cleared
// before Release, which would otherwise free the block just handed over.
DWORD ScnLookupFilter::EndStep() {
  // The work block goes back to the caller as the output.
  const bool last = work_.flags & kScnStripLast;
  if (work_.block) GlobalUnlock(work_.block);
  work_.block = nullptr;
  work_data_ = nullptr;
  output_.block = nullptr;
  output_data_ = nullptr;
  if (last) Release();
  return kSipOk;
}

DWORD ScnGammaFilter::Apply(const SipGammaParam* param, ScnImageInfo* image,
                            const ScnCurveRecord* const curves[3]) {
  if (!param || !image || !curves) return Fail(image, kSipNullArgument);
  if (DWORD rc = PrepareOutput()) return Fail(image, rc);
  const long long contrast = param->contrast ? param->contrast : 128;
  const long long brightness = param->brightness ? param->brightness : 128;
  const DWORD planes = ScnImagePlanes(work_.type);
  BYTE table[3][256];
  for (DWORD p = 0; p < planes; ++p) {
    const DWORD* curve = curves[p]->curve;
    for (int j = 0; j < 256; ++j) {
      // Contrast 128 makes the factor 1 and brightness 128 restores the offset, which leaves the
      // curve as it is. With contrast 64 a curve value of 200 gives 72 * 192 / 256 + 128 = 182,
      // stored as darkness 73.
      const long long t = (static_cast<long long>(curve[j]) - 128) * (contrast + 128) / 256 + brightness;
      table[p][j] = static_cast<BYTE>(255 - std::clamp<long long>(t, 0, 255));
    }
  }
  const DWORD width = work_.width;
  for (DWORD y = 0; y < work_.lines; ++y) {
    BYTE* line = work_data_ + static_cast<size_t>(y) * work_.bytes_per_line;
    for (DWORD p = 0; p < planes; ++p) {
      BYTE* px = line + static_cast<size_t>(p) * width;
      const BYTE* t = table[p];
      // Pixels hold darkness and the table is indexed by brightness, hence the subtraction.
      for (DWORD x = 0; x < width; ++x) px[x] = t[255 - px[x]];
    }
  }
  return Finish(image);
}
