/*
 * Carries settings between the public device mode fields and the private options, in both
 * directions. DmApplyPublicToOptions turns merged public fields into options, then updates
 * resolution, paper and environment bytes and ends with validation. DmSyncPublicFromOptions goes
 * the other way, rebuilding paper items first, then duplex and media type. Both work on the
 * settings held by the context, and reach stored macros, stamps and custom sizes through the hook
 * table of DmSyncSeamsInUse. The functions that take their device mode from the options fall back
 * to those settings when given none.
 */
#include "common/devmode/option_sync.h"

#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/environment_bytes.h"
#include "common/devmode/paper_extents.h"
#include "common/devmode/paper_sync.h"
#include "common/devmode/public_fields.h"
#include "common/lookup/device_answer_keys.h"
#include "common/lookup/key_value_sets.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_transacts.h"
#include "common/sys/printer_facts.h"
#include "common/tables/capability_set.h"
#include "common/units/length_units.h"
#include "common/validators/paper_codes.h"

namespace {

using namespace opt;

// The kdmOutPaperSize value that stands for an output sheet equal to the page itself;
// DescGetOutPaperExtent answers it with the current paper's extent.
constexpr DWORD kFollowPage = 1024;
constexpr DWORD kScaleFitPercent = 100;

DWORD Raw(DriverContext* ctx, WORD id) { return static_cast<DWORD>(OptGetRaw(ctx, id)); }
void Set(DriverContext* ctx, WORD id, DWORD v) { OptSetRaw(ctx, id, v); }

// Read as signed, so a stored extent above 32767 comes out negative and fails the positive checks
// below.
SHORT S16(const BYTE* d, DWORD off) { return static_cast<SHORT>(dm::Get16(d, off)); }
DWORD Fields(const BYTE* d) { return dm::Get32(d, dm::kOffFields); }
bool Landscape(const BYTE* d) { return S16(d, dm::kOffOrientation) == 2; }
// True when every one of the given bits is set, so a length without a width does not count as a
// size.
bool Has(DWORD fields, DWORD bits) { return (fields & bits) == bits; }

// A page given by length and width: both bits, both extents positive, no paper code.
bool SizedByExtent(const BYTE* d) {
  const DWORD f = Fields(d);
  return Has(f, dm::kFieldPaperLength | dm::kFieldPaperWidth) && S16(d, dm::kOffPaperLength) > 0 &&
         S16(d, dm::kOffPaperWidth) > 0 && !(f & dm::kFieldPaperSize);
}

// dmDuplex 2 in landscape and 3 in portrait bind along the long edge.
bool WantsLongEdge(SHORT duplex, bool landscape) {
  // DmSetDuplexFromOptions holds the reverse of this mapping. The two must change together, or a
  // duplex setting would flip its binding on a round trip.
  return (duplex == DMDUP_VERTICAL && landscape) || (duplex == DMDUP_HORIZONTAL && !landscape);
}

// Takes the side from dmDuplex and the orientation together, then changes kdmDuplexType no more
// than needed to bind along that side.
void ApplyDuplex(const BYTE* w, DriverContext* ctx) {
  const SHORT a = S16(w, dm::kOffDuplex);
  const bool land = Landscape(w);
  if (a == DMDUP_VERTICAL || a == DMDUP_HORIZONTAL) {
    const bool longEdge = WantsLongEdge(a, land);
    if (Raw(ctx, kdmFuncSelectDuplex) != 0) {
      DWORD b = Raw(ctx, kdmDuplexType);
      if (longEdge) {
        // A type already in the list for the wanted direction is kept, so a finer choice survives.
        // Otherwise it moves to its counterpart: a member of the 17 list becomes 17, a member of
        // the 20 list becomes 20, and anything else becomes plain 1.
        if (!TblListHasValue(kValueListDuplexFirstDirection, static_cast<int32_t>(b)))
          b = TblListHasValue(kValueListSecondToFirst17, static_cast<int32_t>(b))   ? 17
              : TblListHasValue(kValueListSecondToFirst20, static_cast<int32_t>(b)) ? 20
                                                                                    : 1;
      } else if (!TblListHasValue(kValueListDuplexSecondDirection, static_cast<int32_t>(b))) {
        // The same move in the other direction, ending in 19, 22 or plain 3.
        b = TblListHasValue(kValueListFirstToSecond19, static_cast<int32_t>(b))   ? 19
            : TblListHasValue(kValueListFirstToSecond22, static_cast<int32_t>(b)) ? 22
                                                                                  : 3;
      }
      Set(ctx, kdmDuplexType, b);
    } else {
      // Duplex was off, so there is no earlier type to preserve and the plain type of the
      // direction is used.
      Set(ctx, kdmFuncSelectDuplex, 1);
      Set(ctx, kdmDuplexType, longEdge ? 1 : 3);
    }
  } else if (Raw(ctx, wdmCustomFunc0) == 0) {
    // Any other dmDuplex value switches duplex off, but only while wdmCustomFunc0 is 0.
    // DmSetDuplexFromOptions respects the same option from its side.
    Set(ctx, kdmFuncSelectDuplex, 0);
  }
}

// The custom page of the incoming copy fitted to a standard sheet (switched
// by capability bit 4, off in this build).
void FitCustomPage(const BYTE* in, DWORD both, DriverContext* ctx) {
  // Each early return leaves the options untouched. The fit applies only to a start-of-document
  // merge where the output follows the page and no N-up is selected, so an output size chosen
  // explicitly is not replaced.
  if (!CtxHasCapability(kCapCustomSizeFromDevmode) || !ctx->work) return;
  if (!(ctx->work->mergeFlags & kDmMergeStartDoc) || Raw(ctx, kdmHidden2Func15) != 1) return;
  if (Raw(ctx, kdmOutPaperSize) != kFollowPage || Raw(ctx, kdmFuncSelectNup) != 0) return;
  // With duplex on, only types 1 to 3 go on to the fit.
  if (Raw(ctx, kdmFuncSelectDuplex) != 0 && (Raw(ctx, kdmDuplexType) < 1 || Raw(ctx, kdmDuplexType) > 3))
    return;
  const WORD code = static_cast<WORD>(S16(in, dm::kOffPaperSize));
  LONG width = 0, length = 0;
  // Code 256 carries its size in the device mode itself, so both extents must be flagged in the
  // two copies and be positive.
  if (Has(both, dm::kFieldPaperLength | dm::kFieldPaperWidth) && code == 256 &&
      S16(in, dm::kOffPaperWidth) > 0 && S16(in, dm::kOffPaperLength) > 0) {
    width = S16(in, dm::kOffPaperWidth);
    length = S16(in, dm::kOffPaperLength);
  } else if (const auto stored = DmSyncSeamsInUse().storedCustomSize; code >= 384 && code <= 393 && stored) {
    // Stored sizes come in 1/1200 inch and are converted to tenths of a millimetre, the unit of
    // the device mode extents: 10200 is 8.5 inches, or 2159 tenths.
    DWORD w1200 = 0, l1200 = 0;
    if (!stored(ctx, code, &w1200, &l1200)) return;
    width = static_cast<LONG>(OptDeviceToUser(kUserUnitTenthMm, w1200, kSettingsDpi));
    length = static_cast<LONG>(OptDeviceToUser(kUserUnitTenthMm, l1200, kSettingsDpi));
  } else {
    return;
  }
  // An exact match in either orientation is required. Nothing has been set yet, so a page without
  // a matching sheet keeps its output settings.
  const WORD paper = DescFindPaperBySize(ctx, width, length, FALSE);
  if (paper == 0) return;
  Set(ctx, kdmOutPaperSize, paper);
  Set(ctx, kdmExtPrintArea, 2);
  Set(ctx, kdmFuncSelectScale, 1);
  Set(ctx, kdmScaleType, 1);
  Set(ctx, kdmScaleH, kScaleFitPercent);
  Set(ctx, kdmScaleV, kScaleFitPercent);
}

// An explicit length and width are used when no paper code is shared, and a shared paper code
// comes next. A shared orientation alone still recomputes the paper, because turning the page
// affects its extents.
void ApplySourcePaper(BYTE* w, const BYTE* in, DWORD both, DriverContext* ctx) {
  const DWORD code = static_cast<WORD>(S16(w, dm::kOffPaperSize));
  if (Has(both, dm::kFieldPaperLength | dm::kFieldPaperWidth) && S16(w, dm::kOffPaperWidth) > 0 &&
      S16(w, dm::kOffPaperLength) > 0 && !(both & dm::kFieldPaperSize)) {
    DmComputePaperDots(w, ctx);
  } else if (both & dm::kFieldPaperSize) {
    DmApplyPaperSize(code, dmPaperSize, ctx, w);
  } else if (both & dm::kFieldOrientation) {
    // The shared fields named no usable paper in this case, so the fields of w alone decide
    // whether its extents or its paper code are applied again.
    if (SizedByExtent(w))
      DmComputePaperDots(w, ctx);
    else if (Fields(w) & dm::kFieldPaperSize)
      DmApplyPaperSize(code, dmPaperSize, ctx, w);
  }
}

// kdmPresentUIMode, kdmBidiSupport and kdmServerClientMode from where the
// device mode is now.
void RefreshEnvironment(BYTE* w, DriverContext* ctx) {
  DmSetEnv(w, DmEnv::PresentUIMode, Raw(ctx, kdmUIModeChange) != 0 ? 1 : 0);
  DmSetEnv(w, DmEnv::BidiSupport, CtxIsBidiEnabled(ctx) ? 1 : 0);
  // Only an answer of exactly 1 counts as remote; any other result is stored as 0.
  DmSetEnv(w, DmEnv::ServerClientMode, CtxIsRemotePrinter(ctx) == 1 ? 1 : 0);
}

}  // namespace

