/*
 * Brings a user's own model INI and data folder in line with the machine's copies.
 * InstGetUpgradeKind compares install stamps, and the kind it yields is what InstRunUpgradeStep
 * branches on before it stamps the user's INI. Further steps copy listed files, redirect entries
 * that still point at a machine or older folder, or take over the machine's lists; files reach the
 * user's folder through MoveEntry or CopyToUser and keep their own names. Done markers keep the
 * two repairs from running again, and several steps hold the global mutex while they read and
 * write.
 */
#include "common/install/terminal_server.h"

#include <initializer_list>

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/devmode/devmode_version.h"
#include "common/install/batch_install.h"
#include "common/install/install_markers.h"
#include "common/install/install_modes.h"
#include "common/install/install_seams.h"
#include "common/install/install_sections.h"
#include "common/install/list_defaults.h"
#include "common/install/printer_info.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/list_keys.h"
#include "common/lists/stamps.h"
#include "common/names/driver_files.h"
#include "common/names/print_notification.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/confined_files.h"
#include "common/paths/data_folder.h"
#include "common/paths/file_names.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/file_conditions.h"
#include "common/settingsfiles/file_path_variables.h"
#include "common/storage/fixed_printer_values.h"
#include "common/storage/stored_options.h"
#include "common/sys/file_utils.h"
#include "common/sys/locks.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"
#include "common/sys/spooler_info.h"
#include "common/tables/driver_constants.h"
#include "common/text/ui_language.h"

namespace {

constexpr int kMaxEntries = 999;

// The paths the per-user steps share.
struct UserPaths {
  WCHAR userIni[kPathBuffer] = {};
  WCHAR machineIni[kPathBuffer] = {};
  WCHAR userFolder[kPathBuffer] = {};
  WCHAR machineFolder[kPathBuffer] = {};
  WCHAR printer[kPathBuffer] = {};

  // Fills the shared paths for one printer handle; the third argument picks the user's INI with 1
  // and the machine's with 0. False when either INI path cannot be built or when a folder or the
  // printer name stays empty.
  bool Build(HANDLE handle) {
    if (!SysBuildModelIniPath(userIni, nullptr, 1, handle) ||
        !SysBuildModelIniPath(machineIni, nullptr, 0, handle))
      return false;
    SysGetUserDataFolder(userFolder, kPathBuffer, handle);
    SysGetDataFolderOfPrinter(machineFolder, kPathBuffer, handle);
    SysGetPrinterName(handle, printer, kPathBuffer);
    return userFolder[0] && machineFolder[0] && printer[0];
  }
};

// Bounds the loops that run on a number from a file: -5 or a missing count gives 0, and 5000 gives
// 999.
int ReadCount(const WCHAR* section, const WCHAR* key, const WCHAR* file) {
  const auto n = static_cast<INT>(SysIniReadInt(section, key, 0, file));
  return n < 0 ? 0 : (n > kMaxEntries ? kMaxEntries : n);
}

// The folder part of a path (up to its last backslash, without it).
void FolderOf(const WCHAR* path, WCHAR (&folder)[kPathBuffer]) {
  SysCopyWhole(folder, kPathBuffer, path);
  const DWORD at = SysAfterLastBackslash(folder);
  folder[at ? at - 1 : 0] = 0;
}

// `folder` + "\" + the file part of `path`, when that part is a bare name.
bool InFolder(const WCHAR* folder, const WCHAR* path, WCHAR (&out)[kPathBuffer]) {
  const WCHAR* name = StrFileNamePart(path);
  if (!PathIsBareFileName(name) || !SysCopyWhole(out, kPathBuffer, folder)) return false;
  SysJoinAfter(out, kPathBuffer, SysTextLength(out), name);
  return out[0] != 0;
}

// Copies a file of `sourceRoot` into the user's folder under its own name:
// only a plain file that lies in that folder, only when the last-write times
// differ (or always with `overwrite`).
bool CopyToUser(const WCHAR* source, const WCHAR* sourceRoot, const WCHAR* userFolder, bool overwrite) {
  WCHAR target[kPathBuffer];
  // The source has to lie inside sourceRoot, since its name goes back to text in an INI file. The
  // result is also true when nothing needed copying.
  if (!PathIsInsideFolder(sourceRoot, source) || !InFolder(userFolder, source, target)) return false;
  if (!overwrite && SysFileExists(target) && SysCompareFileTimes(source, target, 0)) return true;
  return PathConfinedCopyFile(source, target, userFolder) != FALSE;
}

// The user's folder exists afterwards and is no link.
bool PrepareUserFolder(const WCHAR* folder) {
  // The folder is tested again after the attempt to create it, so the answer rests on what is
  // there and not on the creation's result.
  if (!PathIsPlainFolder(folder)) SysCreateDirectory(folder);
  return PathIsPlainFolder(folder) != FALSE;
}

// Copies the sections of a listed file into the user's copy of it; the new
// path is written under `key` of the user's model INI.
bool MoveEntry(const UserPaths& p, const WCHAR* key, const WCHAR* sourceRoot, const WCHAR* section,
               bool withRules, const WCHAR* file) {
  WCHAR target[kPathBuffer];
  if (!PathIsInsideFolder(sourceRoot, file) || !InFolder(p.userFolder, file, target)) return false;
  PathFolderChain chain;
  if (!chain.Hold(p.userFolder, target, FALSE)) return false;
  PathEntry existing;
  // A target that opens but is not a single file is refused before the INI or the file is written.
  // One that does not open, such as a file not there yet, goes on. The handle is closed again
  // before the sections are written.
  if (existing.Open(target, FILE_READ_ATTRIBUTES) && !existing.IsSingleFile()) return false;
  existing.Close();
  SysIniWriteString(p.printer, key, target, p.userIni);
  InstCopySection(file, section, target, section, kInstLongSectionChars);
  if (withRules) {
    InstCopySection(file, kSfConditionSection, target, kSfConditionSection, kInstLongSectionChars);
    InstCopySection(file, kSfDisableSection, target, kSfDisableSection, kInstLongSectionChars);
  }
  return true;
}

// Both callers hold the global mutex, as the context does not take it. They have to handle a null
// result and give a context they received back through InstReleaseContext on every way out.
DriverContext* UserContext(HANDLE printer, WORD settingsMode) {
  return InstCreateContext(printer, kCtxNoGlobalMutex | kCtxNoAdminTest | settingsMode, kCtxKindUi);
}

}  // namespace

