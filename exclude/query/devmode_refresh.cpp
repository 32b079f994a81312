// KELPDrvGetDevmode and KELPDrvGetDevmodeEx: the session's working device
// mode reset, reloaded, resolved or merged with a caller's and copied out;
// KELPDrvSaveQualityData and KELPDrvRestoreQualityData.
#include <cstring>
#include <initializer_list>

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/derived/lock_helpers.h"
#include "common/devmode/devmode_defaults.h"
#include "common/devmode/option_sync.h"
#include "common/devquery/device_query_state.h"
#include "common/install/default_lists.h"
#include "common/install/install_locale.h"
#include "common/install/list_defaults.h"
#include "common/lists/quality_list.h"
#include "common/names/print_notification.h"
#include "common/optionkeys/option_keys.h"
#include "common/storage/font_lists.h"
#include "common/storage/lock_data.h"
#include "common/storage/stored_options.h"
#include "common/sys/administrator.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/tables/settings_layout.h"
#include "common/tables/size_constants.h"
#include "exclude/devquery/device_query.h"
#include "exclude/helpers/query_helpers.h"
#include "exclude/kelpdrv_exports.h"
#include "exclude/query/query_devmode.h"
#include "exclude/query/query_session.h"
#include "exclude/query/query_support.h"

namespace {

// The user items the job-control plug-in keeps, loaded at each refresh.
constexpr DWORD kUserInfoMask = 0x389F;

// The mode bits ask for extras, but the level can still hold them back: at level 10 the
// notification probe may run, the preset refresh not yet. Resolve passes false for deviceConfig,
// so it leaves the device configuration out.
void RunExtras(DriverContext* ctx, int mode, bool deviceConfig) {
  if (deviceConfig && (mode & kKelpDrvExtraDeviceConfig)) {
    if (BidiClientFlagSet(ctx)) BidiLoadClientSection(ctx);
    // Default trays are applied only after an update that succeeded.
    if (BidiUpdateQuiet(ctx)) DmApplyDefaultTrays(ctx);
  }
  if ((mode & kKelpDrvExtraPrintNotification) && QryCurrentLevel() >= 10) OptProbePrintNotification(ctx, 1);
  if ((mode & kKelpDrvExtraPresets) && QryCurrentLevel() >= 11) InstRefreshPresets(ctx, FALSE);
}

// When the defaults are locked, the settings are not rebuilt, and the stored sections, user items
// and region are left out too; the extras and the final merge run on both paths.
bool ResetToDefaults(DriverContext* ctx, int mode) {
  const bool locked = UcfFeatureEnabled(ctx, kSwitchSettingLocks, 0) && OptIsDefaultLocked(ctx);
  if (locked) {
    InstSaveLockDefaults(ctx);
  } else {
    DmResetToDefaults(ctx);
    QryResetPrivateDefaults(ctx);
    // Runs before StoreLoadSettings here, so stored values are loaded on top of the cleared
    // options; ReloadStored uses the opposite order.
    QryPrepareDevmodeRefresh(ctx, mode);
    StoreFreeFontLists(ctx);
    StoreLoadSettings(ctx);
  }
  RunExtras(ctx, mode, true);
  if (!locked) {
    StoreLoadSections(ctx->printer, kStoreDocumentSections, ctx);
    QryLoadUserInfoOptions(ctx, kUserInfoMask);
    // The user's region: its locale code and the paper and unit it implies;
    // on the machine variant whose paper follows the region, that paper.
    InstApplyLocaleCode(ctx);
    if (QryIsMachineVariant(ctx)) OptSetRaw(ctx, opt::dmPaperSize, ctx->work->install.pendingPaper);
  }
  QryMergeDevmode(ctx, nullptr, 0);
  return true;
}

bool ReloadStored(DriverContext* ctx, int mode) {
  // The new block is built before the old one is released, so a failure returns with the session's
  // settings still in place.
  BYTE* fresh = DmBuildDefault(ctx, 0);
  if (!fresh) return false;
  // The font lists are freed through ctx while the old settings block is still attached to it.
  StoreFreeFontLists(ctx);
  SysFree(ctx->settings);
  // The context owns the new block from here on; a pointer into the old settings taken earlier is
  // no longer valid.
  ctx->settings = fresh;
  StoreLoadSettings(ctx);
  QryPrepareDevmodeRefresh(ctx, mode);
  RunExtras(ctx, mode, true);
  QryResetShiftOptions(ctx);
  // Comes after the shift reset on purpose: with margins off, the zeros written here replace the
  // default X margin just set.
  if (OptGetRaw(ctx, opt::kdmFuncSelectMargin) == 0) QryResetMarginOptions(ctx);
  QryLoadUserInfoOptions(ctx, kUserInfoMask);
  // Set after the stored settings are loaded, so these two describe the present session and not
  // the one that stored them.
  OptSetRaw(ctx, opt::kdmTSE, SysIsTerminalServer(ctx->printer) ? 1 : 0);
  OptSetRaw(ctx, opt::kdmAdmin, SysIsAdministrator() ? 1 : 0);
  QryMergeDevmode(ctx, nullptr, 0);
  return true;
}

// Keeps the current settings and settles the resolution before the final merge.
void Resolve(DriverContext* ctx, int mode) {
  QryPrepareDevmodeRefresh(ctx, mode);
  RunExtras(ctx, mode, false);
  if (OptGetResolutionOptionKind(ctx) == 1) QryReevaluateResolution(ctx);
  if (QryNeedsResolutionFix(ctx)) {
    OptSetRaw(ctx, opt::kdmDstResolutionW, 600);
    OptSetRaw(ctx, opt::kdmDstResolutionH, 600);
    // Replaces the 4 that QryNeedsResolutionFix looks for, so its memory test no longer holds on
    // the next refresh.
    OptSetRaw(ctx, opt::kdmDstResolutionBoth, 3);
    // The public fields must follow the three options before the merge, which works from a copy of
    // this block.
    DmSyncPublicFromOptions(ctx->settings, ctx, 3);
  }
  QryMergeDevmode(ctx, nullptr, 0);
  // Saved after the merge so the slot holds the validated values. Macro 160 less 32 gives slot
  // 128, the same offset that QryPrepareDevmodeRefresh uses.
  if (OptGetRaw(ctx, opt::kdmUseUserMacro) == 1 && OptGetRaw(ctx, opt::kdmUserPrintMacro) == 160)
    ListSaveQualitySlot(ctx, 128);
}

// Quality options are numbers or bits; a key of another type is never put
// back from an address.
bool IsNumberType(const OptionKey* key) {
  const UINT t = TblValueType(key->typeCode);
  return (t >= kVtS8 && t <= kVtU32) || TblIsBitType(t);
}

// A null out still returns the size, after the refresh has been done. Otherwise out must have room
// for OptDmSize() bytes.
int CopyOut(DriverContext* ctx, void* out) {
  if (out) std::memcpy(out, ctx->settings, OptDmSize());
  return static_cast<int>(OptDmSize());
}

// The session, its context with settings and its printer opened for the
// query; null (with last error 100 when the session exists) otherwise.
DriverContext* Begin(int handle, QryPrinterScope** scope) {
  DriverContext* ctx = QryContextOf(handle);
  if (!ctx || !ctx->settings) return nullptr;
  *scope = new QryPrinterScope(ctx);
  if (!(*scope)->ok()) {
    delete *scope;
    *scope = nullptr;
    QrySetLastError(handle, kQryErrGeneral);
    return nullptr;
  }
  // Each query that gets its printer open starts with the chapter flag cleared.
  if (QrySession* s = QryLookupSession(handle))
    if (s->block) s->block->chapterChanged = 0;
  return ctx;
}

}  // namespace