DmSyncSeams& DmSyncSeamsInUse() {
  // Built on the first call and shared from then on. Callers get a reference, so an entry they
  // swap takes effect for later calls.
  static DmSyncSeams seam = DmDefaultSyncSeams();
  return seam;
}

bool DmDuplexBindsLongEdge(DWORD type) {
  return TblListHasValue(kValueListDuplexFirstDirection, static_cast<int32_t>(type));
}

// The incoming copy mainly tells which fields were given, while most values are read from w, the
// merged result.
void DmApplyPublicToOptions(BYTE* w, const BYTE* in, DriverContext* ctx) {
  if (!w || !in || !ctx || !ctx->settings) return;
  // A field counts only when its bit is set in both copies; one that was absent from the incoming
  // copy or dropped in the merge leaves its option alone.
  const DWORD both = Fields(in) & Fields(w);
  if (both & dm::kFieldDuplex) ApplyDuplex(w, ctx);
  // Only the low 16 bits are stored, so 0x10003 becomes 3.
  if (both & dm::kFieldMediaType) Set(ctx, kdmMediaType, dm::Get32(w, dm::kOffMediaType) & 0xFFFF);
  const auto reloadStamp = DmSyncSeamsInUse().reloadStamp;
  // The stamp is loaded again only with the watermark on, its kind allowed and a hook present.
  if (Raw(ctx, kdmFuncSelectWaterMark) != 0 &&
      TblKeyAllowsValue(kdmWmKind, static_cast<int32_t>(Raw(ctx, kdmWmKind))) && reloadStamp)
    reloadStamp(ctx, static_cast<WORD>(Raw(ctx, kdmWmID)));
  DmApplyQualityMacro(ctx);
  CtxSendEvent<kEventQualityEntryChanged>(ctx);
  DmRaiseEvent13(ctx);
  CtxUcfAction(ctx, kActionPublicApplied);
  // Has to come before DmApplyOutPaperSize, since it may replace kdmOutPaperSize, which is read
  // afresh there.
  FitCustomPage(in, both, ctx);
  // A merge from a settings file skips this step, which would otherwise overwrite the destination
  // resolution with the print quality.
  if (!(ctx->work && (ctx->work->mergeFlags & kDmMergeSettingsFile))) DmSyncResolutionFromQuality(w, ctx);
  ApplySourcePaper(w, in, both, ctx);
  DmApplyOutPaperSize(Raw(ctx, kdmOutPaperSize), kdmOutPaperSize, ctx, w);
  RefreshEnvironment(w, ctx);
  OptBuildDefaultOther(ctx);
  Set(ctx, wdmUIStart, 0);
  DmValidateOptions(w, ctx, 2);
}

