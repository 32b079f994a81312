// The device-mode helpers of a driver-query session: copies for what-if
// evaluation, the merge that keeps finishing choices, the validation, the
// refresh preparation, the shift and margin resets and the resolution fix.
#include <cstring>
#include <initializer_list>

#include "common/conditions/fallback_resolution.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/derived/paper_helpers.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/option_sync.h"
#include "common/devmode/paper_sync.h"
#include "common/lists/quality_list.h"
#include "common/lookup/key_controls.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_transacts.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/tables/option_ids.h"
#include "common/tables/size_constants.h"
#include "exclude/query/query_devmode.h"
#include "exclude/query/query_session.h"
#include "exclude/query/query_support.h"

namespace {

// Works on the session's settings block, ctx->settings, in place. QryValidateDevmode merges a
// device mode into it, and QryMergeDevmode wraps that step so that finishing choices outlast it.
// The prepare and reset helpers are run between loading settings and that merge, so the merge sees
// their results. The resolution helpers decide whether the paper at hand can be printed at the
// chosen resolution, and they too write to the block while they test. Without a context or
// settings, the helpers leave everything alone.
constexpr DWORD kMergeOwn = 0x2260000A;
constexpr DWORD kMergeCaller = 0x2220000A;
constexpr DWORD kPaperExtentFields = DM_PAPERLENGTH | DM_PAPERWIDTH;

// The way through INT64 keeps the sign of a negative default: -1 is stored with all 64 bits set,
// not as a large 32-bit number.
void SetDefault(DriverContext* ctx, WORD id) {
  OptSetRaw(ctx, id, static_cast<UINT64>(static_cast<INT64>(DescGetDefaultValue(id, ctx))));
}

}  // namespace

// The caller owns the copy and hands it back through QryRestoreDevmode or frees it with SysFree;
// null means no settings or no memory.
BYTE* QrySnapshotDevmode(DriverContext* ctx) {
  if (!ctx || !ctx->settings) return nullptr;
  auto* copy = static_cast<BYTE*>(SysAllocZero(OptDmSize()));
  if (copy) std::memcpy(copy, ctx->settings, OptDmSize());
  return copy;
}

// Frees the copy whether or not it is put back, so the pointer is dead after this call.
void QryRestoreDevmode(DriverContext* ctx, BYTE* copy, int putBack) {
  if (!copy) return;
  if (putBack && ctx && ctx->settings) std::memcpy(ctx->settings, copy, OptDmSize());
  SysFree(copy);
}

DWORD QryClaimedDevmodeSize(const DEVMODEW* devmode) {
  if (!devmode) return 0;
  const auto* p = reinterpret_cast<const BYTE*>(devmode);
  const DWORD publicSize = dm::Get16(p, dm::kOffSize);
  // The header must at least reach the field mask the merge reads first.
  if (publicSize < dm::kOffFields + 4) return 0;
  // Both parts are 16-bit, so the sum cannot overflow: a public size of 220 with 1000 extra bytes
  // claims 1220.
  return publicSize + dm::Get16(p, dm::kOffDriverExtra);
}

// With a null devmode the settings are merged with a copy of themselves, and the size passed in is
// ignored.
void QryValidateDevmode(DriverContext* ctx, const DEVMODEW* devmode, DWORD size) {
  if (!ctx || !ctx->settings) return;
  const BYTE* source = nullptr;
  BYTE* copy = nullptr;
  DWORD flags = kMergeCaller;
  if (devmode) {
    source = reinterpret_cast<const BYTE*>(devmode);
  } else {
    copy = QrySnapshotDevmode(ctx);
    // Without memory for the copy the merge is left out.
    if (!copy) return;
    source = copy;
    size = OptDmSize();
    flags = kMergeOwn;
  }
  DWORD length = 0, width = 0;
  bool keepExtent = false;
  // Both the size given and the header's own public size must reach past the paper width before
  // these fields are read.
  if (size >= dm::kOffPaperWidth + 2 && dm::Get16(source, dm::kOffSize) >= dm::kOffPaperWidth + 2) {
    const DWORD fields = dm::Get32(source, dm::kOffFields);
    length = dm::Get16(source, dm::kOffPaperLength);
    width = dm::Get16(source, dm::kOffPaperWidth);
    // A custom extent counts only with both field bits set and both sides nonzero: 2970 by 2100 is
    // kept, 2970 by 0 is not.
    keepExtent = (fields & kPaperExtentFields) == kPaperExtentFields && length && width;
  }
  DmMergeIncomingFrom(ctx, source, size, flags);
  // The extent was read before the merge and is written over its result. Clearing DM_PAPERSIZE
  // leaves the two lengths, not a form number, as the paper's description.
  if (keepExtent) {
    BYTE* w = ctx->settings;
    dm::Put32(w, dm::kOffFields,
              (dm::Get32(w, dm::kOffFields) | kPaperExtentFields) & ~static_cast<DWORD>(DM_PAPERSIZE));
    dm::Put16(w, dm::kOffPaperLength, static_cast<WORD>(length));
    dm::Put16(w, dm::kOffPaperWidth, static_cast<WORD>(width));
  }
  if (TblFindKeyControl(ctx, opt::kdmMediaType))
    if (const DescOptionNode* node = QryFindOptionNode(opt::kdmMediaType, ctx))
      RuleRunOptionTransact(node, ctx);
  SysFree(copy);
}

