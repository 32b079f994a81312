// The page-size limits of the device and the resolution fallback.
#include "common/conditions/fallback_resolution.h"
#include "common/context/feature_modules.h"

#include <algorithm>
#include <cstring>

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/derived/lock_helpers.h"
#include "common/derived/paper_helpers.h"
#include "common/lookup/sheet_tables.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/os_version.h"
#include "common/tables/settings_layout.h"

namespace {

constexpr DWORD kDmPaperLength = 0x4;
constexpr DWORD kDmPaperWidth = 0x8;
constexpr DWORD kOutputFollowsPage = 1024;
constexpr WORD kScaleFitToPaper = 2;
constexpr WORD kScaleUniform = 1;
constexpr WORD kNupPoster = 9;
constexpr DWORD kPosterFirst = 0x8001;

DWORD Raw32(DriverContext* ctx, WORD id) { return static_cast<DWORD>(OptGetRaw(ctx, id)); }

bool BothAtMost(DriverContext* ctx, WORD a, WORD b, DWORD limit) {
  return Raw32(ctx, a) <= limit && Raw32(ctx, b) <= limit;
}

// The horizontal resolution of a resolution code; 0 for code 0 or a code
// without a row.
WORD ResolutionDpi(WORD code) {
  if (code == 0) return 0;
  for (const ResolutionRow* row = TblGetResolutionTable(); row->code != 0; ++row)
    if (row->code == code) return row->xDpi;
  return 0;
}

}  // namespace

bool CondIsOutPageWithinDots(DriverContext* ctx) {
  return BothAtMost(ctx, opt::kdmDstPaperWidthDot, opt::kdmDstPaperLengthDot, kDotLimit);
}

bool CondIsOutPageWithinWideDots(DriverContext* ctx) {
  return BothAtMost(ctx, opt::kdmDstPaperWidthDot, opt::kdmDstPaperLengthDot, kWideDotLimit);
}

bool CondIsSrcPageWithinWideDots(DriverContext* ctx) {
  return BothAtMost(ctx, opt::kdmSrcPaperWidthDot, opt::kdmSrcPaperLengthDot, kWideDotLimit);
}

bool CondIsScaledPageWithinDots(DriverContext* ctx) {
  int64_t w = static_cast<LONG>(Raw32(ctx, opt::kdmSrcPaperWidthDot));
  int64_t h = static_cast<LONG>(Raw32(ctx, opt::kdmSrcPaperLengthDot));
  const WORD scaleType = static_cast<WORD>(OptGetRaw(ctx, opt::kdmScaleType));
  const DWORD nupType = Raw32(ctx, opt::kdmNUPType);
  if (OptGetRaw(ctx, opt::kdmFuncSelectScale) != 0 && scaleType != kScaleFitToPaper) {
    const int64_t scaleH = static_cast<SHORT>(OptGetRaw(ctx, opt::kdmScaleH));
    const int64_t scaleV =
        scaleType == kScaleUniform ? scaleH : static_cast<SHORT>(OptGetRaw(ctx, opt::kdmScaleV));
    w = w * scaleH / 100;
    h = h * scaleV / 100;
  } else if (OptGetRaw(ctx, opt::kdmFuncSelectNup) != 0 &&
             OptGetRaw(ctx, opt::kdmNUPPOSTKind) == kNupPoster && nupType >= kPosterFirst) {
    const int64_t k = nupType - 0x8000;
    if (k == 1) {
      (w < h ? w : h) *= 2;
    } else {
      w *= k;
      h *= k;
    }
  }
  return w <= static_cast<int64_t>(kDotLimit) && h <= static_cast<int64_t>(kDotLimit);
}

CondDevmodeSeam& CondDevmodeSeamInUse() {
  static CondDevmodeSeam seam = CondDefaultDevmodeSeam();
  return seam;
}