void DmSyncPublicFromOptions(BYTE* w, DriverContext* ctx, int mode) {
  if (!ctx || !ctx->settings) return;
  if (!w) w = ctx->settings;
  DmSyncPaperFromOptions(w, ctx, mode);
  DmSetDuplexFromOptions(w, ctx);
  DmSetMediaTypeFromOptions(w, ctx);
}

void DmSyncPaperFromOptions(BYTE* w, DriverContext* ctx, int mode) {
  if (!ctx || !ctx->settings) return;
  if (!w) w = ctx->settings;
  // Here the destination width is the source and the print quality follows, the opposite of the
  // direction in DmApplyPublicToOptions.
  DmSyncQualityFromDestRes(w, ctx);
  DmApplyPaperSize(static_cast<WORD>(S16(w, dm::kOffPaperSize)), dmPaperSize, ctx, w);
  // The free size is a matter of the context's settings, so a separate device mode does not alter
  // it.
  if (w == ctx->settings) DmFreeSizeFollowsPage(w, ctx);
  DmApplyOutPaperSize(Raw(ctx, kdmOutPaperSize), kdmOutPaperSize, ctx, w);
  RefreshEnvironment(w, ctx);
  if (mode == 1 || mode == 3 || mode == 4) OptBuildDefaultOther(ctx);
  Set(ctx, wdmUIStart, 0);
  CtxSendEvent<kEventPaperSynced>(ctx);
  Set(ctx, kdmExtOutputEMFSpool, 1);
}

