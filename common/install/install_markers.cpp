/*
 * Records when and how a printer was installed, and tests where it came from. The install stamp
 * goes into the printer's section of a model INI under the global mutex, and only in
 * terminal-server mode. The rename test first rules out printers made for a client or of server
 * kind 17, then compares a name mark in printer data with the present name.
 */
#include "common/install/install_markers.h"

#include "common/context/driver_context.h"
#include "common/install/install_seams.h"
#include "common/names/driver_files.h"
#include "common/paths/ini_profile.h"
#include "common/paths/printer_data.h"
#include "common/storage/fixed_printer_values.h"
#include "common/sys/locks.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"
#include "common/tables/driver_constants.h"

namespace {

constexpr DWORD kClientNameBytes = 520;
constexpr BYTE kServerKind17 = 17;

}  // namespace

// Keeps the earlier value rather than assuming 0, so the end of a nested scope does not clear the
// mark of the outer one.
InstInProgressScope::InstInProgressScope() : saved_(InstInProgress) { InstInProgress = 1; }
InstInProgressScope::~InstInProgressScope() { InstInProgress = saved_; }

const WCHAR* InstDriverVersion() {
  const WCHAR* v = TblGetConstantText(nullptr, kDcDriverVersionText);
  return v ? v : TEXT("");
}

void InstFormatTimeStamp(WCHAR* out) {
  if (!out) return;
  SYSTEMTIME t{};
  GetLocalTime(&t);
  // Zero padding keeps the width fixed: 5 March 2024, 07:08:09 gives 20240305070809.
  wsprintfW(out, TEXT("%04d%02d%02d%02d%02d%02d"), t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

int InstWriteInstallTime(HANDLE printer, int type, int place) {
  if (!SysIsTerminalServerCached(printer)) return 1;
  SysGlobalMutexScope lock(nullptr);
  if (!lock.held()) return 0;
  WCHAR ini[kPathBuffer] = {};
  if (!SysBuildModelIniPath(ini, nullptr, place == kInstPlaceUser ? 1 : 0, printer)) return 0;
  WCHAR name[kPathBuffer] = {};
  SysGetPrinterName(printer, name, kPathBuffer);
  if (!name[0]) return 0;
  WCHAR now[kInstStampChars];
  InstFormatTimeStamp(now);
  BOOL ok = SysIniWriteString(name, kInstDrvInstTime, now, ini);
  // The write stands left of `ok`, so it runs even after an earlier one failed; the result is 1
  // only when all succeeded.
  if (place == kInstPlaceFirst) ok = SysIniWriteString(name, kInstDrvFirstInstTime, now, ini) && ok;
  ok = InstIniWriteInt(name, kInstDrvInstType, type, ini) && ok;
  ok = SysIniWriteString(name, kInstDrvInstVersion, InstDriverVersion(), ini) && ok;
  return ok ? 1 : 0;
}

BOOL InstHasClientName(HANDLE printer) {
  WCHAR name[kClientNameBytes / sizeof(WCHAR)] = {};
  DWORD got = 0;
  // Asks for 518 of the 520 bytes, so the last character stays zero and ends the name.
  if (!PathReadPrinterDataSized(printer, name, kClientNameBytes - sizeof(WCHAR), kInstClientName, &got))
    return FALSE;
  return got >= sizeof(WCHAR) && name[0] != 0;
}

BOOL InstIsServerKind17(HANDLE printer, const WCHAR* printerName) {
  const InstSeams& seams = InstSeamsInUse();
  // Without the server-connection hook no printer counts as kind 17, and the rename test goes on
  // to the name mark.
  if (!seams.serverConnectionKind) return FALSE;
  BYTE kind = 0;
  return seams.serverConnectionKind(printer, printerName, &kind) && kind == kServerKind17;
}

BOOL StoreIsPrinterRenamed(HANDLE printer, const PRINTER_INFO_2W* info) {
  if (!info || (info->pServerName && info->pServerName[0]) || !info->pPrinterName) return FALSE;
  if (InstHasClientName(printer) || InstIsServerKind17(printer, info->pPrinterName)) return FALSE;
  WCHAR stored[kPrinterNameMarkChars] = {};
  if (!StoreReadPrinterNameMark(printer, stored)) return TRUE;
  stored[kPrinterNameMarkChars - 1] = 0;
  return lstrcmpiW(stored, info->pPrinterName) != 0;
}

BOOL InstIniWriteInt(const WCHAR* section, const WCHAR* key, LONG value, const WCHAR* file) {
  // Room enough for the longest LONG, -2147483648, which takes 11 characters and the null.
  WCHAR text[16];
  wsprintfW(text, TEXT("%d"), value);
  return SysIniWriteString(section, key, text, file);
}

void InstIniReadText(const WCHAR* section, const WCHAR* key, WCHAR* buffer, DWORD size, const WCHAR* file) {
  if (!buffer || size == 0) return;
  buffer[0] = 0;
  if (!section || !key || !file || !file[0]) return;
  SysIniReadString(section, key, TEXT(""), buffer, size, file);
  buffer[size - 1] = 0;
}
