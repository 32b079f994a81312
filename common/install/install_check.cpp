#include "common/install/install_check.h"

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/devmode/devmode_version.h"
#include "common/install/batch_install.h"
#include "common/install/install_keys.h"
#include "common/install/install_locale.h"
#include "common/install/install_markers.h"
#include "common/install/install_modes.h"
#include "common/install/install_seams.h"
#include "common/install/install_sections.h"
#include "common/install/list_defaults.h"
#include "common/install/printer_info.h"
#include "common/install/printer_rename.h"
#include "common/install/terminal_server.h"
#include "common/lists/list_keys.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/data_folder.h"
#include "common/paths/ini_profile.h"
#include "common/paths/printer_data.h"
#include "common/storage/fixed_printer_values.h"
#include "common/storage/stored_options.h"
#include "common/storage/stored_user_code.h"
#include "common/sys/locks.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/sys/spooler_info.h"
#include "common/tables/driver_constants.h"

namespace {

constexpr DWORD kVersionChars = 32;

bool SameVersion(const WCHAR* a) { return lstrcmpiW(a, InstDriverVersion()) == 0; }

void SyncUserCode(DriverContext* ctx) {
  const InstSeams& seams = InstSeamsInUse();
  if (seams.jobSyncUserCode) seams.jobSyncUserCode(ctx);
}

// The first-install check of a connection; 0 ends the check with 0. The
// install contexts do not take the global mutex themselves (creation flag
// 0x100): the check holds it around its work.
int CheckNewConnection(HANDLE printer, const PRINTER_INFO_2W* info) {
  WCHAR ini[kPathBuffer] = {};
  const WCHAR* name = info->pPrinterName;
  if (!name || !name[0] || !SysBuildModelIniPathFromInfo(ini, nullptr, 0, printer, info)) return 1;
  SysGlobalMutexScope lock(nullptr);
  if (!lock.held()) return 0;
  const UINT done = SysIniReadInt(name, kInstBatchInstallDone, 0, ini);
  WCHAR version[kVersionChars] = {};
  InstIniReadText(name, kInstDrvInstVersion, version, kVersionChars, ini);
  if (done != 0) {
    if (SameVersion(version)) return 1;
    DriverContext* ctx = InstCreateContext(printer, kCtxNoAdminTest, kCtxKindUi);
    if (!ctx) return 1;
    InstInstallListedFiles(ctx, 0x1000);
    InstApplyListDefaults(printer, ctx);
    SysSecureDataFolder(ctx);
    InstReleaseContext(ctx);
    SysIniWriteString(name, kInstDrvInstVersion, InstDriverVersion(), ini);
    return 1;
  }
  if (SysIsTerminalServerCached(printer)) {
    SysIniWriteString(name, kInstBatchInstallDone, TEXT("1"), ini);
    SysIniWriteString(name, kInstDrvInstVersion, InstDriverVersion(), ini);
    return 1;
  }
  {
    InstInProgressScope installing;
    if (!InstApplyInstallData(printer, nullptr, 0, kInstModeNoConnectTest)) return 0;
  }
  InstWriteInstallTime(printer, kInstTypeInstall, kInstPlaceMachine);
  SysIniWriteString(name, kInstDrvInstVersion, InstDriverVersion(), ini);
  int result = InstPrepareDataFolder(printer);
  if (result == 1) result = InstRunUpgradeStep(printer, kInstUserFirstUse);
  if (result == 1 && InstCopyUserSections(printer, info) == kInstCopyFailed) result = 0;
  return result;
}

// The per-user steps of terminal-server mode.
int CheckTerminalServerUser(HANDLE printer, const PRINTER_INFO_2W* info) {
  WCHAR profile[kPathBuffer] = {};
  if (!SysGetUserProfileDirStrict(profile, kPathBuffer, printer)) return 1;
  if (SysIsVistaOrLater()) {
    SysGlobalMutexScope lock(nullptr);
    if (!lock.held() || !InstMigrateLocalLow(printer, info)) return 0;
  }
  int state = kInstTsIniCorrected;
  {
    SysGlobalMutexScope lock(nullptr);
    if (!lock.held()) return 0;
    state = InstGetTsIniState(printer, info);
    if (state == kInstTsIniNeedsCorrecting) state = InstCorrectTsIni(printer, info);
  }
  if (state == kInstTsIniError) return 0;
  WORD kind = kInstUpToDate;
  if (!InstGetUpgradeKind(printer, &kind)) return 0;
  if (state == kInstTsIniMissing) kind = kInstUserFirstUse;
  if (kind == kInstUpToDate) return 1;
  if (kind == kInstUserFirstUse && InstPrepareDataFolder(printer) != 1) return 0;
  int result = InstRunUpgradeStep(printer, kind);
  if (result == 1 && InstCopyUserSections(printer, info) == kInstCopyFailed) result = 0;
  return result;
}

}  // namespace

