// Stand-in of the maker's print-server connection module. The print server
// it reaches is the folder C:\PrintServer of the sandbox:
//   server.ini, section "Server":
//     Type              the server type QMGetServerType answers (default 0)
//     Name              the server printer's name
//     Major             the server's major system version (default 6)
//     Fail<Entry>       a non-zero result for that entry point (e.g. FailConnectEx=5)
//   server.ini, section "PrinterData": the server printer's values under
//     "PrinterDriverData", each as hexadecimal bytes
//   devmode.bin         the server printer's device mode
//   root\               the server's system drive: %SystemDrive% of a remote
//                       path is root, %SystemRoot% is root\Windows
// Calls are recorded in section "Asked" of server.ini (Connects,
// Disconnects, Cleared, SetDevmode with the library path, Files).
#include "platform/win32.h"

#define QM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr WCHAR kIni[] = TEXT("C:\\PrintServer\\server.ini");

UINT Int(const WCHAR* key, INT fallback) {
  return GetPrivateProfileIntW(TEXT("Server"), key, fallback, kIni);
}

DWORD Fail(const WCHAR* entry) {
  WCHAR key[64];
  wsprintfW(key, TEXT("Fail%s"), entry);
  return Int(key, 0);
}

void Record(const WCHAR* key, const WCHAR* value) {
  WritePrivateProfileStringW(TEXT("Asked"), key, value, kIni);
}

void Count(const WCHAR* key) {
  WCHAR text[16];
  wsprintfW(text, TEXT("%u"), GetPrivateProfileIntW(TEXT("Asked"), key, 0, kIni) + 1);
  Record(key, text);
}

// Whether `text` begins with `prefix` (ASCII letters in either case).
bool StartsWith(const WCHAR* text, const WCHAR* prefix) {
  for (; *prefix; ++text, ++prefix) {
    WCHAR a = *text, b = *prefix;
    if (a >= u'a' && a <= u'z') a = static_cast<WCHAR>(a - 32);
    if (b >= u'a' && b <= u'z') b = static_cast<WCHAR>(b - 32);
    if (a != b) return false;
  }
  return true;
}

// The size of a file, or false when it cannot be opened.
bool FileSize(const WCHAR* path, DWORD* size) {
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  *size = GetFileSize(f, nullptr);
  CloseHandle(f);
  return true;
}

// A remote path of the server (8-bit, with %SystemDrive% or %SystemRoot%)
// as a path of the sandbox.
bool ServerPath(const char* remote, WCHAR (&out)[MAX_PATH + 1]) {
  WCHAR wide[MAX_PATH + 1] = {};
  if (!remote || MultiByteToWideChar(CP_ACP, 0, remote, -1, wide, MAX_PATH) == 0) return false;
  const WCHAR* rest = nullptr;
  const WCHAR* base = nullptr;
  if (StartsWith(wide, TEXT("%SystemDrive%"))) {
    rest = wide + 13;
    base = TEXT("C:\\PrintServer\\root");
  } else if (StartsWith(wide, TEXT("%SystemRoot%"))) {
    rest = wide + 12;
    base = TEXT("C:\\PrintServer\\root\\Windows");
  } else {
    return false;
  }
  if (lstrlenW(base) + lstrlenW(rest) > MAX_PATH) return false;
  lstrcpyW(out, base);
  lstrcatW(out, rest);
  return true;
}

// A local path (8-bit), with a leading %SystemDrive% as the local system drive.
bool LocalPath(const char* local, WCHAR (&out)[MAX_PATH + 1]) {
  WCHAR wide[MAX_PATH + 1] = {};
  if (!local || MultiByteToWideChar(CP_ACP, 0, local, -1, wide, MAX_PATH) == 0) return false;
  if (StartsWith(wide, TEXT("%SystemDrive%"))) {
    WCHAR windows[MAX_PATH + 1];
    if (GetWindowsDirectoryW(windows, MAX_PATH + 1) < 2) return false;
    out[0] = windows[0];
    out[1] = windows[1];
    out[2] = 0;
    if (lstrlenW(wide + 13) + 2 > MAX_PATH) return false;
    lstrcatW(out, wide + 13);
    return true;
  }
  lstrcpyW(out, wide);
  return true;
}

int HexValue(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A printer-data value of the server printer: its bytes, and their count.
DWORD ServerValue(const char* name, BYTE* out, DWORD capacity) {
  WCHAR key[MAX_PATH + 1] = {}, hex[2048];
  if (!name || MultiByteToWideChar(CP_ACP, 0, name, -1, key, MAX_PATH) == 0) return 0;
  DWORD n = GetPrivateProfileStringW(TEXT("PrinterData"), key, TEXT(""), hex, 2048, kIni);
  DWORD bytes = 0;
  for (DWORD i = 0; i + 1 < n && bytes < capacity; i += 2) {
    const int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) break;
    if (out) out[bytes] = static_cast<BYTE>(hi * 16 + lo);
    ++bytes;
  }
  return bytes;
}

}  // namespace

