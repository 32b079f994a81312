// The driver INI of a printer and its KELPAPI section.
#include "common/names/driver_files.h"
#include "common/paths/ini_profile.h"
#include "common/sys/path_join.h"
#include "exclude/constraints/session.h"
#include "exclude/helpers/query_helpers.h"
#include "exclude/query/query_session.h"

// Finds a printer's driver INI file and reads whole numbers from it. Printers given by name are
// opened just for the path, while the function flags use the printer opened through the context.
// An empty path stands for failure, including a path that does not fit the buffer with its
// terminator. A failed read by name gives -1, but the flags fall back to 0, so a missing entry
// means that no function is present.
void QryGetDriverIniPath(HANDLE printer, WCHAR* buffer, DWORD size) {
  if (!buffer || size == 0) return;
  buffer[0] = 0;
  WCHAR path[kPathBuffer] = {};
  if (printer) SysGetDriverIniPath(printer, path, nullptr);
  path[kPathBuffer - 1] = 0;
  if (static_cast<DWORD>(lstrlenW(path)) >= size) return;
  lstrcpyW(buffer, path);
}

int QryReadDriverIniInt(const char* printerName, const WCHAR* section, const WCHAR* key) {
  WCHAR name[257] = {};
  if (!ExcWidePrinterName(printerName, name, 257)) return -1;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name, &printer, nullptr) || !printer) return -1;
  WCHAR path[kPathBuffer] = {};
  QryGetDriverIniPath(printer, path, kPathBuffer);
  // The path is already copied, so the handle is closed before the path is checked.
  ClosePrinter(printer);
  if (!path[0]) return -1;
  return static_cast<int>(SysIniReadInt(section, key, -1, path));
}

int QryReadApiVersion(const char* printerName) {
  return QryReadDriverIniInt(printerName, kQryApiSection, kQryApiVersionKey);
}

int QryReadApiFuncFlags(HANDLE printer, const WCHAR* section, const WCHAR* key) {
  WCHAR path[kPathBuffer] = {};
  QryGetDriverIniPath(printer, path, kPathBuffer);
  if (!path[0]) return 0;
  return static_cast<int>(SysIniReadInt(section, key, 0, path));
}

int QryApiFuncMask(DriverContext* ctx, DWORD mask) {
  if (!ctx) return 0;
  QryPrinterScope printer(ctx);
  if (!printer.ok()) return 0;
  // Reduces the masked bits to 1 or 0: flags 6 with mask 4 give 1.
  return (static_cast<DWORD>(QryReadApiFuncFlags(printer.printer(), kQryApiSection, kQryApiFuncKey)) & mask)
             ? 1
             : 0;
}

int QryApiFuncBit0(DriverContext* ctx) { return QryApiFuncMask(ctx, 1); }
int QryApiFuncBit1(DriverContext* ctx) { return QryApiFuncMask(ctx, 2); }
int QryApiFuncBit2(DriverContext* ctx) { return QryApiFuncMask(ctx, 4); }