WORD CondComputeFallbackResolution(DriverContext* ctx, int destinationMode, int lenient) {
  const DWORD fields = Raw32(ctx, opt::dmFields);
  const WORD resolutionId = destinationMode == 1 ? opt::kdmDstResolutionW : opt::dmPrintQuality;

  // A locked resolution replaces the chosen one. A lock without a resolution
  // row has nothing to replace it with: the step is left out.
  bool locked = false;
  DWORD lock = 0;
  DWORD old = 0;
  if (UcfFeatureEnabled(ctx, kSwitchSettingLocks, 0) && OptIsResolutionLocked(ctx)) {
    lock = ResolutionDpi(static_cast<WORD>(OptGetRaw(ctx, opt::kdmLockDstResolutionBoth)));
    if (lock != 0) {
      locked = true;
      old = static_cast<WORD>(OptGetRaw(ctx, resolutionId));
      OptSetRaw(ctx, resolutionId, lock);
    }
  }

  // Mode 1 answers a judge (condition 835): the items it re-derives to answer
  // are put back afterwards, so that testing a value never replaces the print
  // quality or the paper items the settings hold (the device-mode section and
  // the work section, where deriving the paper also writes the custom size
  // being edited); only the locked resolution stored above stays.
  BYTE kept[kPrinterSectionStart - kDevmodeSectionStart];  // the device-mode section
  BYTE keptWork[kSettingsBlockSize - kWorkSectionStart];   // the work section
  const bool restore = destinationMode == 1 && ctx->settings != nullptr;
  if (restore) {
    std::memcpy(kept, ctx->settings, sizeof(kept));
    std::memcpy(keptWork, ctx->settings + kWorkSectionStart, sizeof(keptWork));
  }

  // The resolution-override hook of mode 0 never answers; the items are
  // re-derived from the settings.
  const CondDevmodeSeam& dm = CondDevmodeSeamInUse();
  if (destinationMode == 1) {
    if (dm.syncQualityFromDestRes != nullptr) dm.syncQualityFromDestRes(ctx);
  } else if (dm.syncResolutionFromQuality != nullptr) {
    dm.syncResolutionFromQuality(ctx);
  }
  const PaperSyncSeam& paper = DerPaperSyncSeam();
  if (destinationMode == 0 && (fields & kDmPaperLength) != 0 && (fields & kDmPaperWidth) != 0) {
    if (dm.computePaperDots != nullptr) dm.computePaperDots(ctx);
  } else if (paper.applyPaperSize != nullptr) {
    paper.applyPaperSize(ctx, Raw32(ctx, opt::dmPaperSize));
  }
  if (paper.applyOutPaperSize != nullptr) paper.applyOutPaperSize(ctx, Raw32(ctx, opt::kdmOutPaperSize));

  bool fits = true;
  if (static_cast<SHORT>(OptGetRaw(ctx, opt::dmPrintQuality)) > static_cast<SHORT>(kFallbackResolution)) {
    const BYTE loadShare = static_cast<BYTE>(OptGetRaw(ctx, opt::kdmLoadShare));
    if (loadShare <= 2) {
      if (SysIsWin9x()) {
        fits = BothAtMost(ctx, opt::kdmSrcPaperWidthDot, opt::kdmSrcPaperLengthDot, kDotLimit) &&
               CondIsOutPageWithinWideDots(ctx);
      } else if (Raw32(ctx, opt::kdmOutPaperSize) == kOutputFollowsPage) {
        fits = CondIsSrcPageWithinWideDots(ctx);
      } else {
        fits = CondIsOutPageWithinWideDots(ctx);
      }
    } else {
      fits = CondIsOutPageWithinDots(ctx) && CondIsScaledPageWithinDots(ctx);
    }
  }
  if (restore) {
    std::memcpy(ctx->settings, kept, sizeof(kept));
    std::memcpy(ctx->settings + kWorkSectionStart, keptWork, sizeof(keptWork));
  }
  DWORD r = fits ? 0 : kFallbackResolution;
  if (locked) {
    if (lenient == 1 ? old <= r : old == r)
      r = 0;
    else
      r = std::min(r, lock);
  }
  return static_cast<WORD>(r);
}

WORD CondGetFallbackResolution(DriverContext* ctx) { return CondComputeFallbackResolution(ctx, 0, 0); }
WORD CondGetFallbackResolutionLenient(DriverContext* ctx) { return CondComputeFallbackResolution(ctx, 1, 1); }
