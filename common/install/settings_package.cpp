/*
 * Exports a saved settings file as an installable set of INI files and removes such a set again.
 * PkgMakeFolderAndName derives a stamped folder and a package path from the clock;
 * PkgExportSettings takes the counter back out of that path's file name, so both calls have to
 * work on the same path. The counter names the preset files, its successor the quality files, and
 * the list file written last ties them to the package. Removal starts from a path, or from the
 * list file's record of one.
 */
#include "common/install/settings_package.h"

#include "common/context/context_fields.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/derived/lock_helpers.h"
#include "common/install/install_markers.h"
#include "common/install/install_sections.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/list_keys.h"
#include "common/lists/stamps.h"
#include "common/names/driver_files.h"
#include "common/paths/confined_files.h"
#include "common/paths/data_folder.h"
#include "common/paths/file_names.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/file_conditions.h"
#include "common/settingsfiles/settings_file.h"
#include "common/sys/file_utils.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/driver_constants.h"

namespace {

constexpr DWORD kPackageSectionChars = 32767;
// Room the folder name and the file names need besides the base name.
constexpr DWORD kNameRoom = 34;
constexpr int kStampDigits = 14;

// A character's position is its value, so A is 10 and Z is 35; PkgNextCounter and PkgPrevCounter
// rely on the same order.
const WCHAR kDigits[] = TEXT("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

WCHAR Digit36(int n) { return kDigits[n]; }

// "K" + counter + index digit + "." + extension.
void FileName(WCHAR* out, const WCHAR* counter, int index, const WCHAR* extension) {
  // Counter 00001Y, index 1 and extension ksb give K00001Y1.ksb: 12 characters and the terminator,
  // inside the 24 the callers provide.
  int at = 0;
  out[at++] = TEXT('K');
  for (int i = 0; i < kPkgCounterChars && counter[i]; ++i) out[at++] = counter[i];
  out[at++] = Digit36(index);
  out[at++] = TEXT('.');
  for (const WCHAR* e = extension; *e; ++e) out[at++] = *e;
  out[at] = 0;
}

bool JoinFolder(WCHAR (&out)[kPathBuffer], const WCHAR* folder, const WCHAR* name) {
  if (!SysCopyWhole(out, kPathBuffer, folder)) return false;
  SysJoinAfter(out, kPathBuffer, SysTextLength(out), name);
  return out[0] != 0;
}

// For C:\a\b.ksb the index after the last backslash is 5, and ending the text at 4 leaves C:\a.
// Without a backslash the folder is empty.
void FolderOf(const WCHAR* path, WCHAR (&folder)[kPathBuffer]) {
  SysCopyWhole(folder, kPathBuffer, path);
  const DWORD at = SysAfterLastBackslash(folder);
  folder[at ? at - 1 : 0] = 0;
}

// The install keys of a package file, into section "ScenarioInstallData".
bool WriteInstallKeys(const WCHAR* file, DriverContext* ctx) {
  // The chain stops at the first write that fails, so a false result can leave some of the keys in
  // the file.
  return SysIniWriteString(kPkgInstallSection, TEXT("DriverType"), TEXT("KELP"), file) &&
         SysIniWriteString(kPkgInstallSection, TEXT("KstFileOSVersion"), TEXT("1"), file) &&
         SysIniWriteString(kPkgInstallSection, TEXT("DriverVersion"), InstDriverVersion(), file) &&
         SysIniWriteString(kPkgInstallSection, TEXT("DrvInst"), CtxGetDriverName(ctx), file);
}

bool WriteNumber(const WCHAR* section, const WCHAR* key, int n, const WCHAR* file) {
  return InstIniWriteInt(section, key, n, file) != FALSE;
}

// The files of one list: "<count key>" and "<entry key><u>" = "%sysdir%" + name.
bool WriteDefaultList(const WCHAR* package, const WCHAR* language, const WCHAR* countKey,
                      const WCHAR* entryFormat, int count, const WCHAR* counter, const WCHAR* extension) {
  if (!WriteNumber(language, countKey, count, package)) return false;
  for (int u = 1; u <= count; ++u) {
    WCHAR key[32], name[24], value[40];
    wsprintfW(key, entryFormat, u);
    // Keys count from 1 but file indexes from 0: with counter 00001Y, Deficonfiles1 holds
    // %sysdir%K00001Y0.ksd. PkgExportSettings creates the files under the same names, so the two
    // numberings have to stay one apart.
    FileName(name, counter, u - 1, extension);
    SysCopyWhole(value, 40, TEXT("%sysdir%"));
    SysAppendWhole(value, 40, name);
    if (!SysIniWriteString(language, key, value, package)) return false;
  }
  return true;
}

// Section `name` of the model INI copied whole into the package; a missing
// or empty section fails the export.
bool CopyListSection(const WCHAR* modelIni, const WCHAR* section, const WCHAR* package) {
  return InstCopySection(modelIni, section, package, section, kPackageSectionChars) != FALSE;
}

// The entry file of list entry `n` with its printer section as the UI-language
// section of `target`, and the values the entry carries.
bool ExportEntry(DriverContext* ctx, const WCHAR* entryFile, const WCHAR* target, bool preset, int n) {
  const WCHAR* language = ListGetLanguageSection(ctx);
  const WCHAR* printer = CtxGetPrinterSection(ctx);
  if (!entryFile[0] || !InstCopySection(entryFile, printer, target, language, kPackageSectionChars))
    return false;
  WCHAR key[kListKeyChars], value[kInstSectionChars / 60] = {};
  if (preset) {
    ListMakePresetKey(key, n, kListKeyName);
    ListReadValue(ctx, key, value, sizeof(value) / sizeof(WCHAR));
    if (!SysIniWriteString(language, TEXT("setname"), value, target)) return false;
    ListMakePresetKey(key, n, kListKeyComment);
    ListReadValue(ctx, key, value, sizeof(value) / sizeof(WCHAR));
    if (!SysIniWriteString(language, TEXT("setcomment"), value, target)) return false;
    // The results of these two copies are not tested, so a preset without condition or disable
    // sections still exports.
    InstCopySection(entryFile, kSfConditionSection, target, kSfConditionSection, kPackageSectionChars);
    InstCopySection(entryFile, kSfDisableSection, target, kSfDisableSection, kPackageSectionChars);
  } else {
    ListMakeQualityKeyEx(key, n, kListKeyName);
    ListReadValue(ctx, key, value, sizeof(value) / sizeof(WCHAR));
    if (!SysIniWriteString(language, TEXT("qualityname"), value, target)) return false;
  }
  return WriteInstallKeys(target, ctx);
}

// The folder of `path` is a package folder of the root: "<root>\<14 digits>...".
bool IsPackageFolder(const WCHAR* root, const WCHAR* folder) {
  if (!PathIsInsideFolder(root, folder)) return false;
  // Skips the root and its backslash. What remains has to be a single name: below C:\d\kelp,
  // 20240301080000abc passes and 20240301080000abc\x does not.
  const WCHAR* name = folder + SysTextLength(root) + 1;
  for (const WCHAR* at = name; *at; ++at)
    if (*at == TEXT('\\')) return false;
  // A name shorter than 14 characters fails at its terminator, which is below '0', so nothing past
  // the end is read.
  for (int i = 0; i < kStampDigits; ++i)
    if (name[i] < TEXT('0') || name[i] > TEXT('9')) return false;
  return true;
}

}  // namespace

void InstPackageCounter(const SYSTEMTIME& t, WCHAR* counter) {
  if (!counter) return;
  // Every month counts 31 days, so dates keep their order without a calendar: in one year 28
  // February is day 58 and 1 March is day 62, both counted from 0.
  DWORD c = static_cast<DWORD>(t.wYear - 1970) * 372u + static_cast<DWORD>(t.wMonth - 1) * 31u + t.wDay - 1u;
  c = ((c * 24u + t.wHour) * 60u + t.wMinute) * 60u + t.wSecond;
  // Fills from the right with remainders by 36. One minute and ten seconds into 1970 is 70 = 1 *
  // 36 + 34, hence 00001Y. Anything above six digits is dropped.
  for (int i = kPkgCounterChars - 1; i >= 0; --i) {
    counter[i] = Digit36(static_cast<int>(c % 36));
    c /= 36;
  }
  counter[kPkgCounterChars] = 0;
}

// Works from the right and ends at the first character that does not wrap: 00001Y becomes 00001Z,
// and 00001Z becomes 000020 through a carry. ZZZZZZ comes round to 000000. The text has to hold
// six characters from kDigits, since others are simply incremented.
void PkgNextCounter(WCHAR* counter) {
  if (!counter) return;
  for (int i = kPkgCounterChars - 1; i >= 0; --i) {
    WCHAR& c = counter[i];
    if (c == TEXT('9')) {
      c = TEXT('A');
      return;
    }
    if (c == TEXT('Z')) {
      c = TEXT('0');
      continue;  // carry
    }
    ++c;
    return;
  }
}

// Undoes PkgNextCounter: 000020 borrows and becomes 00001Z, 00000A becomes 000009, and 000000
// comes round to ZZZZZZ.
void PkgPrevCounter(WCHAR* counter) {
  if (!counter) return;
  for (int i = kPkgCounterChars - 1; i >= 0; --i) {
    WCHAR& c = counter[i];
    if (c == TEXT('A')) {
      c = TEXT('9');
      return;
    }
    if (c == TEXT('0')) {
      c = TEXT('Z');
      continue;  // borrow
    }
    --c;
    return;
  }
}

BOOL InstPackageRoot(DriverContext* ctx, WCHAR* root) {
  if (!root) return FALSE;
  root[0] = 0;
  if (!ctx) return FALSE;
  WCHAR folder[kPathBuffer] = {};
  if (!SysGetDataFolder(folder, kPathBuffer, ctx)) return FALSE;
  WCHAR joined[kPathBuffer];
  return JoinFolder(joined, folder, kPkgRootName) && SysCopyWhole(root, kPathBuffer, joined);
}

int PkgMakeFolderAndName(const WCHAR* userPath, WCHAR* package, DriverContext* ctx) {
  if (!package) return 0;
  package[0] = 0;
  if (!ctx || !userPath) return 0;
  WCHAR data[kPathBuffer] = {};
  const UINT dataLength = SysGetDataFolder(data, kPathBuffer, ctx);
  if (!dataLength) return 0;
  // The base name: the file part without its extension, cut to fit.
  WCHAR base[kPathBuffer];
  SysCopyWhole(base, kPathBuffer, StrFileNamePart(userPath));
  DWORD extLength = 0;
  if (const WCHAR* ext = StrFindExtension(base, &extLength)) base[ext - base - 1] = 0;
  if (dataLength + kNameRoom >= MAX_PATH) return 0;
  // The longest path has to end within MAX_PATH. With a data folder of 40 characters, room is 260
  // - 34 - 40 = 186, and 40 + 5 for \kelp + 1 + 14 + 186 + 1 + 12 for the file gives 259 plus the
  // terminator. The test above keeps this unsigned subtraction above zero.
  const DWORD room = MAX_PATH - kNameRoom - dataLength;
  if (SysTextLength(base) > room) base[room] = 0;
  SYSTEMTIME now{};
  // One clock reading serves both the folder stamp and the counter, so the two names stand for the
  // same second.
  GetLocalTime(&now);
  WCHAR stamp[kInstStampChars];
  wsprintfW(stamp, TEXT("%04d%02d%02d%02d%02d%02d"), now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
            now.wSecond);
  WCHAR root[kPathBuffer], folder[kPathBuffer], name[kPathBuffer];
  if (!JoinFolder(root, data, kPkgRootName) || !SysCopyWhole(name, kPathBuffer, stamp) ||
      !SysAppendWhole(name, kPathBuffer, base) || !JoinFolder(folder, root, name))
    return 0;
  if (!SysCreateDirectory(root) || !SysCreateDirectory(folder)) return 0;
  // Neither folder may be a link someone put in the data folder.
  PathFolderChain chain;
  if (!chain.Hold(data, folder, TRUE)) return 0;
  WCHAR counter[kPkgCounterChars + 1], file[24], path[kPathBuffer];
  InstPackageCounter(now, counter);
  FileName(file, counter, 1, TEXT("ksb"));
  if (!JoinFolder(path, folder, file)) return 0;
  return SysCopyWhole(package, kPathBuffer, path) ? 1 : 0;
}

int PkgExportSettings(const WCHAR* userPath, const WCHAR* package, DriverContext* ctx) {
  if (!ctx || !ctx->work || !userPath || !package || !package[0]) return 0;
  const WCHAR* language = ListGetLanguageSection(ctx);
  WCHAR modelIni[kPathBuffer], folder[kPathBuffer];
  SysCopyWhole(modelIni, kPathBuffer, CtxGetModelIniPath(ctx));
  FolderOf(package, folder);
  const int presets = ListGetPresetCount(ctx);
  const int quality = ListGetQualityCount(ctx);
  // Checked before the first write, so a list that is too long changes no file. The single index
  // digit can tell 36 files apart, 0 to Z.
  if (presets > kPkgMaxEntries || quality > kPkgMaxEntries) return 0;
  // The counter is the one in the package file's name.
  WCHAR counter[kPkgCounterChars + 1] = {};
  const WCHAR* name = StrFileNamePart(package);
  // K, six counter characters and the index digit make 8, the least accepted. The copy below skips
  // the K and takes six characters and the terminator.
  if (SysTextLength(name) < kPkgCounterChars + 2) return 0;
  lstrcpynW(counter, name + 1, kPkgCounterChars + 1);

  if (!WriteInstallKeys(userPath, ctx)) return 0;
  if (!WriteDefaultList(package, language, TEXT("NumDeficonfiles"), TEXT("Deficonfiles%u"), presets, counter,
                        TEXT("ksd")))
    return 0;
  WCHAR qualityCounter[kPkgCounterChars + 1];
  SysCopyWhole(qualityCounter, kPkgCounterChars + 1, counter);
  // Quality files take the following counter: with 00001Y the first preset is K00001Y0.ksd and the
  // first quality entry is K00001Z0.ksq.
  PkgNextCounter(qualityCounter);
  if (!WriteDefaultList(package, language, TEXT("NumDefqualityfiles"), TEXT("Defqualityfiles%u"), quality,
                        qualityCounter, TEXT("ksq")))
    return 0;
  if (!SetFileWriteHeader(package, nullptr, ctx, language, FALSE)) return 0;
  SetFileTransferItemRange(package, kSfWrite | kSfInstall, ctx, language, 10001, 10434);
  SetFileTransferItemRange(package, kSfWrite | kSfInstall, ctx, language, 1453, 1543);
  if (!WriteNumber(language, kListFreeSizeCount, kListCustomSizes, package)) return 0;
  for (int n = 0; n < kListCustomSizes; ++n) {
    WCHAR section[kListSectionChars];
    ListMakeCustomSizeKey(section, n, ctx);
    if (!CopyListSection(modelIni, section, package)) return 0;
  }
  const int stamps = ListGetStampCount(ctx);
  if (!WriteNumber(language, kListStampCount, stamps, package)) return 0;
  for (int n = 0; n < stamps; ++n) {
    WCHAR section[kListSectionChars];
    ListMakeStampKey(section, n, ctx);
    if (!CopyListSection(modelIni, section, package)) return 0;
  }
  if (!WriteInstallKeys(package, ctx) ||
      !SysIniWriteString(kPkgInstallSection, kInstDefaultKstName, userPath, package))
    return 0;

  WCHAR listFile[kPathBuffer];
  // Only the path is formed here. The list file is written after the entry files are done, so a
  // failure among them leaves an earlier list file unchanged.
  if (!SysReplaceExtension(listFile, userPath, TEXT("lst"))) return 0;
  int other = 0;
  auto addOther = [&](const WCHAR* path) {
    WCHAR key[24];
    wsprintfW(key, TEXT("OtherFiles%d"), ++other);
    return SysIniWriteString(kPkgInstallSection, key, path, listFile) != FALSE;
  };
  auto exportList = [&](int count, bool preset, const WCHAR* entryCounter) {
    for (int n = 0; n < count; ++n) {
      WCHAR key[kListKeyChars], entry[kPathBuffer] = {}, file[24], target[kPathBuffer];
      if (preset)
        ListMakePresetKey(key, n, kListKeyPath);
      else
        ListMakeQualityKey(key, n);
      ListReadPath(ctx, key, entry, kPathBuffer);
      FileName(file, entryCounter, n, preset ? TEXT("ksd") : TEXT("ksq"));
      if (!JoinFolder(target, folder, file) || !ExportEntry(ctx, entry, target, preset, n)) return false;
    }
    return true;
  };
  if (!exportList(presets, true, counter)) return 0;
  WCHAR event[kPathBuffer];
  SysCopyWhole(event, kPathBuffer, package);
  if (OptAnyLockBitSet(ctx)) CtxSendEvent<kEventPresetsExported>(ctx, event);
  if (!exportList(quality, false, qualityCounter)) return 0;
  if (OptAnyLockBitSet(ctx)) CtxSendEvent<kEventQualityExported>(ctx, event);

  if (!SysIniWriteString(kPkgInstallSection, TEXT("ORLIXKELPDriverFileList"), TEXT("1"), listFile) ||
      !SysIniWriteString(kPkgInstallSection, kInstDefaultKst, package, listFile))
    return 0;
  // Rebuilds the names exportList used, presets first. With two presets and one quality entry,
  // OtherFiles1 and OtherFiles2 are the presets and OtherFiles3 is the quality file at index 2 - 2
  // = 0.
  for (int n = 0; n < presets + quality; ++n) {
    WCHAR file[24], path[kPathBuffer];
    if (n < presets)
      FileName(file, counter, n, TEXT("ksd"));
    else
      FileName(file, qualityCounter, n - presets, TEXT("ksq"));
    if (!JoinFolder(path, folder, file) || !addOther(path)) return 0;
  }
  return WriteInstallKeys(listFile, ctx) ? 1 : 0;
}

int PkgRemoveFolder(const WCHAR* path, DriverContext* ctx) {
  if (!path || SysAfterLastBackslash(path) == 0) return 0;
  WCHAR root[kPathBuffer], folder[kPathBuffer];
  if (!InstPackageRoot(ctx, root)) return 0;
  FolderOf(path, folder);
  // The path can come from a list file, so the folder has to pass this test before a file in it is
  // deleted.
  if (!IsPackageFolder(root, folder)) return 0;
  PathFolderChain chain;
  if (!chain.Hold(root, folder, TRUE)) return 0;
  WCHAR pattern[kPathBuffer];
  if (!JoinFolder(pattern, folder, TEXT("*"))) return 0;
  int deleted = 0;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      // Subfolders are passed over, the entries . and .. among them, so a real subfolder keeps the
      // package folder in place.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      WCHAR file[kPathBuffer];
      if (JoinFolder(file, folder, found.cFileName) && PathConfinedDeleteFile(file, root)) ++deleted;
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  // The hold is given up first, as it covers the very folder that is to go. RemoveDirectoryW takes
  // away only an empty folder, so a file that could not be deleted keeps it.
  chain.Release();
  if (deleted) RemoveDirectoryW(folder);
  return 1;
}

int PkgRemoveByList(const WCHAR* path, DriverContext* ctx) {
  WCHAR listFile[kPathBuffer];
  if (!path || !SysReplaceExtension(listFile, path, TEXT("lst")) || !SysFileExists(listFile)) return 1;
  WCHAR package[kPathBuffer] = {};
  InstIniReadText(kPkgInstallSection, kInstDefaultKst, package, kPathBuffer, listFile);
  // The result is not used: the list file is deleted even when the package folder was refused or
  // is already gone.
  if (package[0]) PkgRemoveFolder(package, ctx);
  SysDeleteFile(listFile);
  return 1;
}