// Expects the printer to be open already, as Begin leaves it. The mode bits are tested in a fixed
// order: defaults win over stored, and stored over resolve, when several are set. Each path ends
// by merging the settings with themselves, then the block is copied out. The result is the size in
// bytes, or -1.
int QryRefreshDevmode(DriverContext* ctx, int mode, void* out) {
  if (!ctx || !ctx->settings || !ctx->work) return -1;
  const int handle = QryHandleOfContext(ctx);
  const UINT64 uiModeChange = OptGetRaw(ctx, opt::kdmUIModeChange);
  bool done = false;
  if (mode & kKelpDrvModeDefaults) {
    QrySetLastError(handle, kQryErrNone);
    done = ResetToDefaults(ctx, mode);
  } else if (mode & kKelpDrvModeStored) {
    QrySetLastError(handle, kQryErrNone);
    done = ReloadStored(ctx, mode);
    if (!done) QrySetLastError(handle, kQryErrGeneral);
  } else if (mode & kKelpDrvModeResolve) {
    Resolve(ctx, mode);
    done = true;
  } else {
    QrySetLastError(handle, kQryErrMode);
  }
  // Neither failing path has reached the step that clears kdmUIModeChange, so there is nothing to
  // put back.
  if (!done) return -1;
  OptSetRaw(ctx, opt::kdmUIModeChange, uiModeChange);
  return CopyOut(ctx, out);
}