void QryMergeDevmode(DriverContext* ctx, const DEVMODEW* devmode, DWORD size) {
  if (!ctx || !ctx->settings) return;
  // Each row pairs a select option with the type option whose value is carried over the merge.
  static const WORD kPairs[][2] = {{opt::kdmFuncSelectDuplex, opt::kdmDuplexType},
                                   {opt::kdmFuncSelectStaple, opt::kdmStapleType},
                                   {opt::kdmFuncSelectPunch, opt::kdmPunchType},
                                   {opt::kdmFuncSelectFold, opt::kdmFoldType}};
  bool shown[4] = {};
  UINT64 kept[4] = {};
  for (int i = 0; i < 4; ++i) {
    const DescOptionNode* node = QryFindOptionNode(kPairs[i][0], ctx);
    // A type is remembered only where value 0 of its select option has display state 1; the same
    // test is made again after the merge, and both must hold for the type to be put back.
    shown[i] = node && RuleGetValueDisplayState(node, 0, ctx) == 1;
    if (shown[i]) kept[i] = OptGetRaw(ctx, kPairs[i][1]);
  }
  const bool adjust = OptGetRaw(ctx, opt::kdmAdjustMode) == 1;
  // Adjust mode is off while the validation runs. If it was 1 before, it is 1 again afterwards,
  // whatever the merge brought.
  if (adjust) OptSetRaw(ctx, opt::kdmAdjustMode, 0);
  QryValidateDevmode(ctx, devmode, size);
  if (adjust) OptSetRaw(ctx, opt::kdmAdjustMode, 1);
  for (int i = 0; i < 4; ++i) {
    if (!shown[i]) continue;
    const DescOptionNode* node = QryFindOptionNode(kPairs[i][0], ctx);
    if (node && RuleGetValueDisplayState(node, 0, ctx) == 1) OptSetRaw(ctx, kPairs[i][1], kept[i]);
  }
  // Collate follows the sort choice, so it is derived last, from the merged value.
  OptSetRaw(ctx, opt::dmCollate, OptGetRaw(ctx, opt::kdmFuncSelectSort) != 0 ? 1 : 0);
}

// Bit 4 of mode leaves the user macro alone, and bit 1 clears it. Bit 2, below level 6, refreshes
// only the four plane options from the macro's slot. kdmUIModeChange is zeroed here, so callers
// that need it save it first.
void QryPrepareDevmodeRefresh(DriverContext* ctx, int mode) {
  if (!ctx || !ctx->settings) return;
  OptSetRaw(ctx, opt::kdmUIModeChange, 0);
  OptSetRaw(ctx, opt::kdmPresentUIMode, 0);
  OptClearChangeFlags(ctx, 0x4000000);
  if (!(mode & 4)) {
    if (mode & 1) {
      OptSetRaw(ctx, opt::kdmUseUserMacro, 0);
      OptSetRaw(ctx, opt::kdmUserPrintMacro, 0);
    } else if ((mode & 2) && QryCurrentLevel() < 6 && OptGetRaw(ctx, opt::kdmUseUserMacro) == 1) {
      const UINT64 macro = OptGetRaw(ctx, opt::kdmUserPrintMacro);
      // Macros 32 to 39 stand for slots 0 to 7, so macro 35 loads slot 3.
      if (macro >= 32 && macro <= 39) {
        static const WORD kPlanes[] = {opt::kdmPlaneUseCMYKCyan, opt::kdmPlaneUseCMYKMagenta,
                                       opt::kdmPlaneUseCMYKYellow, opt::kdmPlaneUseCMYKBlack};
        UINT64 planes[4] = {};
        // Loading the slot overwrites current options, so it happens between push and pop; the
        // four plane values wait in locals and are written after the pop.
        CtxSnapshotPush(ctx);
        ListLoadQualitySlot(ctx, static_cast<int>(macro - 32));
        for (int i = 0; i < 4; ++i) planes[i] = OptGetRaw(ctx, kPlanes[i]);
        CtxSnapshotPop(ctx, TRUE);
        for (int i = 0; i < 4; ++i) OptSetRaw(ctx, kPlanes[i], planes[i]);
      }
    }
  }
  OptSyncPaperKeys(ctx, 1);
}

