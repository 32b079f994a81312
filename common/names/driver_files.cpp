/*
 * Reads printer and driver names from the spooler's information records and builds the full paths
 * of files the driver works with. The context path functions write into fields of ctx->work and
 * return a pointer to them, so a second call using the same field replaces the first result; the
 * functions taking a HANDLE fill the caller's buffer. Driver-directory paths are made by appending
 * a name to a folder that already ends in its backslash. The language letters put into the
 * resource library's name also decide which default font face is given.
 */
#include "common/names/driver_files.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/paths/data_folder.h"
#include "common/paths/file_names.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/sys/spooler_info.h"
#include "common/tables/driver_constants.h"
#include "common/text/ui_language.h"

const WCHAR* CtxGetPrinterSection(DriverContext* ctx) { return CtxGetPrinterName(ctx); }
const WCHAR* CtxGetPrinterSectionOf(const void*, DriverContext* ctx) { return CtxGetPrinterName(ctx); }

void SysCopyPrinterNameFromInfo(const void*, WCHAR* buffer, DWORD size, const PRINTER_INFO_2W* info) {
  if (!buffer || !info || !info->pPrinterName) return;
  // Strictly shorter, so that the terminator fits: a size of 32 takes names of up to 31
  // characters.
  if (SysTextLength(info->pPrinterName) < size) SysCopyWhole(buffer, size, info->pPrinterName);
}

void SysGetPrinterName(HANDLE printer, WCHAR* buffer, DWORD size) {
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(SysGetPrinterInfo(printer, 2));
  SysCopyPrinterNameFromInfo(nullptr, buffer, size, info);
  SysFree(info);
}

void SysGetDriverName(HANDLE printer, WCHAR* buffer, DWORD size) {
  if (!buffer || size == 0) return;
  buffer[0] = 0;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(SysGetPrinterInfo(printer, 2));
  if (info && info->pDriverName) SysCopyWhole(buffer, size, info->pDriverName);
  SysFree(info);
  // The buffer was cleared at the start, so it is still empty here when the record could not be
  // read or holds no driver name.
  if (!buffer[0]) SysCopyWhole(buffer, size, TblGetConstantText(nullptr, kDcFallbackDriverName));
}

const WCHAR* StrBatchInstallDone() { return TEXT("BatchInstallDone"); }

BOOL NameGetDriverFileFolder(HANDLE printer, WCHAR* buffer, DWORD size) {
  if (!buffer || size == 0) return FALSE;
  buffer[0] = 0;
  auto* info = reinterpret_cast<DRIVER_INFO_3W*>(SysGetPrinterDriverInfo(printer, 3));
  BOOL ok = FALSE;
  if (info && info->pDriverPath) {
    DWORD end = SysAfterLastBackslash(info->pDriverPath);
    // end counts the characters up to and including the backslash: "C:\drv\a.dll" gives 7, so 7
    // characters are copied and the terminator goes to index 7. A size of 7 is refused because the
    // terminator would not fit.
    if (end > 0 && end < size) {
      std::memcpy(buffer, info->pDriverPath, end * sizeof(WCHAR));
      buffer[end] = 0;
      ok = TRUE;
    }
  }
  SysFree(info);
  return ok;
}

WCHAR* SysJoinDriverDir(WCHAR* buffer, DWORD size, const WCHAR* name, HANDLE printer) {
  if (!buffer || size == 0) return buffer;
  // The folder ends with its backslash: no separator of its own.
  if (NameGetDriverFileFolder(printer, buffer, size)) SysAppendWhole(buffer, size, name);
  return buffer;
}

const WCHAR* CtxGetDriverDir(DriverContext* ctx) {
  SysGetDriverDir(ctx->printer, ctx->work->driverDir, kPathChars);
  return ctx->work->driverDir;
}

namespace {

// Driver directory + name into a field; empty when it does not fit.
void DriverDirFile(DriverContext* ctx, WCHAR* field, DWORD size, const WCHAR* name) {
  SysGetDriverDir(ctx->printer, field, size);
  // An empty folder stays empty: with the name appended, it would become a relative path that
  // Windows resolves against the current directory.
  if (field[0]) SysAppendWhole(field, size, name);
}

}  // namespace

// The scratch field is shared with CtxGetUiResDllPath and CtxGetNeutralResDllPath, so copy the
// result before calling any of the three again.
const WCHAR* CtxGetDriverDirFile(DriverContext* ctx, const WCHAR* name) {
  DriverDirFile(ctx, ctx->work->scratch, kPathChars, name);
  return ctx->work->scratch;
}

// No size is passed, so the buffer must hold kPathBuffer characters.
void SysGetDriverDirFile(HANDLE printer, WCHAR* buffer, const WCHAR* name) {
  if (!buffer) return;
  SysGetDriverDir(printer, buffer, kPathBuffer);
  if (buffer[0]) SysAppendWhole(buffer, kPathBuffer, name);
}