int InstGetUpgradeKind(HANDLE printer, WORD* kind) {
  // The kind stays at up to date when 0 is returned for a failure, so a caller has to test the
  // result before it uses the kind.
  if (kind) *kind = kInstUpToDate;
  UserPaths p;
  if (!kind || !p.Build(printer)) return 0;
  if (!SysFileExists(p.userIni)) {
    *kind = kInstUserFirstUse;
    return 1;
  }
  SysGlobalMutexScope lock(nullptr);
  if (!lock.held()) return 0;
  WCHAR userTime[kInstStampChars] = {}, firstTime[kInstStampChars] = {}, machineTime[kInstStampChars] = {};
  InstIniReadText(p.printer, kInstDrvInstTime, userTime, kInstStampChars, p.userIni);
  InstIniReadText(p.printer, kInstDrvFirstInstTime, firstTime, kInstStampChars, p.machineIni);
  // Stamps are compared as text, which gives time order for digits of equal width. With a first
  // install at 20240101000000 and the latest at 20240601000000, a user stamp of 20231201000000
  // counts as first use, 20240301000000 as behind the machine and 20240601000000 as up to date.
  if (!userTime[0] || lstrcmpW(userTime, firstTime) < 0) {
    *kind = kInstUserFirstUse;
    return 1;
  }
  InstIniReadText(p.printer, kInstDrvInstTime, machineTime, kInstStampChars, p.machineIni);
  if (!machineTime[0] || lstrcmpW(machineTime, userTime) <= 0) return 1;
  DWORD change = 0;
  *kind = StoreReadAdminChange(printer, &change) ? kInstAdminChanged : kInstMachineNewer;
  return 1;
}