void QryResetPrivateDefaults(DriverContext* ctx) {
  if (!ctx || !ctx->settings) return;
  // This library runs on Windows NT only: the Windows 9x header rewrite has
  // no place here; the platform byte is kept up to date.
  OptSetRaw(ctx, opt::kdmOSKind, SysIsNt5OrLater() ? 2 : 1);
}

void QryResetShiftOptions(DriverContext* ctx) {
  if (!ctx || !ctx->settings) return;
  // A nonzero answer for the Y margin ends the reset with direction and X margin untouched.
  if (QryNumericRange(opt::kdmShiftMarginY, nullptr, nullptr, ctx)) return;
  SetDefault(ctx, opt::kdmShiftDir);
  SetDefault(ctx, opt::kdmShiftMarginX);
}

void QryResetMarginOptions(DriverContext* ctx) {
  if (!ctx || !ctx->settings) return;
  SetDefault(ctx, opt::kdmShiftDir);
  // Relies on the order of the option ids: whatever lies between these two, ends included, is set
  // to 0. An id added inside the range is cleared as well.
  for (WORD id = opt::kdmShiftMarginX; id <= opt::kdmHFFuncSelectString; ++id) OptSetRaw(ctx, id, 0);
  for (WORD id : {opt::kdmFunc2SelectEdgeCorner, opt::kdmFuncSelectCrops, opt::kdmFuncSelectCropsFirst,
                  opt::kdmCreepMarginInside, opt::kdmCreepMarginOutside})
    OptSetRaw(ctx, id, 0);
}

void QryReevaluateResolution(DriverContext* ctx) {
  if (!ctx || !ctx->settings) return;
  // The prompt option is 1 only around the transact and ends at 0 even when no node is found.
  OptSetRaw(ctx, opt::wdmCtrlWorkPrompt, 1);
  if (const DescOptionNode* node = QryFindOptionNode(opt::kdmDstResolutionBoth, ctx))
    RuleRunOptionTransact(node, ctx);
  OptSetRaw(ctx, opt::wdmCtrlWorkPrompt, 0);
}

// Not a pure test: it syncs the quality and recomputes the paper sizes in the working settings
// before it measures.
int QryPaperFitsResolution(DriverContext* ctx) {
  if (!ctx || !ctx->settings) return 0;
  BYTE* w = ctx->settings;
  DmSyncQualityFromDestRes(w, ctx);
  if ((dm::Get32(w, dm::kOffFields) & kPaperExtentFields) == kPaperExtentFields)
    DmComputePaperDots(w, ctx);
  else
    DmApplyPaperSize(static_cast<DWORD>(OptGetRaw(ctx, opt::dmPaperSize)), opt::dmPaperSize, ctx, w);
  DmApplyOutPaperSize(static_cast<DWORD>(OptGetRaw(ctx, opt::kdmOutPaperSize)), opt::kdmOutPaperSize, ctx, w);
  // A print quality of 600 is accepted without measuring the page.
  if (OptGetRaw(ctx, opt::dmPrintQuality) == 600) return 1;
  return CondIsOutPageWithinDots(ctx) && CondIsScaledPageWithinDots(ctx) ? 1 : 0;
}

int QryNeedsResolutionFix(DriverContext* ctx) {
  if (!ctx || !ctx->settings || OptGetRaw(ctx, opt::kdmMachineID) != 130) return 0;
  if (!QryPaperFitsResolution(ctx)) return 1;
  // The memory must equal this figure exactly: 160 when both CFUnit options are set, otherwise 32.
  // With neither set, a value of 64 does not ask for the fix.
  const UINT64 memory =
      OptGetRaw(ctx, opt::kdmOutOptionSupportCFUnit) && OptGetRaw(ctx, opt::kdmOutputOptionTypeCFUnit) ? 160
                                                                                                       : 32;
  return OptGetRaw(ctx, opt::kdmSourceOptionTypeDuplex) && OptGetRaw(ctx, opt::kdmFuncSelectDuplex) &&
                 OptGetRaw(ctx, opt::kdmPrinterMemory) == memory &&
                 OptGetRaw(ctx, opt::kdmDstResolutionBoth) == 4
             ? 1
             : 0;
}