void DmSetDuplexFromOptions(BYTE* w, DriverContext* ctx) {
  if (!ctx || !ctx->settings) return;
  if (!w) w = ctx->settings;
  SHORT duplex = DMDUP_SIMPLEX;
  const SHORT now = S16(w, dm::kOffDuplex);
  if (Raw(ctx, kdmFuncSelectDuplex) != 0) {
    // With wdmCustomFunc0 set, a dmDuplex that is not two-sided stays as it is, even though the
    // duplex option is on.
    if (Raw(ctx, wdmCustomFunc0) != 0 && now != DMDUP_VERTICAL && now != DMDUP_HORIZONTAL) return;
    const DWORD t = Raw(ctx, kdmDuplexType);
    const bool land = Landscape(w);
    // Type 0 means one-sided even with duplex on. A type in the first-direction list gives
    // DMDUP_HORIZONTAL in portrait and DMDUP_VERTICAL in landscape; other types give the opposite.
    if (t == 0)
      duplex = DMDUP_SIMPLEX;
    else if (DmDuplexBindsLongEdge(t))
      duplex = land ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
    else
      duplex = land ? DMDUP_HORIZONTAL : DMDUP_VERTICAL;
  }
  dm::Put16(w, dm::kOffDuplex, static_cast<WORD>(duplex));
}