const WCHAR* CtxGetModelIniPath(DriverContext* ctx) {
  WCHAR* field = ctx->work->modelIniPath;
  const WCHAR* name = TblGetConstantText(ctx, kDcModelIni);
  if (SysHasDrive(name)) {
    SysCopyWhole(field, kPathChars, name);
    return field;
  }
  WCHAR folder[kPathBuffer] = {};
  UINT n = 0;
  if (SysIsTerminalServerCached(ctx->printer) && !(ctx->work->kind & kCtxKindInstalling)) {
    // The per-user folder of a context looks at the cached path first: start
    // from an empty one so that it answers for the printer.
    field[0] = 0;
    n = SysGetUserDataFolderOfCtx(folder, kPathBuffer, ctx);
  }
  // n is 0 both when the user's folder was not asked for and when that lookup gave nothing, so
  // this folder also serves as the fallback.
  if (n == 0) n = SysGetDataFolder(folder, kPathBuffer, ctx);
  SysJoinAfter(folder, kPathBuffer, n, name);
  SysCopyWhole(field, kPathChars, folder);
  return field;
}

int SysBuildModelIniPathFromInfo(WCHAR* buffer, const void*, int mode, HANDLE printer,
                                 const PRINTER_INFO_2W* info) {
  if (!buffer) return 0;
  // Mode 1 ignores info. In other modes a record the caller already holds is used to find the
  // folder, and a null info leaves the lookup to the printer handle.
  UINT n = mode == 1 ? SysGetUserDataFolder(buffer, kPathBuffer, printer)
                     : (info ? SysGetDataFolderOfInfo(buffer, kPathBuffer, printer, info)
                             : SysGetDataFolderOfPrinter(buffer, kPathBuffer, printer));
  SysJoinAfter(buffer, kPathBuffer, n, TblGetConstantText(nullptr, kDcModelIni));
  return buffer[0] ? 1 : 0;
}

int SysBuildModelIniPath(WCHAR* buffer, const void* ignored, int mode, HANDLE printer) {
  return SysBuildModelIniPathFromInfo(buffer, ignored, mode, printer, nullptr);
}

const WCHAR* CtxGetDriverIniPath(DriverContext* ctx) {
  const WCHAR* name = TblGetConstantText(ctx, kDcDriverIni);
  if (SysHasDrive(name))
    SysCopyWhole(ctx->work->driverIniPath, kPathChars, name);
  else
    DriverDirFile(ctx, ctx->work->driverIniPath, kPathChars, name);
  return ctx->work->driverIniPath;
}

void SysGetDriverIniPath(HANDLE printer, WCHAR* buffer, const void*) {
  if (!buffer) return;
  const WCHAR* name = TblGetConstantText(nullptr, kDcDriverIni);
  if (SysHasDrive(name))
    SysCopyWhole(buffer, kPathBuffer, name);
  else
    SysGetDriverDirFile(printer, buffer, name);
}

const WCHAR* CtxGetInstallIniPath(DriverContext* ctx) {
  // Unlike the model and driver INI names, this constant is not tested for a drive: it is appended
  // to the driver directory as it stands.
  DriverDirFile(ctx, ctx->work->installIniPath, kPathChars, TblGetConstantText(ctx, kDcInstallerIni));
  return ctx->work->installIniPath;
}

BOOL NameMakeUiResPath(WCHAR* buffer, const WCHAR* driverDir, const WCHAR* resName, const WCHAR* langCode) {
  if (!buffer) return FALSE;
  buffer[0] = 0;
  DWORD length = 0;
  const WCHAR* base = StrFindBaseName(resName, &length);
  // The base name must start the string and have at least two characters, so that the letters
  // replaced below belong to the file name and not to the folder.
  if (!PathIsBareFileName(resName) || base != resName || length < 2 || SysTextLength(langCode) < 2)
    return FALSE;
  if (!SysCopyWhole(buffer, kPathBuffer, driverDir) || !SysAppendWhole(buffer, kPathBuffer, resName))
    return FALSE;
  // The language letters are the two characters before the extension's dot.
  DWORD ext = 0;
  const WCHAR* dot = StrFindExtension(buffer, &ext);
  // The write below starts three characters before this pointer, so fewer than three would put it
  // ahead of the buffer.
  if (!dot || dot - buffer < 3) {
    buffer[0] = 0;
    return FALSE;
  }
  WCHAR* at = buffer + (dot - buffer) - 3;
  at[0] = langCode[0];
  at[1] = langCode[1];
  return TRUE;
}

BOOL NameMakeNeutralResPath(WCHAR* buffer, const WCHAR* driverDir, const WCHAR* resName) {
  if (!buffer) return FALSE;
  buffer[0] = 0;
  // Eight characters are needed because the write furthest from the end is at n - 8; a shorter
  // name would have its folder altered instead. "ABCDEFJP.DLL" becomes "ABCDCFXX.DLL": the E turns
  // into C, the F at n - 7 is kept, and JP turns into XX.
  if (!PathIsBareFileName(resName) || SysTextLength(resName) < 8) return FALSE;
  if (!SysCopyWhole(buffer, kPathBuffer, driverDir) || !SysAppendWhole(buffer, kPathBuffer, resName))
    return FALSE;
  DWORD n = SysTextLength(buffer);
  buffer[n - 8] = TEXT('C');
  buffer[n - 6] = TEXT('X');
  buffer[n - 5] = TEXT('X');
  return TRUE;
}