int InstEnsureUpToDate(HANDLE printer, DWORD flags, const PRINTER_INFO_2W* info) {
  BYTE* fetched = nullptr;
  if (!info) {
    fetched = SysGetPrinterInfo(printer, 2);
    info = reinterpret_cast<const PRINTER_INFO_2W*>(fetched);
  }
  int result = 1;
  if (info && (flags & kInstCheckConnection) && info->pServerName && info->pServerName[0])
    result = CheckNewConnection(printer, info);
  if (result != 0) {
    if (!SysIsTerminalServerCached(printer))
      result = InstCheckClientFolder(printer, info);
    else
      result = CheckTerminalServerUser(printer, info);
  }
  SysFree(fetched);
  return result;
}

int InstEnsureUpToDate1(HANDLE printer) { return InstEnsureUpToDate(printer, kInstCheckConnection, nullptr); }

int InstCheckClientFolder(HANDLE printer, const PRINTER_INFO_2W* info) {
  if (!SysIsNt5OrLater() || !SysIsRemotePrinterInfo(info)) return 1;
  const int resolved = StoreResolveFolderValue(printer, TEXT("_KELPDirectoryClient"), nullptr, 0);
  if (resolved < 0) return 0;
  if (resolved == 0) return 1;
  return InstCheckClientVersion(printer, nullptr, nullptr);
}

int InstCheckClientVersion(HANDLE printer, const WCHAR* modelIni, const WCHAR* section) {
  WCHAR ini[kPathBuffer] = {}, name[kPathBuffer] = {};
  if (modelIni)
    SysCopyWhole(ini, kPathBuffer, modelIni);
  else
    SysBuildModelIniPath(ini, nullptr, 0, printer);
  if (section)
    SysCopyWhole(name, kPathBuffer, section);
  else
    SysGetPrinterName(printer, name, kPathBuffer);
  if (!ini[0] || !name[0]) return 0;
  // The install contexts do not take the mutex themselves: the check holds it.
  SysGlobalMutexScope lock(nullptr);
  if (!lock.held()) return 0;
  const UINT stored = SysIniReadInt(name, kInstKstVersion, 0xFFFF, ini);
  WCHAR version[kVersionChars] = {};
  InstIniReadText(name, kInstDrvInstVersion, version, kVersionChars, ini);
  const DWORD current = static_cast<DWORD>(TblGetConstantNumber(nullptr, kDcPrivateVersion));
  const int compare = stored == 0xFFFF ? kDmVersionIncompatible : DmCompareVersions(stored, current);
  if (compare == kDmVersionUse && SameVersion(version)) return 1;
  if (compare == kDmVersionIncompatible && !InstApplyInstallData(printer, nullptr, 0, kInstModeConnection))
    return 0;
  DriverContext* ctx = InstCreateContext(printer, kCtxNoGlobalMutex | kCtxNoAdminTest, kCtxKindUi);
  if (!ctx) return 0;
  SyncUserCode(ctx);
  if (compare == kDmVersionMigrate) {
    InstInstallListedFiles(ctx, 0x1000);
    InstApplyListDefaults(printer, ctx);
    InstUpdatePrinterInfo(printer, 0, TRUE, ctx);
    if (InstLockDefaultsWanted(ctx)) InstSaveLockDefaults(ctx);
  } else if (compare == kDmVersionUse) {
    InstInstallListedFiles(ctx, 0x1000);
    InstUpdatePrinterInfo(printer, 0, TRUE, ctx);
  }
  InstIniWriteInt(name, kInstKstVersion, static_cast<LONG>(current), ini);
  SysIniWriteString(name, kInstDrvInstVersion, InstDriverVersion(), ini);
  SysSecureDataFolder(ctx);
  InstReleaseContext(ctx);
  return 1;
}