void DmSetMediaTypeFromOptions(BYTE* w, DriverContext* ctx) {
  if (!ctx || !ctx->settings) return;
  if (!w) w = ctx->settings;
  dm::Put32(w, dm::kOffMediaType, Raw(ctx, kdmMediaType));
}

void DmSyncResolutionFromQuality(BYTE*, DriverContext* ctx) {
  if (!ctx || !ctx->settings) return;
  // One value feeds both axes: a print quality of 600 sets dmYResolution and both destination
  // resolutions to 600.
  const LONG a = DmGetPrintQualityItem(ctx);
  DmSetYResolutionItem(ctx, a);
  DmSetDestResolutionW(ctx, a);
  DmSetDestResolutionH(ctx, a);
}

void DmSyncQualityFromDestRes(BYTE*, DriverContext* ctx) {
  if (!ctx || !ctx->settings) return;
  const LONG a = DmGetDestResolutionW(ctx);
  DmSetDestResolutionH(ctx, a);
  DmSetPrintQualityItem(ctx, a);
  DmSetYResolutionItem(ctx, a);
}

void DmApplyQualityMacro(DriverContext* ctx) {
  const auto apply = DmSyncSeamsInUse().applyQualityMacro;
  if (ctx && apply) apply(ctx);
}

void DmRaiseEvent11(DriverContext* ctx) { CtxSendEvent<kEventSettingsLoaded>(ctx); }
void DmRaiseEvent13(DriverContext* ctx) { CtxSendEvent<kEventPublicApplied>(ctx); }

WORD RuleRunOptionTransactById(DriverContext* ctx, WORD optionId) {
  if (!OptFindKey(ctx, optionId)) return 0;
  const DescOptionNode* node = DescFindOptionNode(optionId, ctx);
  return node ? RuleRunOptionTransact(node, ctx) : 0;
}

// The getters sign-extend 16 bits and the setters keep 16 bits, so a negative quality such as -3
// is stored as 0xFFFD and reads back as -3.
LONG DmGetPrintQualityItem(DriverContext* ctx) { return static_cast<SHORT>(Raw(ctx, dmPrintQuality)); }
LONG DmGetDestResolutionW(DriverContext* ctx) { return static_cast<SHORT>(Raw(ctx, kdmDstResolutionW)); }
LONG DmGetDestResolutionH(DriverContext* ctx) { return static_cast<SHORT>(Raw(ctx, kdmDstResolutionH)); }
void DmSetPrintQualityItem(DriverContext* ctx, LONG v) { Set(ctx, dmPrintQuality, static_cast<WORD>(v)); }
void DmSetYResolutionItem(DriverContext* ctx, LONG v) { Set(ctx, dmYResolution, static_cast<WORD>(v)); }
void DmSetDestResolutionW(DriverContext* ctx, LONG v) { Set(ctx, kdmDstResolutionW, static_cast<WORD>(v)); }
void DmSetDestResolutionH(DriverContext* ctx, LONG v) { Set(ctx, kdmDstResolutionH, static_cast<WORD>(v)); }

DWORD DmGetResolutionOverride(DriverContext*) { return 0; }

// Null text gives an empty string. With size 4, "ABCDE" becomes "ABC"; unlike strncpy, the space
// after the terminator is not filled.
void DmStrncpy(char* out, const char* text, size_t size) {
  if (!out || size == 0) return;
  size_t i = 0;
  for (; text && text[i] && i + 1 < size; ++i) out[i] = text[i];
  out[i] = 0;
}

void DmApplyPaperAfterMerge(DriverContext* ctx) {
  if (!ctx || !ctx->settings) return;
  const DWORD paper = static_cast<WORD>(Raw(ctx, dmPaperSize));
  if (ValIsUserPaperCode(paper, ctx)) DmLoadSourceCustomPaperSlot(ctx, static_cast<WORD>(paper));
  DmApplyOutPaperSize(Raw(ctx, kdmOutPaperSize), kdmOutPaperSize, ctx, ctx->settings);
}
