/*
 * Carries out the install of one printer in its several modes. InstApplyInstallData maps the
 * requested mode to a working one, builds a context and runs the steps in a fixed order: folders,
 * option values and names, listed files and packages, lists, stored printer data, and last the
 * server steps and locks. The context's settings and work area carry the results from step to
 * step. InstInstallListedFiles does the file part from the language section of the driver INI, and
 * its result decides whether the package and key steps run at all.
 */
#include "common/install/install_modes.h"

#include <cstring>

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_defaults.h"
#include "common/install/batch_install.h"
#include "common/install/default_lists.h"
#include "common/install/expand_files.h"
#include "common/install/install_files.h"
#include "common/install/install_keys.h"
#include "common/install/install_locale.h"
#include "common/install/install_markers.h"
#include "common/install/install_seams.h"
#include "common/install/list_defaults.h"
#include "common/install/model_registry.h"
#include "common/install/printer_info.h"
#include "common/lists/list_keys.h"
#include "common/names/driver_files.h"
#include "common/names/print_notification.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/confined_files.h"
#include "common/paths/data_folder.h"
#include "common/paths/ini_profile.h"
#include "common/paths/printer_data.h"
#include "common/rules/tray_presence.h"
#include "common/settingsfiles/file_path_variables.h"
#include "common/storage/fixed_printer_values.h"
#include "common/storage/font_lists.h"
#include "common/storage/lock_data.h"
#include "common/storage/stored_options.h"
#include "common/sys/file_utils.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/capability_set.h"

namespace {

// The listed files of the driver INI: as many as the install programs of the
// same INI may name.
constexpr UINT kMaxInstallFiles = 64;
constexpr WCHAR kNumInstallFiles[] = TEXT("NumInstallfiles");

// On a connection the driver INI is the print server's, and the install runs
// in the spooler's own context: a listed file may go only into the printer's
// driver folder or its data folder.
bool InsideConnectionFolders(DriverContext* ctx, const WCHAR* target) {
  WCHAR folder[kPathBuffer] = {};
  SysGetDriverDir(ctx->printer, folder, kPathBuffer);
  if (folder[0] && PathIsInsideFolder(folder, target)) return true;
  // Cleared again, so that the driver folder tested above cannot stand in for the data folder.
  folder[0] = 0;
  return SysGetDataFolder(folder, kPathBuffer, ctx) && folder[0] && PathIsInsideFolder(folder, target);
}

// Says on the debugger's output which listed file a connection did not
// install, and why.
void SayNotInstalled(const WCHAR* key, const WCHAR* target) {
  WCHAR line[2 * kPathBuffer + 128] = {};
  const DWORD size = sizeof line / sizeof line[0];
  SysCopyWhole(line, size, TEXT("KELP install: "));
  SysAppendWhole(line, size, key);
  SysAppendWhole(line, size, TEXT(" not installed on a printer connection: "));
  SysAppendWhole(line, size, target);
  SysAppendWhole(line, size, TEXT(" lies outside the printer's driver and data folders"));
  OutputDebugStringW(line);
}

// Installs one listed file; on a connection only inside its folders.
// FALSE when it was refused for that.
bool InstallListed(DriverContext* ctx, bool connection, const WCHAR* key, const WCHAR* target) {
  if (connection && !InsideConnectionFolders(ctx, target)) {
    SayNotInstalled(key, target);
    return false;
  }
  // The copy's result is dropped: a missing source or a failed write is not counted as refused,
  // and the remaining entries are still tried.
  InstInstallFromDriverDir(ctx, target, nullptr, kInstCopyIfOlder);
  return true;
}

// Without the hook the state is 0, so the tests for state 1 fail.
int ServerState(DriverContext* ctx) {
  const InstSeams& seams = InstSeamsInUse();
  return seams.serverState ? seams.serverState(ctx) : 0;
}

// The default data folder goes when the printer's data lives elsewhere now;
// never the folder in use.
void RemoveOldDefaultFolder(DriverContext* ctx) {
  WCHAR inUse[kPathBuffer] = {}, old[kPathBuffer] = {};
  SysGetDataFolder(inUse, kPathBuffer, ctx);
  // Both paths must be known and differ; when either is in doubt, the old folder stays.
  if (!SysGetDefaultDataFolder(old, kPathBuffer) || !inUse[0] || SysSamePath(inUse, old)) return;
  SysRemoveDefaultDataFolder();
}

void DeleteClientState(DriverContext* ctx) {
  WCHAR ini[kPathBuffer];
  SysJoinDataFolder(ini, kPathBuffer, kInstClientStateIni, ctx);
  // A null key removes the printer's whole section; the other printers' sections in the same INI
  // stay.
  if (ini[0] && SysFileExists(ini)) SysIniWriteString(CtxGetPrinterSection(ctx), nullptr, nullptr, ini);
}

void WriteBidiValues(HANDLE printer) {
  const DWORD zero = 0;
  const BYTE zeroByte = 0;
  StoreWritePrinterDataBinary(printer, &zero, sizeof(zero), TEXT("BidiFlag"));
  StoreWritePrinterDataBinary(printer, &zero, sizeof(zero), TEXT("BidiExFlag"));
  // "BidiFunc" is a single byte, unlike the two DWORD values above; a reader must ask for the
  // matching size.
  StoreWritePrinterDataBinary(printer, &zeroByte, sizeof(zeroByte), TEXT("BidiFunc"));
}

// Each packed value covers a run of eight keys: 10418 to 10425 and 10426 to 10433. The two events
// come after the loads, so their handlers find the lock values already in the context.
void LoadConnectionLocks(HANDLE printer, DriverContext* ctx) {
  StoreLoadPackedKeys(printer, ctx, OptFindKey(ctx, 10418), 2, kVtU8, TEXT("kdmLock000InfoBit"), 10418,
                      10425);
  StoreLoadPackedKeys(printer, ctx, OptFindKey(ctx, 10426), 2, kVtU8, TEXT("kdmLock001InfoBit"), 10426,
                      10433);
  StoreReadKeyFromPrinterData(printer, ctx, OptFindKey(ctx, opt::kdmLockDstResolutionBoth), kStoreModeNormal,
                              nullptr);
  StoreLoadLockedValues(printer, ctx);
  CtxSendEvent<kEventApplyResolutionLock>(ctx);
  CtxSendEvent<kEventApplyPresetLocks>(ctx);
}

}  // namespace