QM_EXPORT BYTE WINAPI QMGetServerType(const WCHAR*, DWORD nameBytes, DWORD, WCHAR* serverName, BYTE* info) {
  if (serverName && nameBytes >= 2) {
    // Written as the module finds it: up to the buffer's end, not always ended.
    WCHAR name[1024] = {};
    const DWORD n = GetPrivateProfileStringW(TEXT("Server"), TEXT("Name"), TEXT(""), name, 1024, kIni);
    const DWORD chars = nameBytes / 2;
    for (DWORD i = 0; i < chars; ++i) serverName[i] = i < n ? name[i] : 0;
  }
  if (info) info[0] = 1;
  return static_cast<BYTE>(Int(TEXT("Type"), 0));
}

QM_EXPORT DWORD WINAPI QMSaveInformationClear(const WCHAR* printer, BYTE) {
  Record(TEXT("Cleared"), printer ? printer : TEXT(""));
  return Fail(TEXT("SaveInformationClear"));
}

QM_EXPORT DWORD WINAPI QMPrintConfigConnect(BYTE, DWORD64* handle, BYTE*) {
  Count(TEXT("Connects"));
  if (handle) *handle = 0x5345;
  return Fail(TEXT("Connect"));
}

QM_EXPORT DWORD WINAPI QMPrintConfigConnectEx(BYTE, DWORD64* handle, BYTE*, BYTE*, DWORD*) {
  Count(TEXT("Connects"));
  if (handle) *handle = 0x5345;
  return Fail(TEXT("ConnectEx"));
}

QM_EXPORT DWORD WINAPI QMPrintConfigDisConnect(DWORD64, BYTE*, BYTE) {
  Count(TEXT("Disconnects"));
  return Fail(TEXT("DisConnect"));
}

QM_EXPORT DWORD WINAPI QMClientOSType(DWORD64, BYTE, OSVERSIONINFOW* version) {
  if (version) {
    version->dwMajorVersion = Int(TEXT("Major"), 6);
    version->dwMinorVersion = 1;
    version->dwPlatformId = 2;
  }
  return Fail(TEXT("ClientOSType"));
}

QM_EXPORT DWORD WINAPI QMRegFileGetSize(DWORD64, BYTE, const char* remote, DWORD, const char*, DWORD* size) {
  WCHAR path[MAX_PATH + 1];
  if (size) *size = 0;
  if (Fail(TEXT("RegFileGetSize"))) return Fail(TEXT("RegFileGetSize"));
  if (!ServerPath(remote, path)) return 2;
  DWORD bytes = 0;
  if (!FileSize(path, &bytes)) return 2;
  if (size) *size = bytes;
  return 0;
}

QM_EXPORT DWORD WINAPI QMGetDataFile(DWORD64, BYTE, const char* remote, const char* local, DWORD, DWORD,
                                     DWORD) {
  WCHAR from[MAX_PATH + 1], to[MAX_PATH + 1];
  if (Fail(TEXT("GetDataFile"))) return Fail(TEXT("GetDataFile"));
  if (!ServerPath(remote, from) || !LocalPath(local, to)) return 2;
  Count(TEXT("Files"));
  Record(TEXT("LastLocal"), to);
  return CopyFileW(from, to, FALSE) ? 0 : GetLastError();
}

QM_EXPORT DWORD WINAPI QMGetPrinterDataSize(DWORD64, BYTE, const char*, const char*, const char* value,
                                            DWORD* size) {
  if (size) *size = ServerValue(value, nullptr, 4096);
  return size && *size ? 0 : 2;
}

QM_EXPORT DWORD WINAPI QMGetPrinterData(DWORD64, BYTE, const char*, const char*, const char* value,
                                        DWORD size, BYTE* buffer) {
  return ServerValue(value, buffer, size) == size ? 0 : 2;
}

QM_EXPORT DWORD WINAPI QMDevmodeSize(DWORD64, BYTE, const char*, DWORD* size) {
  DWORD bytes = 0;
  if (!FileSize(TEXT("C:\\PrintServer\\devmode.bin"), &bytes)) return 2;
  if (size) *size = bytes;
  return 0;
}

QM_EXPORT DWORD WINAPI QMDevmode(DWORD64, BYTE, const char*, DWORD size, BYTE* buffer) {
  HANDLE f = CreateFileW(TEXT("C:\\PrintServer\\devmode.bin"), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 2;
  DWORD got = 0;
  const BOOL ok = ReadFile(f, buffer, size, &got, nullptr);
  CloseHandle(f);
  return ok && got == size ? 0 : 2;
}

QM_EXPORT DWORD WINAPI QMSetDevmode(BYTE, const WCHAR*, const WCHAR* library, const char* exportName, DWORD,
                                    DWORD) {
  Record(TEXT("SetDevmode"), library ? library : TEXT(""));
  WCHAR name[64] = {};
  if (exportName) MultiByteToWideChar(CP_ACP, 0, exportName, -1, name, 63);
  Record(TEXT("SetDevmodeExport"), name);
  return Fail(TEXT("SetDevmode"));
}

QM_EXPORT DWORD WINAPI QMRegFileGetData() { return 1; }
QM_EXPORT DWORD WINAPI QMSaveDevmodeClear() { return 1; }