int InstPrepareDataFolder(HANDLE printer) {
  UserPaths p;
  if (!p.Build(printer)) return 0;
  if (!PrepareUserFolder(p.userFolder)) return 0;
  SysGlobalMutexScope lock(nullptr);
  if (!lock.held()) return 0;
  const int presets = ReadCount(p.printer, kListPresetCount, p.machineIni);
  // An entry without a path, or whose file is not copied, is passed over, so the final 1 means
  // that the lists were walked.
  for (int i = 0; i < presets; ++i) {
    WCHAR key[kListKeyChars], path[kPathBuffer] = {}, file[kPathBuffer] = {};
    ListMakePresetKey(key, i, kListKeyPath);
    InstIniReadText(p.printer, key, path, kPathBuffer, p.machineIni);
    if (path[0] && SetFileMakePresetName(file, path, kPathBuffer))
      CopyToUser(file, p.machineFolder, p.userFolder, false);
  }
  const int quality = ReadCount(p.printer, kListQualityCount, p.machineIni);
  for (int i = 0; i < quality; ++i) {
    WCHAR key[kListKeyChars], path[kPathBuffer] = {}, file[kPathBuffer] = {};
    ListMakeQualityKey(key, i);
    InstIniReadText(p.printer, key, path, kPathBuffer, p.machineIni);
    if (path[0] && SysQualityFileName(file, path)) CopyToUser(file, p.machineFolder, p.userFolder, false);
  }
  return 1;
}

int InstWriteUserMergePaths(HANDLE printer) {
  UserPaths p;
  if (!p.Build(printer)) return 0;
  WCHAR merge[kPathBuffer], preview[kPathBuffer];
  SysCopyWhole(merge, kPathBuffer, p.userFolder);
  SysCopyWhole(preview, kPathBuffer, p.userFolder);
  // Both paths are complete before the first one is written, so a path that does not fit leaves
  // the INI as it was.
  if (!SysAppendWhole(merge, kPathBuffer, TEXT("\\KMP")) ||
      !SysAppendWhole(preview, kPathBuffer, TEXT("\\PREVIEW")))
    return 0;
  return SysIniWriteString(p.printer, TEXT("DrvDefJobMergePath"), merge, p.userIni) &&
                 SysIniWriteString(p.printer, TEXT("DrvDefPreviewPath"), preview, p.userIni)
             ? 1
             : 0;
}

int InstRunUpgradeStep(HANDLE printer, WORD kind) {
  // The context does not take the global mutex itself: the step holds it.
  SysGlobalMutexScope held(nullptr);
  if (!held.held()) return 0;
  DriverContext* ctx = UserContext(printer, 0);
  if (!ctx) return 0;
  // Any kind other than kInstMachineNewer keeps this value and takes the full install through
  // InstApplyInstallData; only for that kind do the two version numbers decide.
  int step = kDmVersionIncompatible;
  if (kind == kInstMachineNewer) {
    UserPaths p;
    if (!p.Build(printer)) {
      InstReleaseContext(ctx);
      return 0;
    }
    const WCHAR* language = ListGetLanguageSection(ctx);
    const UINT user = SysIniReadInt(language, kInstKstVersion, 0xFFFF, p.userIni);
    const UINT machine = SysIniReadInt(language, kInstKstVersion, 0xFFFF, p.machineIni);
    // 0xFFFF is the default for a missing version. Without both numbers there is nothing to
    // compare, so the step ends with 1 before any install work and without a new stamp.
    if (user == 0xFFFF || machine == 0xFFFF) {
      InstReleaseContext(ctx);
      return 1;
    }
    step = DmCompareVersions(user, machine);
  }
  const InstSeams& seams = InstSeamsInUse();
  if (seams.jobSyncUserCode) seams.jobSyncUserCode(ctx);
  if (UcfFeatureEnabled(ctx, kSwitchPrintNotification, 0)) OptProbePrintNotification(ctx, 1);
  if (step == kDmVersionMigrate) {
    InstInstallListedFiles(ctx, 0x1000);
    InstApplyListDefaults(printer, ctx);
    InstUpdatePrinterInfo(printer, 0, TRUE, ctx);
    if (InstLockDefaultsWanted(ctx)) InstSaveLockDefaults(ctx);
  } else if (step == kDmVersionIncompatible) {
    if (!InstApplyInstallData(printer, nullptr, 0, kInstModeQuiet)) {
      InstReleaseContext(ctx);
      return 0;
    }
    InstUpdatePrinterInfoEx(printer, 0, FALSE, ctx, TRUE);
  } else {
    InstInstallListedFiles(ctx, 0x1000);
    InstUpdatePrinterInfo(printer, 0, TRUE, ctx);
  }
  int result = 1;
  InstWriteUserMergePaths(printer);
  // The stamp comes after the work because InstGetUpgradeKind reads it as the sign that the user
  // has caught up. A failed InstApplyInstallData returns before this line. If the stamp cannot be
  // written, the result is 0 and SysSecureDataFolder is not called.
  if (InstWriteInstallTime(printer, kInstTypeInstall, kInstPlaceUser))
    SysSecureDataFolder(ctx);
  else
    result = 0;
  InstReleaseContext(ctx);
  return result;
}