KELP_API int WINAPI KELPDrvGetDevmode(int handle, int mode, void* out) {
  QryPrinterScope* scope = nullptr;
  DriverContext* ctx = Begin(handle, &scope);
  if (!ctx) return -1;
  const int result = QryRefreshDevmode(ctx, mode, out);
  delete scope;
  return result;
}

// Any of the three refresh bits sends the call to KELPDrvGetDevmode, and callerDevmode is then
// ignored. This happens before Begin, so the printer is not opened twice.
KELP_API int WINAPI KELPDrvGetDevmodeEx(int handle, int mode, void* out, const void* callerDevmode) {
  if (mode & (kKelpDrvModeDefaults | kKelpDrvModeStored | kKelpDrvModeResolve))
    return KELPDrvGetDevmode(handle, mode, out);
  QryPrinterScope* scope = nullptr;
  DriverContext* ctx = Begin(handle, &scope);
  if (!ctx) return -1;
  int result = -1;
  // Compared whole, not as a bit: the merge mode combined with extra bits is refused.
  if (mode != kKelpDrvModeMerge) {
    QrySetLastError(handle, kQryErrMode);
  } else if (!callerDevmode) {
    QrySetLastError(handle, kQryErrMissingRecord);
  } else {
    const auto* caller = static_cast<const DEVMODEW*>(callerDevmode);
    // The caller's device mode is read only within the size its header
    // claims; a header too short to say is refused as missing.
    const DWORD size = QryClaimedDevmodeSize(caller);
    if (size == 0) {
      QrySetLastError(handle, kQryErrMissingRecord);
    } else {
      QryMergeDevmode(ctx, caller, size);
      // Read after the caller's merge, so the value kept is the one that merge left;
      // QryRefreshDevmode keeps the value from before its work.
      const UINT64 uiModeChange = OptGetRaw(ctx, opt::kdmUIModeChange);
      QryPrepareDevmodeRefresh(ctx, kKelpDrvModeMerge);
      QryResetShiftOptions(ctx);
      if (OptGetRaw(ctx, opt::kdmFuncSelectMargin) == 0) QryResetMarginOptions(ctx);
      QryLoadUserInfoOptions(ctx, kUserInfoMask);
      // The second merge validates the result once more, now that the resets and user items have
      // changed it.
      QryMergeDevmode(ctx, nullptr, 0);
      OptSetRaw(ctx, opt::kdmUIModeChange, uiModeChange);
      result = CopyOut(ctx, out);
    }
  }
  delete scope;
  return result;
}

// --- Quality data ------------------------------------------------------------------

const BYTE* QryLocateQualityValue(const OptionKey* key, const BYTE* image) {
  if (!key || !image) return nullptr;
  UINT word = 0;
  switch (TblKeySection(key->typeCode)) {
    case kSectionDevmode:
      word = kSectionStartWord1;
      break;
    case kSectionPrinter:
      word = kSectionStartWord2;
      break;
    case kSectionWork:
      word = kSectionStartWord3;
      break;
    default:
      return nullptr;
  }
  // The image holds each section's start as a low-byte-first word. Bytes 0x40 and 0x01 give 320,
  // and a key offset of 12 then leads to byte 332.
  const UINT start = static_cast<UINT>(image[word] | (image[word + 1] << 8));
  const UINT64 at = static_cast<UINT64>(start) + key->offset;
  UINT size = TblTypeSize(key->typeCode);
  // A type without a size of its own still needs one byte inside the block.
  if (size == 0) size = 1;
  // The sum is 64-bit, so a large offset cannot wrap past the check. In a block of 1000 bytes, a
  // 4-byte value may start at 996 but not at 997.
  if (at + size > OptSettingsBlockSize()) return nullptr;
  return image + at;
}

