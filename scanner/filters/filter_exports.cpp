// The filter exports: take the caller's image, check the parameters, build the
// work image and run the kind's computation. After a failure the caller's
// descriptor is all zeros and its block has been freed, except that a
// neighbourhood filter waiting for more lines holds on to them.
#include "scanner/filters/filter_objects.h"
#include "scanner/filters/filter_status.h"
#include "scanner/filters/sip_exports.h"

namespace {

// Steps 2 to 4 of every filter export: a null parameter block or one out of
// range releases the filter; then the work image is built.
DWORD Begin(ScnFilter& f, const void* param, bool in_range) {
  // Tested before the range, since the exports that check a range also pass false for a null
  // block. TakeImage has already emptied the caller's descriptor, so the image has to be freed
  // here.
  if (!param) {
    f.Release();
    return kSipNullArgument;
  }
  if (!in_range) {
    f.Release();
    return kSipBadParameter;
  }
  // Must come before Prepare, which branches on the mode that this call sets from the strip flags
  // and the context lines.
  f.ChooseStripMode();
  // Releasing also drops the lines kept from earlier strips, so a strip that does not match ends
  // its whole image.
  if (DWORD rc = f.Prepare()) {
    f.Release();
    return rc;
  }
  return kSipOk;
}

}  // namespace

// The lock is taken before the object is touched and held until Apply has returned. TakeImage
// fails only for a null descriptor, when nothing was taken, so that path needs no Release.
KELP_API DWORD WINAPI sipConvGrayScale(ScnImageInfo* image, const SipGrayParam* param) {
  ScnFilterGuard lock(kScnFilterGray);
  ScnGrayFilter& f = ScnGrayObject();
  if (DWORD rc = f.TakeImage(image)) return rc;
  // Added in 64 bits because a 32-bit sum could overflow. Apply divides by this sum.
  const bool ok =
      param && static_cast<long long>(param->weight[0]) + param->weight[1] + param->weight[2] != 0;
  if (DWORD rc = Begin(f, param, ok)) return rc;
  return f.Apply(param, image);
}

KELP_API DWORD WINAPI sipConvGamma(ScnImageInfo* image, const SipGammaParam* param) {
  ScnFilterGuard lock(kScnFilterGamma);
  ScnGammaFilter& f = ScnGammaObject();
  bool colour = false;
  if (DWORD rc = f.TakeImageKind(image, &colour)) return rc;
  const bool ok = param && param->curve_set < kScnCurveSets;
  const ScnCurveRecord* curves[3] = {};
  // Records are looked up only for a valid set, as the index would otherwise run past the table.
  // Set 2 uses records 6, 7 and 8 for colour, and record 14 in all three places for gray.
  if (ok) {
    for (DWORD p = 0; p < 3; ++p)
      curves[p] = colour ? &kScnCurveRecordTable[3 * param->curve_set + p]
                         : &kScnCurveRecordTable[12 + param->curve_set];
  }
  if (DWORD rc = Begin(f, param, ok)) return rc;
  return f.Apply(param, image, curves);
}

KELP_API DWORD WINAPI sipAverage(ScnImageInfo* image, const SipAverageParam* param) {
  ScnFilterGuard lock(kScnFilterAverage);
  ScnAverageFilter& f = ScnAverageObject();
  if (DWORD rc = f.TakeImage(image)) return rc;
  if (DWORD rc = Begin(f, param, param && param->kernel < kScnAverageKernels)) return rc;
  return f.Apply(param, image);
}

KELP_API DWORD WINAPI sipMTF(ScnImageInfo* image, const SipMtfParam* param) {
  ScnFilterGuard lock(kScnFilterMtf);
  ScnMtfFilter& f = ScnMtfObject();
  if (DWORD rc = f.TakeImage(image)) return rc;
  const bool ok =
      param && param->first_kernel < kScnMtfFirstKernels && param->second_kernel < kScnMtfSecondKernels;
  if (DWORD rc = Begin(f, param, ok)) return rc;
  return f.Apply(param, image);
}

KELP_API DWORD WINAPI sipErrorDiffusion(ScnImageInfo* image, const SipDiffusionParam* param) {
  ScnFilterGuard lock(kScnFilterErrorDiffusion);
  ScnErrorDiffusionFilter& f = ScnErrorDiffusionObject();
  if (DWORD rc = f.TakeImage(image)) return rc;
  if (DWORD rc = Begin(f, param, param && param->table < kScnDiffusionTables)) return rc;
  return f.Apply(param, image);
}

KELP_API DWORD WINAPI sipDither(ScnImageInfo* image, const SipDitherParam* param) {
  ScnFilterGuard lock(kScnFilterDither);
  ScnDitherFilter& f = ScnDitherObject();
  if (DWORD rc = f.TakeImage(image)) return rc;
  if (DWORD rc = Begin(f, param, param && param->matrix >= 1 && param->matrix < kScnDitherMatrices))
    return rc;
  return f.Apply(param, image);
}

KELP_API DWORD WINAPI sipThreshold(ScnImageInfo* image, const SipThresholdParam* param) {
  ScnFilterGuard lock(kScnFilterThreshold);
  ScnThresholdFilter& f = ScnThresholdObject();
  if (DWORD rc = f.TakeImage(image)) return rc;
  // Every byte value is a valid threshold, so there is no range to check.
  if (DWORD rc = Begin(f, param, true)) return rc;
  return f.Apply(param, image);
}

KELP_API DWORD WINAPI sipReverseImage(BYTE* data, DWORD length) {
  if (!data) return kSipNullArgument;
  // Works in the caller's buffer without a filter object or lock; a second call restores the data.
  for (DWORD i = 0; i < length; ++i) data[i] = static_cast<BYTE>(~data[i]);
  return kSipOk;
}

KELP_API DWORD WINAPI sipDiscard(void) {
  for (int k = 0; k < kScnFilterKinds; ++k) {
    const auto kind = static_cast<ScnFilterKind>(k);
    // The guard lives for one turn of the loop, so no two locks are held together here, and a
    // filter at work finishes its call before it is released. Lines kept for a later strip are
    // lost.
    ScnFilterGuard lock(kind);
    ScnFilterObject(kind).Release();
  }
  return kSipOk;
}