// Returns 0 only when the context is incomplete or the default sections cannot be split. A missing
// driver INI or language gives 1 with nothing installed, so the caller still goes on to its
// package and key steps.
int InstInstallListedFiles(DriverContext* ctx, DWORD flags, UINT* refused) {
  if (refused) *refused = 0;
  if (!ctx || !ctx->work || !ctx->settings) return 0;
  if (!InstSplitDefaultSections(ctx)) return 0;
  const WCHAR* language = ListGetLanguageSection(ctx);
  WCHAR driverIni[kPathBuffer];
  SysCopyWhole(driverIni, kPathBuffer, CtxGetDriverIniPath(ctx));
  if (!driverIni[0] || !language || !language[0]) return 1;
  const bool connection = CtxIsRemotePrinter(ctx) == 1;
  UINT notInstalled = 0;
  UINT n = SysIniReadInt(language, kNumInstallFiles, 0, driverIni);
  // A count of 200 is cut to 64, and the loop then reads Installfiles1 to Installfiles64.
  if (n > kMaxInstallFiles) n = kMaxInstallFiles;
  // The language's section is read once for all its entries.
  SysIniSection listed;
  // An unreadable section drops the listed files only; the default package below is still looked
  // up.
  if (n && !listed.Read(language, driverIni)) n = 0;
  for (UINT i = 1; i <= n; ++i) {
    WCHAR key[32];
    wsprintfW(key, TEXT("Installfiles%u"), i);
    WCHAR target[kPathBuffer] = {};
    listed.Get(key, TEXT(""), target, kPathBuffer);
    // An empty entry or one that cannot be expanded is a gap, not the end of the list.
    if (!target[0] || !SetFileExpandPath(target, kPathBuffer, ctx)) continue;
    if (!InstallListed(ctx, connection, key, target)) ++notInstalled;
  }
  WCHAR package[kPathBuffer] = {};
  InstIniReadText(language, kInstDefaultKst, package, kPathBuffer, driverIni);
  if (package[0]) {
    if (SysHasDrive(package)) {
      if (!InstallListed(ctx, connection, kInstDefaultKst, package)) ++notInstalled;
    } else {
      SetFileResolveDriverRelative(package, kPathBuffer, ctx);
    }
    // Tested a second time because the package may have had no drive before it was resolved;
    // without a full path neither presets nor quality are installed.
    if (SysHasDrive(package)) {
      InstInstallDefaultPresets(package, language, flags | kInstDefaultsCopy, ctx, 0, nullptr);
      InstInstallDefaultQuality(package, language, flags | kInstDefaultsCopy, ctx);
    }
  }
  if (refused) *refused = notInstalled;
  return 1;
}

