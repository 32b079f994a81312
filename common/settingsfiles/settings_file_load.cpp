// Loading a settings file into a context: the section (the driver's when the
// file has one, else the printer's), the engine with its header and lock
// checks, the extended range and, after a plain load, the steps that bring
// the loaded settings into line (stored lists, colour matching of files from
// older systems, job control, the merge).
#include <optional>

#include "common/context/context_fields.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_merge.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/file_names.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/default_file_conversion.h"
#include "common/settingsfiles/file_path_variables.h"
#include "common/settingsfiles/printer_name_swap.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/sys/locks.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"

namespace {

constexpr WORD kConfigFirst = 10001;
constexpr WORD kConfigLast = 10434;
constexpr WORD kSpecialFirst = opt::wdmSpecial1;  // wdmSpecial1..16: kept across a load
constexpr WORD kSpecialCount = 16;
constexpr DWORD kMergeAfterLoad = kDmMergeSettingsFile | kDmMergeInput;
constexpr DWORD kIcmStateFlags = 0x01800000;  // bits 23 and 24 of the change word
constexpr BYTE kPresetNone = 255;

// A foreign quality file is rebuilt from the data folder's default quality
// file of the same name.
void RebuildQualityFile(const WCHAR* path, DriverContext* ctx) {
  WCHAR source[kPathBuffer];
  if (SetFileGetQualityPath(source, path, kPathBuffer, ctx))
    SetFileCopySections(path, source, kSfQuality, ctx);
}

void AfterPlainLoad(DriverContext* ctx, DWORD osKind, const UINT64 (&specials)[kSpecialCount]) {
  const SetFileSeams& seams = SetFileSeamsInUse();
  for (WORD i = 0; i < kSpecialCount; ++i) OptSetRaw(ctx, static_cast<WORD>(kSpecialFirst + i), specials[i]);
  if (seams.storeLoadedSizesAndStamp) seams.storeLoadedSizesAndStamp(ctx);
  // A file from an older system kind carries no colour matching of ours.
  if (osKind == 0 || osKind == 1) {
    OptSetRaw(ctx, opt::dmICMMethod, 1);
    OptSetRaw(ctx, opt::dmICMIntent, 1);
    OptClearChangeFlags(ctx, kIcmStateFlags);
    OptSetRaw(ctx, opt::kdmColorMatching, 0);
    OptSetRaw(ctx, opt::kdmICMType, static_cast<DWORD>(DescGetDefaultValue(opt::kdmICMType, ctx)));
    OptSetRaw(ctx, opt::kdmICMIntent, static_cast<DWORD>(DescGetDefaultValue(opt::kdmICMIntent, ctx)));
  }
  DWORD fields = static_cast<DWORD>(OptGetRaw(ctx, opt::dmFields));
  fields = osKind == 0 || osKind == 3 ? fields | DM_MEDIATYPE : fields & ~static_cast<DWORD>(DM_MEDIATYPE);
  OptSetRaw(ctx, opt::dmFields, fields);
  OptSetRaw(ctx, opt::kdmOSKind, osKind);
  if (seams.storeLoadedQuality) seams.storeLoadedQuality(ctx);
  OptSetRaw(ctx, opt::kdmPresetNo, kPresetNone);
  const bool uiModeChange = OptGetRaw(ctx, opt::kdmUIModeChange) == 1;
  if (uiModeChange) OptSetRaw(ctx, opt::kdmUIModeChange, 0);
  if (seams.applyLocaleCode) seams.applyLocaleCode(ctx);
  if (seams.jobControlExchange) {
    PrinterNameSwap own(ctx, SetFileOwnPrinterName(ctx));
    seams.jobControlExchange(ctx);
  }
  const bool adjust = seams.holdAdjustModeAtMerge && OptGetRaw(ctx, opt::kdmAdjustMode) == 1;
  if (adjust) OptSetRaw(ctx, opt::kdmAdjustMode, 0);
  DmMergeIncoming(ctx, nullptr, kMergeAfterLoad);
  if (adjust) OptSetRaw(ctx, opt::kdmAdjustMode, 1);
  CtxSendEvent<kEventSettingsLoaded>(ctx);
  if (uiModeChange) OptSetRaw(ctx, opt::kdmUIModeChange, 1);
}

}  // namespace

int SetFileLoad(const WCHAR* path, DWORD mode, DriverContext* ctx) {
  if (!ctx || !ctx->keys || !ctx->settings || !ctx->work) return 0;
  if (!SysHasDrive(path)) {
    CtxSetLastError(ctx, kSfOk);
    return 0;
  }
  // The messages of the checks wait until the mutex is released.
  SetFileMessageHold messages;
  SysGlobalMutexScope lock(ctx);
  if (!lock.held()) return 0;
  const bool plain = (mode & ~static_cast<DWORD>(kSfRead | kSfQuiet)) == 0;

  // The driver's section is taken when the file has one.
  std::optional<PrinterNameSwap> section;
  if (plain || (mode & kSfPresetFilterOnWrite)) {
    const WCHAR* driver = CtxGetDriverName(ctx);
    WCHAR version[16] = {};
    SysIniReadString(driver, kSfKeyVersion, TEXT("*"), version, 16, path);
    if (lstrcmpW(version, TEXT("*")) != 0) section.emplace(ctx, driver);
  }

  DWORD osKind = 0;
  UINT64 specials[kSpecialCount] = {};
  if (plain) {
    osKind = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmOSKind));
    for (WORD i = 0; i < kSpecialCount; ++i)
      specials[i] = OptGetRaw(ctx, static_cast<WORD>(kSpecialFirst + i));
  }

  int result = SetFileTransferItems(path, mode | kSfRead, ctx);
  const INT e = CtxGetLastError(ctx);
  // A refused file (foreign header, conflict with the locks) changes nothing:
  // neither the extended range nor the steps after a load run for it.
  const bool taken = e == kSfOk;
  int result2 = 1;
  if (taken)
    result2 = SetFileTransferRange(path, mode | kSfRead, ctx, kConfigFirst, kConfigLast);
  else if (e == kSfLocked)
    result2 = 0;
  if (result) {
    if (result2 == 0) {
      result = 0;
    } else if (e == kSfHeaderMismatch && (mode & kSfQuality)) {
      RebuildQualityFile(path, ctx);
      result = 1;
    }
  }
  if (plain && taken) AfterPlainLoad(ctx, osKind, specials);
  CtxSetLastError(ctx, e);
  return result;
}