int InstGetTsIniState(HANDLE printer, const PRINTER_INFO_2W* info) {
  if (!info) return kInstTsIniCorrected;
  UserPaths p;
  if (!p.Build(printer)) return kInstTsIniError;
  if (!SysFileExists(p.userIni)) return kInstTsIniMissing;
  WCHAR value[16] = {};
  InstIniReadText(p.printer, kInstTsIniCorrectDone, value, 16, p.userIni);
  if (value[0]) return kInstTsIniCorrected;
  // Only the presence of the text counts, so a preset count of 0 still asks for correction. With
  // no count at all there is no preset list to go by.
  InstIniReadText(p.printer, kListPresetCount, value, 16, p.userIni);
  return value[0] ? kInstTsIniNeedsCorrecting : kInstTsIniMissing;
}

int InstCorrectTsIni(HANDLE printer, const PRINTER_INFO_2W*) {
  UserPaths p;
  if (!p.Build(printer)) return kInstTsIniError;
  WCHAR machineFolder[kPathBuffer];
  FolderOf(p.machineIni, machineFolder);
  auto correct = [&](int count, bool presets) {
    for (int i = 0; i < count; ++i) {
      WCHAR key[kListKeyChars], nameKey[kListKeyChars], path[kPathBuffer] = {}, name[kPathBuffer] = {};
      if (presets) {
        ListMakePresetKey(key, i, kListKeyPath);
        ListMakePresetKey(nameKey, i, kListKeyName);
      } else {
        ListMakeQualityKey(key, i);
        ListMakeQualityKeyEx(nameKey, i, kListKeyName);
      }
      InstIniReadText(p.printer, key, path, kPathBuffer, p.userIni);
      // An entry without a path or name ends the run with kInstTsIniMissing before the done marker
      // is written, so InstGetTsIniState can ask for the correction again.
      if (!path[0]) return false;
      WCHAR folder[kPathBuffer];
      FolderOf(path, folder);
      // Only entries still in the folder of the machine's INI are moved. An entry redirected
      // earlier names the user's folder and no longer matches, so a repeated run passes over it.
      if (lstrcmpiW(folder, machineFolder) == 0) MoveEntry(p, key, machineFolder, p.printer, presets, path);
      InstIniReadText(p.printer, nameKey, name, kPathBuffer, p.userIni);
      if (!name[0]) return false;
    }
    return true;
  };
  if (!PrepareUserFolder(p.userFolder)) return kInstTsIniError;
  if (!correct(ReadCount(p.printer, kListPresetCount, p.userIni), true)) return kInstTsIniMissing;
  if (!correct(ReadCount(p.printer, kListQualityCount, p.userIni), false)) return kInstTsIniMissing;
  if (!InstWriteUserMergePaths(printer)) return kInstTsIniMissing;
  SysIniWriteString(p.printer, kInstTsIniCorrectDone, TEXT("1"), p.userIni);
  return kInstTsIniCorrected;
}