int InstApplyInstallData(HANDLE printer, BYTE* devmodeOut, DWORD devmodeBytes, int mode) {
  // Three modes are variants of others. Quiet and no-connect-test run as a connection: `quiet`
  // leaves out the connection's job items, the version mark, the log file name, the server steps
  // and the locks, while `noConnect` leaves out only the server steps. With-stored runs as
  // convert-default, with the stored settings loaded into the context.
  int runAs = mode;
  bool quiet = false, noConnect = false;
  if (mode == kInstModeQuiet) {
    runAs = kInstModeConnection;
    quiet = true;
  } else if (mode == kInstModeNoConnectTest) {
    runAs = kInstModeConnection;
    noConnect = true;
  } else if (mode == kInstModeWithStored) {
    runAs = kInstModeConvertDefault;
  } else if (mode < 0 || mode > kInstModeNoConnectTest) {
    return 0;
  }
  // Goes by the requested mode, not by `runAs`, and kInstModeResetCopy gets 1 although it resets
  // to defaults like kInstModeReset.
  const WORD settingsMode = mode == kInstModeInitialize || mode == kInstModeReset ? 3 : 1;
  WORD flags = kCtxNoGlobalMutex | kCtxNoAdminTest | settingsMode;
  if (mode == kInstModeWithStored) flags |= kCtxLoadStored;
  DriverContext* ctx = InstCreateContext(printer, flags, kCtxKindUi);
  if (!ctx) return 0;
  const bool nt5 = SysIsNt5OrLater() != FALSE;
  const bool connection = CtxIsRemotePrinter(ctx) == 1;
  const bool firstKind = runAs == 0 || runAs == 1 || runAs == 3 || runAs == 4;
  const InstSeams& seams = InstSeamsInUse();
  WCHAR name[kPathBuffer];
  SysCopyWhole(name, kPathBuffer, CtxGetPrinterSection(ctx));

  InstApplyFolderKeysDriverIni(printer, name);
  InstApplyFolderKeysFamilyIni(printer, name);
  if (nt5) CtxCreateDataFolder(ctx);
  // Set back to the description's default and saved before the test below reads it, so an earlier
  // value of the printer has no say in removing the old folder.
  OptSetRaw(ctx, opt::wdmCustomFunc1, static_cast<DWORD>(DescGetDefaultValue(opt::wdmCustomFunc1, ctx)));
  StoreSaveKeys(printer, ctx, kStorePrinterSection, kStoreModeCustomFuncs);
  if (nt5 && (OptGetRaw(ctx, opt::wdmCustomFunc1) || OptGetRaw(ctx, opt::kdmHidden2Func7))) {
    WCHAR registry[kPathBuffer] = {};
    if ((runAs == kInstModeConnection && !quiet &&
         StoreResolveFolderValue(printer, TEXT("_KELPDirectoryClient"), nullptr, 0) == 1) ||
        (runAs == kInstModeConvertDefault &&
         StoreReadDriverRegistry(TEXT("_KELPDirectory"), registry, kPathBuffer)))
      RemoveOldDefaultFolder(ctx);
  }
  // Has to come before the locale defaults and the package steps, which lay their values over the
  // defaults.
  if (runAs == kInstModeReset || runAs == kInstModeResetCopy) DmResetToDefaults(ctx);
  bool batch = InstHasBatchSettings(name) != FALSE;
  InstRunExpandFiles(ctx);
  OptSetRaw(ctx, opt::kdmOSKind, nt5 ? 2 : 1);
  if (runAs != kInstModeConnection) StoreWriteHelpFileName(ctx);
  InstApplyLocaleDefaults(name, ctx);
  InstUpdatePrinterInfo(printer, 0, FALSE, ctx);
  if (runAs != kInstModeConnection) {
    // The mark that StoreIsPrinterRenamed compares with the printer's name. A connection does not
    // get it here.
    StoreWritePrinterNameMark(printer);
    StoreWriteDriverNameValue(printer);
    StoreInitDefaultFontSubstTable(printer, ctx);
  }
  DeleteClientState(ctx);

  // On 0 the packages, install keys and model registry are skipped, but the list repair and the
  // later steps still run.
  if (InstInstallListedFiles(ctx, 0)) {
    if (seams.jobIdle) seams.jobIdle(ctx);
    if (seams.jobWriteMasked) seams.jobWriteMasked(ctx, kJobInstallItems);
    if (runAs == kInstModeConnection && !quiet && seams.jobOpen) {
      seams.jobOpen(ctx);
      if (seams.jobWriteItemsAlt)
        seams.jobWriteItemsAlt(
            ctx, UcfFeatureEnabled(ctx, kSwitchJobAuthentication, 0) ? kJobConnectionItems : kJobBatchItems);
      if (seams.jobClose) seams.jobClose(ctx);
    }
    // Remembered apart from `batch`, which may turn false below: the job opened here must still be
    // closed at the end of the block.
    const bool opened = batch && seams.jobOpen;
    if (opened) seams.jobOpen(ctx);
    const int keys = InstApplyBatchKeys(ctx);
    // The settings file is tried only after the batch keys were applied. If either step gives 0,
    // the default package takes their place and `batch` is cleared, so "PackInstallDone" is not
    // written for a batch that did not go through.
    const int file = keys ? InstApplyBatchSettingsFile(0, ctx, quiet) : 0;
    if (!keys || !file) {
      InstApplyDefaultPackage(0, runAs, ctx);
      batch = false;
    }
    // This mode writes the driver INI's keys and "PresetRefresh" only, so the package and batch
    // file names in the section stay as they are.
    InstWriteInstallKeys(ctx, kInstKeysDefaults, nullptr);
    if (batch) SysIniWriteString(name, kInstPackInstallDone, TEXT("1"), CtxGetModelIniPath(ctx));
    // Written after the files and packages, so the mark does not claim this version before those
    // steps have run.
    if (runAs == kInstModeConnection && !quiet)
      SysIniWriteString(name, kInstDrvInstVersion, InstDriverVersion(), CtxGetModelIniPath(ctx));
    if (firstKind) {
      if (!connection) InstWriteModelRegistry(ctx);
    } else {
      // The answer starts at 0, so the model registry is written only when a handler of the event
      // sets it to 1.
      InstRegistryQuestion question{static_cast<DWORD64>(runAs), 0};
      CtxSendEvent<kEventAskModelRegistry>(ctx, &question);
      if (question.answer == 1) InstWriteModelRegistry(ctx);
    }
    if (opened && seams.jobClose) seams.jobClose(ctx);
  }
  InstRepairLists(ctx);
  CtxSendEvent<kEventListsRepaired>(ctx);

  if (firstKind) {
    // The trays' presence flags follow the configuration now, not only once
    // the options page's tray list has been shown.
    RuleSyncTrayPresence(ctx, nullptr);
    if (UcfFeatureEnabled(ctx, kSwitchPrintNotification, 0)) OptProbePrintNotification(ctx, 0);
    if (seams.jobClearItems) seams.jobClearItems(ctx, kJobClearedItems);
    // With server state 1 only the default font lists are saved; otherwise the printer section's
    // defaults are.
    if ((CtxHasCapability(kCapServerSyncDizuzudi) || CtxHasCapability(kCapServerSyncQmbidi)) &&
        ServerState(ctx) == 1)
      StoreSaveDefaultFontLists(printer, ctx);
    else
      StoreSavePrinterSectionDefaults(printer, ctx);
    if (InstLockDefaultsWanted(ctx) && ctx->work->lockDefaults) {
      // A snapshot of the whole settings block as it stands now; a step that changes settings has
      // to come earlier to be part of the lock defaults.
      std::memcpy(ctx->work->lockDefaults, ctx->settings, kSettingsBlockSize);
      StoreWriteLockDefaults(printer, ctx);
    }
    StoreWriteDriverFileNames(printer, ctx);
    WriteBidiValues(printer);
    if (CtxHasCapability(kCapPropertyPagePlugin) && UcfFeatureEnabled(ctx, kSwitchPrinterCapability, 0)) {
      const DWORD one = 1;
      StoreWritePrinterDataTyped(printer, &one, sizeof(one), REG_DWORD, TEXT("KCapability"));
    }
  }
  if (!quiet) StoreWriteLogFileName(runAs != kInstModeConnection, ctx);
  // A null or too small buffer is left untouched and the function still returns 1. The environment
  // defaults are set only for this output, after the lock defaults were copied.
  if ((runAs == kInstModeConvertDefault || runAs == kInstModeReset || runAs == kInstModeResetCopy) &&
      devmodeOut && devmodeBytes >= kInstDevmodeBytes) {
    DmSetEnvironmentDefaults(ctx);
    std::memcpy(devmodeOut, ctx->settings, kInstDevmodeBytes);
  }
  SysSecureDataFolder(ctx);
  if (!quiet) {
    // When a printer has both server capabilities, this branch wins and the other is not tried.
    if (CtxHasCapability(kCapServerSyncQmbidi)) {
      if (runAs == kInstModeInitialize && seams.runServerModule) seams.runServerModule(ctx);
      if (runAs == kInstModeConnection && !noConnect && ServerState(ctx) == 1 && seams.testServerReachable)
        seams.testServerReachable(ctx);
    } else if (CtxHasCapability(kCapServerSyncDizuzudi)) {
      if (runAs == kInstModeConnection && !noConnect && seams.runServerModule) seams.runServerModule(ctx);
    }
  }
  // `runAs` is what the caller asked for, `connection` what the context found; the locks are
  // loaded only when both say connection.
  if (UcfFeatureEnabled(ctx, kSwitchSettingLocks, 0) && runAs == kInstModeConnection && !quiet && connection)
    LoadConnectionLocks(printer, ctx);
  // The only release of the context: a return added anywhere above, after InstCreateContext, has
  // to release it too.
  InstReleaseContext(ctx);
  return 1;
}
