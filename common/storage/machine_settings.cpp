/*
 * Fills in missing print-log values in the machine's registry and reads the custom-setup switch. A
 * value that is already present is left as it is.
 */
#include "common/storage/machine_settings.h"

#include "common/paths/printer_data.h"
#include "common/sys/path_join.h"

namespace {

constexpr const WCHAR* kPrintLogKey = TEXT("Software\\ORLIX\\PrintLog");
constexpr DWORD kValueBytes = 520;
constexpr DWORD kDefaultMaxLogSize = 64;

}  // namespace

void StoreInitPrintLogRegistry(DriverContext*) {
  WCHAR folder[kPathBuffer] = {};
  if (!StoreReadMachineValue(kPrintLogKey, TEXT("LogFileDirectory"), folder, kValueBytes) || !folder[0]) {
    WCHAR path[kPathBuffer] = {};
    const UINT n = GetWindowsDirectoryW(path, kPathBuffer);
    // GetWindowsDirectoryW gives 0 on failure and the needed size when the buffer is too small, so
    // both ends are tested. C:\Windows becomes C:\Windows\temp\PrintLog.
    if (n > 0 && n < kPathBuffer && SysAppendWhole(path, kPathBuffer, TEXT("\\")) &&
        SysAppendWhole(path, kPathBuffer, TEXT("temp\\PrintLog")))
      PathWriteMachineValue(kPrintLogKey, TEXT("LogFileDirectory"), path,
                            (SysTextLength(path) + 1) * sizeof(WCHAR), REG_SZ);
  }
  BYTE size[kValueBytes];
  if (!StoreReadMachineValue(kPrintLogKey, TEXT("MaxLogFileSize"), size, kValueBytes)) {
    const DWORD limit = kDefaultMaxLogSize;
    PathWriteMachineValue(kPrintLogKey, TEXT("MaxLogFileSize"), &limit, sizeof limit, REG_DWORD);
  }
}

BOOL StoreIsSaveDeviceSetupOn() {
  BYTE value[kValueBytes] = {};
  if (!StoreReadMachineValue(TEXT("Software\\ORLIX\\KelpDrvCustomSetup"), TEXT("SaveDeviceSetup"), value,
                             kValueBytes))
    return FALSE;
  // Bytes 01 00 give TRUE; 31 00, the character "1", gives FALSE.
  return value[0] == 1 && value[1] == 0 ? TRUE : FALSE;
}