int InstMigrateLocalLow(HANDLE printer, const PRINTER_INFO_2W*) {
  if (!SysIsVistaOrLater()) return 1;
  UserPaths p;
  if (!p.Build(printer)) return 1;
  WCHAR help[kPathBuffer] = {};
  SysGetHelpFileName(printer, help, kPathBuffer);
  WCHAR sectionB[4];
  SysCopyWhole(sectionB, 4, StrLangCodeFromFileName(help));
  // needA covers the printer's section and needB the language section, each with its own marker: 0
  // is done, 1 is still to do, and 2 means the old section was copied and its files follow.
  int needA = SysIniReadInt(p.printer, kInstLocalLowCorrectDone, 0, p.userIni) == 0 ? 1 : 0;
  int needB = SysIniReadInt(sectionB, kInstLocalLowCorrectDone, 0, p.userIni) == 0 ? 1 : 0;
  if (!needA && !needB) return 1;
  // Returns before the markers are set, so a folder that cannot be prepared now is tried again on
  // the next call.
  if (!PrepareUserFolder(p.userFolder)) return 1;

  WCHAR oldFolder[kPathBuffer] = {}, oldIni[kPathBuffer] = {};
  if (SysGetLocalAppDataLow(oldFolder, kPathBuffer) &&
      SysAppendWhole(oldFolder, kPathBuffer, TEXT("\\_kelp")) &&
      SysCopyWhole(oldIni, kPathBuffer, oldFolder)) {
    SysJoinAfter(oldIni, kPathBuffer, SysTextLength(oldIni), TblGetConstantText(nullptr, kDcModelIni));
    if (oldIni[0] && PathIsPlainFolder(oldFolder) && SysFileExists(oldIni)) {
      // The old section is copied whole, old paths included, and MoveEntry then replaces those
      // paths in the user's INI. Copying after the moves would bring the old paths back.
      if (needA && InstCopySection(oldIni, p.printer, p.userIni, p.printer, kInstLongSectionChars)) needA = 2;
      if (needB && InstCopySection(oldIni, sectionB, p.userIni, sectionB, kInstLongSectionChars)) needB = 2;
      auto moveList = [&](const WCHAR* countKey, bool presets) {
        const int count = ReadCount(p.printer, countKey, oldIni);
        for (int i = 0; i < count; ++i) {
          WCHAR key[kListKeyChars], path[kPathBuffer] = {};
          if (presets)
            ListMakePresetKey(key, i, kListKeyPath);
          else
            ListMakeQualityKey(key, i);
          InstIniReadText(p.printer, key, path, kPathBuffer, oldIni);
          WCHAR folder[kPathBuffer];
          FolderOf(path, folder);
          if (path[0] && lstrcmpiW(folder, oldFolder) == 0)
            MoveEntry(p, key, oldFolder, p.printer, presets, path);
        }
      };
      if (needA == 2) {
        moveList(kListPresetCount, true);
        moveList(kListQualityCount, false);
        for (const WCHAR* key : {TEXT("DrvDefJobMergePath"), TEXT("DrvDefPreviewPath")}) {
          WCHAR value[kPathBuffer] = {}, folder[kPathBuffer], moved[kPathBuffer];
          InstIniReadText(p.printer, key, value, kPathBuffer, oldIni);
          // A path directly in the old folder keeps its last part: KMP below the old _kelp folder
          // becomes KMP below the user's folder. Paths elsewhere stay as copied.
          FolderOf(value, folder);
          if (value[0] && lstrcmpiW(folder, oldFolder) == 0 && InFolder(p.userFolder, value, moved))
            SysIniWriteString(p.printer, key, moved, p.userIni);
        }
      }
      if (needB == 2) {
        InstCopySection(oldIni, TEXT("PrinterInformation"), p.userIni, TEXT("PrinterInformation"),
                        kInstSectionChars);
        struct ListSections {
          const WCHAR* count;
          const WCHAR* format;
        };
        for (const ListSections& l : {ListSections{kListStampCount, TEXT("Stamp%d%s")},
                                      ListSections{kListFreeSizeCount, TEXT("FreeSize%d%s")},
                                      ListSections{TEXT("CmmCount"), TEXT("ColorMatching%d%s")}}) {
          const int count = ReadCount(sectionB, l.count, oldIni);
          for (int k = 0; k < count; ++k) {
            WCHAR section[48];
            // With language code ENU and k = 2, the first format gives Stamp2ENU.
            wsprintfW(section, l.format, k, sectionB);
            InstCopySection(oldIni, section, p.userIni, section, kInstSectionChars);
          }
        }
        WCHAR package[kPathBuffer] = {};
        InstIniReadText(p.printer, kInstDefaultKst, package, kPathBuffer, p.userIni);
        if (package[0] && SysHasDrive(package)) {
          struct Defaults {
            const WCHAR* count;
            const WCHAR* format;
          };
          for (const Defaults& d : {Defaults{TEXT("NumDeficonfiles"), TEXT("Deficonfiles%d")},
                                    Defaults{TEXT("NumDefqualityfiles"), TEXT("Defqualityfiles%d")}}) {
            const int count = ReadCount(sectionB, d.count, package);
            for (int n = 1; n <= count; ++n) {
              WCHAR key[32], value[kPathBuffer] = {};
              wsprintfW(key, d.format, n);
              InstIniReadText(sectionB, key, value, kPathBuffer, package);
              // Only the name after the last "%" of a "%sysdir%" entry, as a bare name.
              const WCHAR* name = nullptr;
              // Each % moves the start on, so %sysdir%K00001Y0.ksd leaves K00001Y0.ksd. An entry
              // without a % leaves no name and is skipped below.
              for (const WCHAR* at = value; *at; ++at)
                if (*at == TEXT('%')) name = at + 1;
              WCHAR lower[kPathBuffer];
              SysCopyWhole(lower, kPathBuffer, value);
              CharLowerW(lower);
              // The search runs on a lowered copy, so %SysDir% matches too while the name keeps
              // its case. Each comparison stops at the first character that differs, so none reads
              // past the terminator.
              bool sysdir = false;
              for (const WCHAR* at = lower; at[0] && !sysdir; ++at)
                sysdir = at[0] == '%' && at[1] == 's' && at[2] == 'y' && at[3] == 's' && at[4] == 'd' &&
                         at[5] == 'i' && at[6] == 'r' && at[7] == '%';
              if (!sysdir || !name || !PathIsBareFileName(name)) continue;
              WCHAR source[kPathBuffer];
              // The file is looked for in the old folder, not in the system folder its entry
              // names, and it replaces the user's copy whatever its time.
              if (InFolder(oldFolder, name, source)) CopyToUser(source, oldFolder, p.userFolder, true);
            }
          }
        }
      }
    }
  }
  // Also set when no old folder or INI was found, so the search is not repeated for that section.
  if (needA) SysIniWriteString(p.printer, kInstLocalLowCorrectDone, TEXT("1"), p.userIni);
  if (needB) SysIniWriteString(sectionB, kInstLocalLowCorrectDone, TEXT("1"), p.userIni);
  return 1;
}