// Counting from the end presumes a dot and a three-character extension: "uiJP.dll" has 8
// characters, so indexes 2 and 3 are tested.
BOOL NameIsJapaneseResPath(const WCHAR* path) {
  DWORD n = SysTextLength(path);
  if (n < 6) return FALSE;
  WCHAR a = path[n - 6];
  WCHAR b = path[n - 5];
  return (a == TEXT('J') || a == TEXT('j')) && (b == TEXT('P') || b == TEXT('p'));
}

const WCHAR* CtxGetUiResDllPath(DriverContext* ctx) {
  WCHAR* field = ctx->work->scratch;
  const WCHAR* name = DescGetUiResDllName(ctx);
  // The path is built in a local buffer because NameMakeUiResPath takes no size and works to
  // kPathBuffer, while the field is filled to kPathChars.
  WCHAR path[kPathBuffer];
  field[0] = 0;
  if (name && NameMakeUiResPath(path, CtxGetDriverDir(ctx), name, StrGetUiLangCode(ctx)))
    SysCopyWhole(field, kPathChars, path);
  return field;
}

// Overwrites the same scratch field as CtxGetUiResDllPath, so a caller that needs both paths must
// copy the first one before asking for the second.
const WCHAR* CtxGetNeutralResDllPath(DriverContext* ctx) {
  WCHAR* field = ctx->work->scratch;
  const WCHAR* name = DescGetUiResDllName(ctx);
  WCHAR path[kPathBuffer];
  field[0] = 0;
  if (name && NameMakeNeutralResPath(path, CtxGetDriverDir(ctx), name)) SysCopyWhole(field, kPathChars, path);
  return field;
}

BOOL CtxIsJapaneseUiRes(DriverContext* ctx) {
  if (!ctx || !ctx->work) return FALSE;
  const WCHAR* name = DescGetUiResDllName(ctx);
  WCHAR path[kPathBuffer];
  // The order of the tests matters: path has no content until NameMakeUiResPath has run, and
  // without a library name it never runs.
  return name && NameMakeUiResPath(path, CtxGetDriverDir(ctx), name, StrGetUiLangCode(ctx)) &&
         NameIsJapaneseResPath(path);
}

BOOL NameMakeHelpFilePath(WCHAR* buffer, const WCHAR* driverDir, const WCHAR* helpName,
                          const WCHAR* uiResPath) {
  if (!buffer) return FALSE;
  buffer[0] = 0;
  // The stored name is used inside the driver directory only: a path in it is
  // not followed.
  if (helpName && PathIsBareFileName(helpName))
    return SysCopyWhole(buffer, kPathBuffer, driverDir) && SysAppendWhole(buffer, kPathBuffer, helpName);
  DWORD n = SysTextLength(uiResPath);
  if (n < 3 || !SysCopyWhole(buffer, kPathBuffer, uiResPath)) return FALSE;
  buffer[n - 3] = TEXT('h');
  buffer[n - 2] = TEXT('l');
  buffer[n - 1] = TEXT('p');
  return TRUE;
}

namespace {

const WCHAR kArial[] = TEXT("Arial");
// The Japanese proportional Gothic face: fullwidth M, S, space, fullwidth P, "goshikku".
const WCHAR kJapaneseFace[] = {0xFF2D, 0xFF33, 0x0020, 0xFF30, 0x30B4, 0x30B7, 0x30C3, 0x30AF, 0};

}  // namespace

// A missing context or work area counts as not Japanese and so gives Arial.
void CtxDefaultFontFace(DriverContext* ctx, WCHAR* out, DWORD capacity) {
  if (!out || capacity == 0) return;
  out[0] = 0;
  SysCopyWhole(out, capacity, CtxIsJapaneseUiRes(ctx) ? kJapaneseFace : kArial);
}

void CtxDefaultFontFaceOf(DriverContext* ctx, uint32_t language, WCHAR* out, DWORD capacity) {
  if (!out || capacity == 0) return;
  out[0] = 0;
  // Here a missing context or work area leaves the text empty, whereas CtxDefaultFontFace would
  // give Arial.
  if (!ctx || !ctx->work) return;
  const WCHAR* name = DescGetUiResDllName(ctx);
  WCHAR path[kPathBuffer];
  const bool japanese = name &&
                        NameMakeUiResPath(path, CtxGetDriverDir(ctx), name, StrGetLangCode(language)) &&
                        NameIsJapaneseResPath(path);
  SysCopyWhole(out, capacity, japanese ? kJapaneseFace : kArial);
}
