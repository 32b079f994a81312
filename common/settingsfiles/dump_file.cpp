// The settings dump file "KC10T732.txt" in the machine data folder and the
// default settings file named by the driver INI.
#include "common/context/driver_context.h"
#include "common/names/driver_files.h"
#include "common/paths/file_names.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/printer_name_swap.h"
#include "common/settingsfiles/settings_file.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/text/ui_language.h"

namespace {

// The same bounds as in default_section.cpp; changing them in one place only would make the two
// files cover different items.
constexpr WORD kConfigFirst = 10001;
constexpr WORD kConfigLast = 10434;
constexpr WORD kPrinterItemsFirst = 1453;
constexpr WORD kPrinterItemsLast = 1543;
constexpr WCHAR kDefaultKstKey[] = TEXT("DefaultKst");

// Despite the name, `mode` sets the direction: SetFileWriteDumpRanges can pass kSfRead through
// here.
int WriteRanges(const WCHAR* path, DWORD mode, DriverContext* ctx, const WCHAR* section) {
  const SetFileItemSpan spans[] = {{kConfigFirst, kConfigLast}, {kPrinterItemsFirst, kPrinterItemsLast}};
  // The last argument is the number of spans and has to follow the array.
  return SetFileTransferItemRanges(path, mode, ctx, section, spans, 2);
}

}  // namespace

BOOL SetFileDumpPath(DriverContext* ctx, WCHAR* path, DWORD size) {
  if (!path || size == 0) return FALSE;
  SysJoinDataFolder(path, size, kSfDumpFileName, ctx);
  return path[0] != 0;
}

int SetFileWriteDumpRanges(const WCHAR* path, DWORD mode, DriverContext* ctx) {
  if (!ctx) return 0;
  // Both bits are needed for the language section; kSfRead or kSfInstall alone still selects the
  // printer dump section.
  const WCHAR* section =
      (mode & kSfRead) && (mode & kSfInstall) ? StrGetUiLangCode(ctx) : kSfPrinterDumpSection;
  return WriteRanges(path, mode, ctx, section);
}

int SetFileDumpPrinterSection(const WCHAR* path, DWORD mode, DriverContext* ctx) {
  WCHAR dump[kPathBuffer];
  // With kSfInstall the caller's path is ignored and replaced by the dump file's, so it may be
  // null.
  if (mode & kSfInstall) {
    if (!SetFileDumpPath(ctx, dump, kPathBuffer)) return 0;
    path = dump;
  }
  // Clearing kSfRead forces a write and also settles the section: kSfRead | kSfInstall becomes
  // kSfWrite | kSfInstall, which selects kSfPrinterDumpSection.
  return SetFileWriteDumpRanges(path, (mode & ~static_cast<DWORD>(kSfRead)) | kSfWrite, ctx);
}

int SetFileTransferForDialog(DWORD mode, DriverContext* ctx) {
  WCHAR dump[kPathBuffer];
  if (!ctx || !SetFileDumpPath(ctx, dump, kPathBuffer)) return 0;
  const DWORD writeMode = mode | kSfDump | kSfWrite;
  // Tests the caller's mode, not writeMode, whose added kSfDump would make this fail every time.
  // Modes of 0, kSfWrite, kSfQuiet or both go out under the driver's name; any further bit keeps
  // the printer's name.
  if ((mode & ~static_cast<DWORD>(kSfWrite | kSfQuiet)) == 0) {
    PrinterNameSwap swap(ctx, CtxGetDriverName(ctx));
    return SetFileTransferItems(dump, writeMode, ctx);
  }
  return SetFileTransferItems(dump, writeMode, ctx);
}

BOOL SetFileWriteDefaultKst(DriverContext* ctx) {
  if (!ctx) return FALSE;
  const WCHAR* language = StrGetUiLangCode(ctx);
  WCHAR name[kPathBuffer] = {};
  SysIniReadString(language, kDefaultKstKey, TEXT(""), name, kPathBuffer, CtxGetDriverIniPath(ctx));
  // No entry for this language means there is nothing to write, which counts as success.
  if (!name[0]) return TRUE;
  // An absolute name is the file itself; any other name must be a bare file
  // name inside the driver directory.
  WCHAR path[kPathBuffer];
  if (SysHasDrive(name)) {
    SysCopyWhole(path, kPathBuffer, name);
  } else {
    if (!PathIsBareFileName(name)) return TRUE;
    SysCopyWhole(path, kPathBuffer, CtxGetDriverDirFile(ctx, name));
  }
  if (!path[0]) return TRUE;
  // The language code that selected the INI entry also goes to the header and names the section
  // the ranges are written to.
  SetFileWriteHeader(path, nullptr, ctx, language, FALSE);
  WriteRanges(path, kSfWrite, ctx, language);
  return TRUE;
}