int InstCopyUserSections(HANDLE printer, const PRINTER_INFO_2W*) {
  UserPaths p;
  if (!p.Build(printer)) return kInstCopyFailed;
  SysGlobalMutexScope lock(nullptr);
  if (!lock.held()) return kInstCopyFailed;
  WCHAR package[kPathBuffer] = {}, batch[kPathBuffer] = {};
  InstIniReadText(p.printer, kInstDefaultKst, package, kPathBuffer, p.machineIni);
  if (!package[0]) return kInstCopyOk;
  SysIniWriteString(p.printer, kInstDefaultKst, package, p.userIni);
  InstIniReadText(p.printer, kInstBatchInstKst, batch, kPathBuffer, p.machineIni);
  if (!batch[0]) return kInstCopyOk;
  SysIniWriteString(p.printer, kInstBatchInstKst, batch, p.userIni);
  if (!PrepareUserFolder(p.userFolder)) return kInstCopyFailed;

  // The context serves only to take over the batch file. If it cannot be created, the lists are
  // still copied.
  if (DriverContext* ctx = UserContext(printer, 1)) {
    const WCHAR* language = ListGetLanguageSection(ctx);
    if (SysHasDrive(batch) && SysFileExists(batch)) {
      InstLoadSettingsFile(batch, language, ctx);
      InstLoadCustomSizes(batch, language, ctx);
      InstLoadStamps(batch, language, ctx);
      StoreSaveKeys(printer, ctx, 3, kStoreModeNormal);
    }
    InstReleaseContext(ctx);
  }
  auto copyList = [&](const WCHAR* countKey, bool presets) {
    InstCopyValue(p.machineIni, p.userIni, p.printer, countKey, TRUE);
    const int count = ReadCount(p.printer, countKey, p.machineIni);
    for (int i = 0; i < count; ++i) {
      WCHAR key[kListKeyChars], path[kPathBuffer] = {};
      if (presets)
        ListMakePresetKey(key, i, kListKeyPath);
      else
        ListMakeQualityKey(key, i);
      InstIniReadText(p.printer, key, path, kPathBuffer, p.machineIni);
      // An entry that MoveEntry refuses gets no new path in the user's INI, while its name and the
      // list's count are still copied.
      if (path[0]) MoveEntry(p, key, p.machineFolder, p.printer, presets, path);
      for (int kind : {kListKeyName, kListKeyComment}) {
        // Quality entries carry a name but no comment, as in the export of a package.
        if (!presets && kind == kListKeyComment) continue;
        WCHAR extra[kListKeyChars];
        if (presets)
          ListMakePresetKey(extra, i, kind);
        else
          ListMakeQualityKeyEx(extra, i, kind);
        InstCopyValue(p.machineIni, p.userIni, p.printer, extra, TRUE);
      }
    }
  };
  copyList(kListPresetCount, true);
  copyList(kListQualityCount, false);
  return kInstCopyOk;
}