UINT64 QryRestoreQualityValue(const OptionKey* key, const BYTE* image) {
  const BYTE* p = QryLocateQualityValue(key, image);
  if (!p) return 0;
  UINT t = TblValueType(key->typeCode);
  UINT64 skip = 0;
  // Types 16 to 23 are the bits of the first byte, and the next three groups of eight are those of
  // the following bytes. Type 26 becomes 18 with skip 1, which is bit 2 of the second byte.
  if (t >= 24 && t <= 31) {
    t -= 8;
    skip = 1;
  } else if (t >= 32 && t <= 39) {
    t -= 16;
    skip = 2;
  } else if (t >= 40 && t <= 47) {
    t -= 24;
    skip = 3;
  }
  // The locate step checked only the type's own size, so the byte reached by the skip is checked
  // here.
  if (skip && p + skip >= image + OptSettingsBlockSize()) return 0;
  p += skip;
  switch (t) {
    case kVtS8:
      // The 8-bit and 16-bit signed types are sign-extended: 0xFE comes back as -2 in 64 bits. The
      // 32-bit types below are widened with zeros.
      return static_cast<UINT64>(static_cast<INT64>(static_cast<signed char>(p[0])));
    case kVtS16:
      return static_cast<UINT64>(static_cast<INT64>(static_cast<SHORT>(p[0] | (p[1] << 8))));
    case kVtI32:
    case kVtU32:
      return static_cast<UINT64>(p[0]) | (static_cast<UINT64>(p[1]) << 8) |
             (static_cast<UINT64>(p[2]) << 16) | (static_cast<UINT64>(p[3]) << 24);
    case kVtU8:
      return p[0];
    case kVtU16:
      return static_cast<UINT64>(p[0] | (p[1] << 8));
    default:
      if (t >= 16 && t <= 23) return (p[0] >> (t - 16)) & 1;
      return reinterpret_cast<UINT_PTR>(p);
  }
}

KELP_API int WINAPI KELPDrvSaveQualityData(int handle) {
  QrySession* s = QryLookupSession(handle);
  if (!s || !s->block || !s->block->qualitySnapshot || !s->context || !s->context->settings) return 0;
  // Takes the whole settings block, not just the OptDmSize() part, since the section starts and
  // offsets are resolved against it later. A new save replaces the previous one.
  std::memcpy(s->block->qualitySnapshot, s->context->settings, OptSettingsBlockSize());
  return 1;
}

// Restores key by key instead of copying the image back, so options outside the quality group keep
// their present values.
KELP_API int WINAPI KELPDrvRestoreQualityData(int handle) {
  QrySession* s = QryLookupSession(handle);
  if (!s || !s->block || !s->block->qualitySnapshot || !s->context || !s->context->settings) return 0;
  DriverContext* ctx = s->context;
  const BYTE* image = s->block->qualitySnapshot;
  const OptionKeyTable* table = ctx->keys;
  for (WORD i = 0; table && i < table->count; ++i) {
    OptionKey* key = &table->keys[i];
    if (!(key->state & kStateQualityMask) || !IsNumberType(key)) continue;
    OptStoreRaw(ctx, key, QryRestoreQualityValue(key, image));
  }
  // These three are put back whatever their state bits say, and also when the context has no key
  // table to walk.
  for (WORD id : {opt::kdmPrintMacro, opt::kdmBalanceMacro, opt::kdmUseUserMacro})
    if (OptionKey* key = OptFindKey(ctx, id)) OptStoreRaw(ctx, key, QryRestoreQualityValue(key, image));
  return 1;
}
