// Derived paper answers.
#include "common/derived/paper_helpers.h"

#include "common/context/feature_modules.h"
#include "common/lookup/paper_tables.h"
#include "common/optionkeys/option_keys.h"
#include "common/units/length_units.h"
#include "common/valuemap/option_choices.h"

namespace {

constexpr DWORD kOutSameAsPage = 1024;
constexpr DWORD kScaleFitToPaper = 2;

DWORD Raw(DriverContext* ctx, WORD id) { return static_cast<DWORD>(OptGetRaw(ctx, id, nullptr)); }

// The range starts at 1025: code 1024, same as page, is handled separately by the callers.
bool IsStandardOutput(DWORD out) { return out >= 1025 && out <= 1028; }

// The scale type counts only while scaling is switched on; a type of 2 left behind with scaling
// off is ignored.
bool IsFitToPaperScaling(DriverContext* ctx) {
  return Raw(ctx, opt::kdmFuncSelectScale) != 0 && Raw(ctx, opt::kdmScaleType) == kScaleFitToPaper;
}

}  // namespace

BOOL OptIsLetterRegion(DriverContext* ctx) {
  bool letter = Raw(ctx, opt::kdmDriverType) != 0 && Raw(ctx, opt::kdmLocaleID) != 0;
  // Only the value 1 inverts the region; other non-zero values have no effect.
  if (Raw(ctx, opt::kdmHiddenFunc16) == 1) letter = !letter;
  return letter ? TRUE : FALSE;
}

DWORD OptGetStandardPaperSize(DriverContext* ctx) {
  // The answer starts at 0, so when nothing fills it in, the larger sizes, Tabloid or A3, are
  // chosen.
  UcfStandardPaperEvent answer{0};
  CtxSendEvent<kEventStandardPaper>(ctx, &answer);
  const bool letter = OptIsLetterRegion(ctx) != FALSE;
  if (answer.value == 1) return letter ? 1 : 9;  // Letter, A4
  return letter ? 3 : 8;                         // Tabloid, A3
}

BOOL TblPaperInRegionList(DriverContext* ctx, DWORD paper) {
  return LkpPaperInRegionListFor(nullptr, OptGetStandardPaperSize(ctx), paper) ? TRUE : FALSE;
}

// Each test can only rule the fit out; the region list gives the final answer. Output codes 1024
// to 1028 qualify, and scaling must be either off or set to fit to paper.
BOOL OptCheckFitToStandardSize(DriverContext* ctx) {
  const DWORD out = Raw(ctx, opt::kdmOutPaperSize);
  if ((Raw(ctx, opt::kdmFrontFunc) & 8) == 0 || Raw(ctx, opt::kdmExtOutput2A4Fit) == 0) return FALSE;
  if (out < kOutSameAsPage || out > 1028) return FALSE;
  const DWORD method = Raw(ctx, opt::kdmPrnMethod);
  if (method == 5 || method == 7) return FALSE;
  if (Raw(ctx, opt::kdmFuncSelectScale) != 0 && Raw(ctx, opt::kdmScaleType) != kScaleFitToPaper) return FALSE;
  const DWORD paper = Raw(ctx, opt::dmPaperSize);
  // A page already of the standard size needs no fitting, whatever the region list holds.
  if (paper == OptGetStandardPaperSize(ctx)) return FALSE;
  return TblPaperInRegionList(ctx, paper);
}

// Turns the output codes 1024 to 1028 into a real paper code. With output 1024, page 8 and
// standard size 9, the result is 9 if the fit check passes and 8 if not; other codes are returned
// as they are.
DWORD OptGetOutputPaperSize(DriverContext* ctx) {
  const DWORD out = Raw(ctx, opt::kdmOutPaperSize);
  if (out == kOutSameAsPage) {
    return OptCheckFitToStandardSize(ctx) ? OptGetStandardPaperSize(ctx) : Raw(ctx, opt::dmPaperSize);
  }
  if (IsStandardOutput(out)) return OptGetStandardPaperSize(ctx);
  return out;
}

// The seam is filled with the defaults on the first call; later calls return the same object, so a
// replaced function pointer stays in force for the whole process.
PaperSyncSeam& DerPaperSyncSeam() {
  static PaperSyncSeam seam = DerDefaultPaperSyncSeam();
  return seam;
}

void DerSyncFitScale(DriverContext* ctx) {
  const DWORD out = Raw(ctx, opt::kdmOutPaperSize);
  if (IsStandardOutput(out) || IsFitToPaperScaling(ctx)) {
    const LONG srcWidth = static_cast<LONG>(OptGet(ctx, opt::kdmSrcPaperWidthDot, nullptr));
    const LONG srcLength = static_cast<LONG>(OptGet(ctx, opt::kdmSrcPaperLengthDot, nullptr));
    // Without a source size there is no ratio; the scale keys keep their values.
    if (srcWidth == 0 || srcLength == 0) return;
    const LONG byWidth =
        OptMulDiv(static_cast<LONG>(OptGet(ctx, opt::kdmDstPaperWidthDot, nullptr)), 100, srcWidth);
    const LONG byLength =
        OptMulDiv(static_cast<LONG>(OptGet(ctx, opt::kdmDstPaperLengthDot, nullptr)), 100, srcLength);
    // The smaller ratio keeps the page inside the output in both directions. A 1000 x 2000 source
    // on a 500 x 1500 destination gives 50 and 75, so both keys get 50.
    const LONG scale = byWidth < byLength ? byWidth : byLength;
    OptSet(ctx, opt::kdmScaleH, static_cast<UINT64>(static_cast<DWORD>(scale)));
    OptSet(ctx, opt::kdmScaleV, static_cast<UINT64>(static_cast<DWORD>(scale)));
  } else if (out == kOutSameAsPage && Raw(ctx, opt::kdmFuncSelectScale) == 0) {
    // This resets a ratio left by an earlier fit. A scale chosen with scaling switched on does not
    // come here and is kept.
    OptSetRaw(ctx, opt::kdmScaleH, 100);
    OptSetRaw(ctx, opt::kdmScaleV, 100);
  }
}

void OptSyncPaperKeys(DriverContext* ctx, int kind) {
  const PaperSyncSeam& seam = DerPaperSyncSeam();
  switch (kind) {
    case kPaperSyncChanged: {
      // The order matters: source paper first, then output paper, and the scale last, because its
      // ratios are computed from the source and destination sizes.
      if (seam.applyPaperSize != nullptr) seam.applyPaperSize(ctx, Raw(ctx, opt::dmPaperSize));
      const DWORD out = Raw(ctx, opt::kdmOutPaperSize);
      if (seam.applyOutPaperSize != nullptr) {
        // Codes 1025 to 1028 are resolved to the region's paper, but 1024 is passed on unchanged,
        // so the seam function must accept it.
        seam.applyOutPaperSize(ctx, IsStandardOutput(out) ? OptGetStandardPaperSize(ctx) : out);
      }
      DerSyncFitScale(ctx);
      break;
    }
    case kPaperSyncCustomSource:
    case kPaperSyncCustomOutput: {
      const DWORD paper = Raw(ctx, kind == kPaperSyncCustomSource ? opt::dmPaperSize : opt::kdmOutPaperSize);
      // The stored codes map to slots by their distance from 384, so 386 loads slot 2. Any other
      // paper, the free sizes included, loads nothing.
      if (paper >= 384 && paper <= 393 && seam.loadCustomSize != nullptr) {
        seam.loadCustomSize(ctx, static_cast<int>(paper - 384));
      }
      break;
    }
    default:
      break;
  }
}