bool InstListsMissing(DriverContext* ctx) {
  WCHAR count[16] = {};
  ListReadValue(ctx, kListPresetCount, count, 16);
  return count[0] == 0;
}

int InstSyncClientState(DriverContext* ctx) {
  if (!ctx || !ctx->work || !ctx->settings) return 0;
  HANDLE printer = ctx->printer;
  WCHAR name[kPathBuffer];
  SysCopyWhole(name, kPathBuffer, CtxGetPrinterSection(ctx));
  if (CtxIsRemotePrinter(ctx) == 1 || InstHasClientName(printer) || InstIsServerKind17(printer, name))
    return 0;
  WCHAR stored[kPrinterNameMarkChars] = {};
  const bool known = StoreReadPrinterNameMark(printer, stored) != FALSE && stored[0];
  stored[kPrinterNameMarkChars - 1] = 0;
  const bool sameName = known && lstrcmpiW(stored, name) == 0;

  // The machine model INI even in terminal-server mode: the installing mark.
  const LONG kind = ctx->work->kind;
  ctx->work->kind |= kCtxKindInstalling;
  // A renamed printer keeps its lists, their settings files, its user code
  // and display language, its client state and the options and install keys
  // the model INI holds: the context's build put them under its name, and
  // what an earlier build left under the name mark in the other INIs comes
  // now (the context takes again what it loaded before it was there). A
  // printer whose name mark is its name only comes here when its sections
  // were not where its name says.
  const BYTE built = ctx->work->install.sectionsCarried;
  const bool foreign = built == kInstBuildForeign;
  const int carry =
      known || foreign ? InstSettleSections(ctx, nullptr, known ? stored : nullptr) : kInstCarryNone;
  // A context built from the defaults while another printer's sections held
  // its name does nothing of an install until the step can finish; once it
  // has, its own sections are loaded.
  if (foreign && carry == kInstCarryBlocked) {
    ctx->work->kind = kind;
    return 0;
  }
  if (foreign) ctx->work->install.sectionsCarried = carry == kInstCarryFailed ? kInstBuildUnfinished : 0;
  if (sameName && carry == kInstCarryNone && built != kInstBuildUnfinished && !foreign &&
      !InstListsMissing(ctx)) {
    ctx->work->kind = kind;
    return 0;
  }
  if (carry != kInstCarryNone || foreign) {
    StoreLoadSections(printer, kStoreDocumentSections, ctx);
    StoreLoadUserCode(ctx);
  }
  // A printer whose section holds its preset list (moved now, or by an
  // earlier start whose mark could not be written: a document sheet may not
  // write printer data) was installed: the install keys and the default
  // package would put the installed presets and quality entries in place of
  // the user's own.
  WCHAR count[16] = {};
  ListReadValue(ctx, kListPresetCount, count, 16);
  // So was one the driver set up (it has a name mark) whose section lost its
  // preset list.
  const bool installed =
      (carry != kInstCarryNone && !foreign) || built == kInstBuildMoved || count[0] != 0 || known;
  if (!installed) InstWriteInstallKeys(ctx, kInstKeysDefaults, nullptr);
  // One whose sections came without a preset list (a bare section an earlier
  // start left) keeps its keys and gets the installed lists.
  if (installed && !count[0]) InstWriteInstallKeys(ctx, kInstKeysFillDefaults, nullptr);
  if (!count[0]) InstApplyDefaultPackage(0x10, kInstModeConvertDefault, ctx);
  InstRepairLists(ctx);
  // The per-driver INI's section that a renamed printer brought keeps its
  // values (the context loaded its own before they were there); a printer
  // new to the machine, or one that brought none, gets the context's.
  WCHAR userIni[kPathBuffer] = {};
  const bool ownUserSection = known && InstUserIniPath(ctx, userIni) && SysIniHasSection(name, userIni);
  if (!ownUserSection) InstSaveUserIniDefaults(name, ctx);
  ctx->work->kind = kind;

  // A move that could not finish is not recorded: the next start finishes it.
  if (carry == kInstCarryFailed || built == kInstBuildUnfinished) return 0;
  if (!InstWriteInstallTime(printer, kInstTypeInstall, kInstPlaceFirst)) return 0;
  StoreWritePrinterNameMark(printer);
  StoreWriteDriverNameValue(printer);
  return 1;
}
