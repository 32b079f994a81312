// Custom paper codes, their widths and their feed direction.
#include "common/conditions/custom_paper_codes.h"

#include "common/conditions/condition_keys.h"
#include "common/derived/custom_paper.h"
#include "common/optionkeys/option_keys.h"
#include "common/valuemap/option_choices.h"

namespace {

// Tells custom paper codes from the rest and, for a custom size, answers whether it is wide enough
// for a finishing step and which feed bit it gets. The code is first cut to its low 16 bits, so
// 0x10100 counts as 256. The code then selects the option key to read, and the settings behind
// that key give the width or the orientation. Code 449 counts as custom and as stored but has no
// such key here, so it skips the width limits and takes the default feed.
constexpr WORD kPaperCustomNoOptions = 449;

bool HasWidthOption(WORD code) {
  return code == kPaperCustom || code == kPaperPrintFree ||
         (code >= kPaperStoredFirst && code <= kPaperStoredLast);
}

// The custom width, read whole as a signed 32-bit value.
LONG CustomWidth(DriverContext* ctx, WORD code) {
  WORD id = opt::kdmPaperFreeSizeWidth;
  if (code == kPaperPrintFree) id = opt::kdmPrintFreeSizeWidth;
  // The stored sizes keep their keys at a fixed stride from the first one, so code 386 reads the
  // key two strides after wdmFreeSize1Width. The range check must come first, as the offset means
  // nothing for other codes.
  if (code >= kPaperStoredFirst && code <= kPaperStoredLast)
    id = static_cast<WORD>(opt::wdmFreeSize1Width + kStoredSizeKeyStride * (code - kPaperStoredFirst));
  // A stored value with the top bit set turns negative here and so fails each "wider than" test
  // below.
  return static_cast<LONG>(static_cast<DWORD>(OptGet(ctx, id)));
}

// The 3-hole and 4-hole punch variants that need a wider custom size.
bool ThreeHoleVariant(DriverContext* ctx) {
  return CondAnySet(ctx, {kCkFIN3NA, kCkFIN2NA, kCkFIN4NA2, kCkFin2FamEU});
}
bool FourHoleVariant(DriverContext* ctx) {
  return CondAnySet(ctx, {kCkFIN3EU, kCkFIN2EU, kCkFIN4EU, kCkFin2FamNoPunch});
}

}  // namespace

bool CondIsCustomPaperCode(DWORD code) {
  const WORD c = static_cast<WORD>(code);
  return c == kPaperCustom || (c >= kPaperStoredFirst && c <= kPaperStoredLast) || c == kPaperPrintFree ||
         c == kPaperCustomNoOptions;
}

bool CondIsStoredCustomPaperCode(DWORD code) {
  const WORD c = static_cast<WORD>(code);
  return (c >= kPaperStoredFirst && c <= kPaperStoredLast) || c == kPaperCustomNoOptions;
}

bool CondIsCustomWidthEnough(DriverContext* ctx, int anyFinishing, DWORD code) {
  const WORD c = static_cast<WORD>(code);
  if (!HasWidthOption(c)) return true;
  const LONG w = CustomWidth(ctx, c);
  // The limit is strict: 8501 fails and 8502 passes. Only the exact value 1 selects this limit;
  // other values go on to the punch variants.
  if (anyFinishing == 1) return w > kCondWidthAnyFinishing;
  if (ThreeHoleVariant(ctx)) return w > kCondWidthThreeHole;
  if (FourHoleVariant(ctx)) return w > kCondWidthFourHole;
  return true;
}

bool CondIsCustomWidthEnoughForPunch(DriverContext* ctx, int anyFinishing, DWORD code) {
  const WORD c = static_cast<WORD>(code);
  if (!HasWidthOption(c)) return true;
  const LONG w = CustomWidth(ctx, c);
  if (anyFinishing == 1) return w > kCondWidthAnyFinishing;
  const WORD punch = CondGet16(ctx, kCkPunchType);
  // An installed 3-hole variant settles the answer here, so the 4-hole keys are not looked at.
  // With punch code 18 a width of 10865 fails, while with punch code 33 the same width passes.
  if (ThreeHoleVariant(ctx)) return punch >= 17 && punch <= 19 ? w > kCondWidthThreeHole : true;
  if (FourHoleVariant(ctx)) return punch >= 33 && punch <= 35 ? w > kCondWidthFourHole : true;
  return true;
}

WORD CondGetCustomPaperFeed(DriverContext* ctx, DWORD code) {
  const WORD c = static_cast<WORD>(code);
  UINT64 orientation = 0;
  if (c == kPaperCustom) {
    orientation = OptGetRaw(ctx, opt::kdmPaperFreeSizeOrient);
  } else if (c == kPaperPrintFree) {
    orientation = OptGetRaw(ctx, opt::kdmPrintFreeSizeOrient);
  } else if (c >= kPaperStoredFirst && c <= kPaperStoredLast) {
    orientation = OptGet(
        ctx, static_cast<WORD>(opt::wdmFreeSize1Orient + kStoredSizeKeyStride * (c - kPaperStoredFirst)));
  }
  // An orientation of 0, the start value for codes without a key, gives 1.
  return orientation == 1 ? 0 : 1;
}
