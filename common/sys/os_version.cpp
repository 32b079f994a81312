/*
 * Answers questions about the running Windows version and finds the printer's driver folder. The
 * version tests query the system on each call, except the major-5 test, which keeps its result in
 * an atomic; the terminal-server answer has a cached form of the same kind. The uncached
 * terminal-server check ties the parts together: it tests the system version, gets the driver
 * folder through the spooler, then loads a module from there and calls its export.
 */
#include "common/sys/os_version.h"

#include <cstring>

#include <atomic>

#include "common/sys/memory.h"
#include "common/sys/spooler_info.h"

namespace {

// 0 not yet asked, 1 yes, 2 no.
std::atomic<int> g_nt5{0};
std::atomic<int> g_terminalServer{0};

// A process-wide switch that would force the terminal-server answer to false;
// nothing sets it.
constexpr DWORD kTerminalServerSwitch = 0;

constexpr WCHAR kTsModule[] = TEXT("KC10T520.dll");
constexpr char kTsExport[] = "_IsTSE_WMICOM_KELP_Printer_Driver";

bool GetVersionEx(OSVERSIONINFOEXW& v) {
  std::memset(&v, 0, sizeof(v));
  v.dwOSVersionInfoSize = sizeof(v);
  return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&v)) != FALSE;
}

SIZE_T Length(const WCHAR* s) {
  SIZE_T n = 0;
  while (s[n]) ++n;
  return n;
}

// Size counts the terminator, and on FALSE the buffer is left unchanged. The 12-character module
// name fits a 261-character buffer after a folder of at most 248 characters: 248 + 12 + 1 = 261.
bool Append(WCHAR* buffer, DWORD size, const WCHAR* tail) {
  SIZE_T have = Length(buffer), add = Length(tail);
  if (have + add + 1 > size) return false;
  std::memcpy(buffer + have, tail, (add + 1) * sizeof(WCHAR));
  return true;
}

}  // namespace

BOOL SysGetOsVersion(OSVERSIONINFOW* info) {
  if (!info) return FALSE;
  info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  return GetVersionExW(info);
}

BOOL SysIsNt5OrLater() {
  int known = g_nt5.load(std::memory_order_acquire);
  if (known == 0) {
    OSVERSIONINFOW v{};
    // A failed query is stored as 2, so it is not retried. Threads that get here together each ask
    // the system and store their own result, so no lock is needed.
    known = SysGetOsVersion(&v) && v.dwMajorVersion >= 5 ? 1 : 2;
    g_nt5.store(known, std::memory_order_release);
  }
  return known == 1;
}

BOOL SysIsVistaOrLater() {
  OSVERSIONINFOW v{};
  return SysGetOsVersion(&v) && v.dwMajorVersion > 5;
}

BOOL SysIsWin9x() {
  OSVERSIONINFOW v{};
  return SysGetOsVersion(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

BOOL SysIsTsCapableOs() {
  OSVERSIONINFOEXW v;
  if (!GetVersionEx(v)) return FALSE;
  if (v.dwMajorVersion <= 4) return FALSE;
  if (v.dwMajorVersion == 5) {
    // Versions 5.0 and 5.1 never qualify, 5.2 does unless it is a workstation, and from major 6 on
    // the product type no longer matters.
    if (v.dwMinorVersion <= 1) return FALSE;
    return v.wProductType != VER_NT_WORKSTATION;
  }
  return TRUE;
}

BOOL SysIsWin2000BeforeSp4() {
  OSVERSIONINFOEXW v;
  return GetVersionEx(v) && v.dwMajorVersion == 5 && v.dwMinorVersion == 0 && v.wServicePackMajor < 4;
}

BOOL SysIsWin2000Sp4() {
  OSVERSIONINFOEXW v;
  return GetVersionEx(v) && v.dwMajorVersion == 5 && v.dwMinorVersion == 0 && v.wServicePackMajor == 4;
}

void SysGetDriverDir(HANDLE printer, WCHAR* buffer, DWORD size) {
  if (!buffer || size == 0) return;
  buffer[0] = 0;
  auto* info = reinterpret_cast<DRIVER_INFO_3W*>(SysGetPrinterDriverInfo(printer, 3));
  if (info && info->pDriverPath) {
    const WCHAR* path = info->pDriverPath;
    SIZE_T end = 0;
    for (SIZE_T i = 0; path[i]; ++i)
      if (path[i] == TEXT('\\')) end = i + 1;
    // For "C:\drv\a.dll" end is 7, so "C:\drv\" is copied; the strict comparison keeps one
    // character for the terminator.
    if (end > 0 && end < size) {
      std::memcpy(buffer, path, end * sizeof(WCHAR));
      buffer[end] = 0;
    }
    SysFree(info);
    return;
  }
  // Without the driver information no folder is guessed: the driver's INIs
  // and modules are looked for nowhere else.
  SysFree(info);
}

BOOL SysIsTerminalServer(HANDLE printer) {
  if (SysIsTsCapableOs() && printer) {
    WCHAR path[MAX_PATH + 1];
    SysGetDriverDir(printer, path, MAX_PATH + 1);
    // The folder already ends in a backslash, so the module name is appended directly.
    if (!path[0] || !Append(path, MAX_PATH + 1, kTsModule)) return FALSE;
    HMODULE module = LoadLibraryW(path);
    if (!module) return FALSE;
    using IsTse = int(WINAPI*)(void);
    auto query = GetProcAddressAs<IsTse>(module, kTsExport);
    BOOL answer = query && query() == 1;
    // The export lives in the module, so it has to be called before the module is released.
    FreeLibrary(module);
    return answer;
  }
  OSVERSIONINFOEXW v{};
  v.dwOSVersionInfoSize = sizeof(v);
  v.wSuiteMask = VER_SUITE_TERMINAL;
  return VerifyVersionInfoW(&v, VER_SUITENAME, VerSetConditionMask(0, VER_SUITENAME, VER_AND));
}

BOOL SysIsTerminalServerCached(HANDLE printer) {
  if (kTerminalServerSwitch & 1) return FALSE;
  int known = g_terminalServer.load(std::memory_order_acquire);
  if (known == 0) {
    // The printer of the first call decides the answer for later calls, whichever handle they
    // pass.
    known = SysIsTerminalServer(printer) ? 1 : 2;
    g_terminalServer.store(known, std::memory_order_release);
  }
  return known == 1;
}

void SysResetCachedOsFacts() {
  g_nt5.store(0);
  g_terminalServer.store(0);
}
