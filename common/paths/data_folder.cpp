/*
 * Works out which folder holds the driver's shared or per-user data, creates it and puts the
 * administrators' ownership and access list on it. Each machine lookup first settles whether the
 * printer is a connection, from whatever its caller holds, and then runs the same rule chain.
 * Forms that check the system version answer the system folder before Windows 2000 instead. User
 * lookups start from the profile folder and fall back to the machine folder when no profile can be
 * had. The lookups create no folder, so code that needs one on disk has to call a creating
 * function first.
 */
#include "common/paths/data_folder.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/paths/folder_security.h"
#include "common/paths/printer_data.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/sys/spooler_info.h"

namespace {

constexpr WCHAR kFolderName[] = TEXT("_kelp");
constexpr WCHAR kClientFolderValue[] = TEXT("_KELPDirectoryClient");
constexpr WCHAR kForeignFolder[] = TEXT(",unsettled");

UINT Fail(WCHAR* buffer, DWORD size) {
  if (buffer && size) buffer[0] = 0;
  return 0;
}

UINT Result(WCHAR* buffer) { return buffer[0] ? SysTextLength(buffer) : 0; }

// Rules 1-3 once it is known whether the printer is a connection.
UINT ByRules(WCHAR* buffer, DWORD size, HANDLE printer, bool remote) {
  // This guard comes first because Result and the lines below read or write buffer[0] without
  // checking again.
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  // Printer data counts only for a connection and only when it holds text; an empty or unreadable
  // value falls through to the registry rule.
  if (remote && StoreResolveFolderValue(printer, kClientFolderValue, buffer, size) == 1 && buffer[0])
    return Result(buffer);
  WCHAR value[kPathBuffer];
  if (StoreReadDriverRegistry(TEXT("_KELPDirectory"), value, kPathBuffer) && value[0]) {
    // Once the registry gives a non-empty value, the function returns here whatever the copy did,
    // so a value too long for the caller's buffer is not replaced by the default folder.
    SysCopyWhole(buffer, size, value);
    return Result(buffer);
  }
  return SysGetDefaultDataFolder(buffer, size);
}

UINT SystemFolder(WCHAR* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  UINT n = GetSystemDirectoryW(buffer, size);
  // When the buffer is too small, GetSystemDirectoryW returns the size it needs, which is not
  // below `size`; such a count must not be passed on as a length.
  return n > 0 && n < size ? n : Fail(buffer, size);
}

}  // namespace

UINT SysGetDefaultDataFolder(WCHAR* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  WCHAR system[kPathBuffer];
  UINT n = GetSystemDirectoryW(system, kPathBuffer);
  // The cut below needs at least a drive, a colon and a backslash, and a count of kPathBuffer or
  // more means that nothing usable was written.
  if (n < 3 || n >= kPathBuffer) return Fail(buffer, size);
  // Keeps the root with its backslash: "C:\Windows\system32" becomes "C:\", and the append then
  // gives "C:\_kelp" without a separator of its own.
  system[3] = 0;
  if (!SysCopyWhole(buffer, size, system) || !SysAppendWhole(buffer, size, kFolderName))
    return Fail(buffer, size);
  return Result(buffer);
}

UINT SysGetDataFolderForCtx(WCHAR* buffer, DWORD size, DriverContext* ctx) {
  // A null context is refused here, but SysGetDataFolder reaches this check only on Windows 2000
  // and later; on older systems it never looks at the context.
  if (!ctx) return Fail(buffer, size);
  const UINT n = ByRules(buffer, size, ctx->printer, CtxIsRemotePrinter(ctx) == 1);
  // A context whose name's sections are another printer's reads none of
  // them: a folder under the data folder that no step makes.
  if (n && ctx->work && ctx->work->install.sectionsCarried == kInstBuildForeign)
    return SysJoinAfter(buffer, size, n, kForeignFolder)[0] ? Result(buffer) : Fail(buffer, size);
  return n;
}

UINT SysGetDataFolderForPrinter(WCHAR* buffer, DWORD size, HANDLE printer) {
  return ByRules(buffer, size, printer, SysIsRemotePrinter(printer) != FALSE);
}

UINT SysGetDataFolderForInfo(WCHAR* buffer, DWORD size, HANDLE printer, const PRINTER_INFO_2W* info) {
  return ByRules(buffer, size, printer, SysIsRemotePrinterInfo(info) != FALSE);
}

UINT SysGetDataFolder(WCHAR* buffer, DWORD size, DriverContext* ctx) {
  return SysIsNt5OrLater() ? SysGetDataFolderForCtx(buffer, size, ctx) : SystemFolder(buffer, size);
}

UINT SysGetDataFolderOfPrinter(WCHAR* buffer, DWORD size, HANDLE printer) {
  return SysIsNt5OrLater() ? SysGetDataFolderForPrinter(buffer, size, printer) : SystemFolder(buffer, size);
}

UINT SysGetDataFolderOfInfo(WCHAR* buffer, DWORD size, HANDLE printer, const PRINTER_INFO_2W* info) {
  return SysIsNt5OrLater() ? SysGetDataFolderForInfo(buffer, size, printer, info)
                           : SystemFolder(buffer, size);
}

UINT SysGetUserProfileDirStrict(WCHAR* buffer, DWORD size, HANDLE) {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  HANDLE token = nullptr;
  // The thread's token is tried first so that a thread impersonating a user gets that user's
  // profile. TRUE makes the access check use the process's own identity, not the impersonated one.
  // If the thread's token cannot be opened, the process's token is used.
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
      !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return 0;
  UINT length = 0;
  HMODULE userenv = LoadLibraryW(TEXT("userenv.dll"));
  if (userenv) {
    using GetProfileDir = BOOL(WINAPI*)(HANDLE, LPWSTR, LPDWORD);
    // The function is looked up at run time, so a system without it ends in length 0 and not in a
    // module that fails to load.
    auto query = GetProcAddressAs<GetProfileDir>(userenv, "GetUserProfileDirectoryW");
    DWORD chars = size;
    if (query && query(token, buffer, &chars)) {
      buffer[size - 1] = 0;
      length = SysTextLength(buffer);
    } else {
      // A failed query may have touched the buffer, and callers expect it empty whenever the
      // length is 0.
      buffer[0] = 0;
    }
    FreeLibrary(userenv);
  }
  CloseHandle(token);
  return length;
}

UINT SysGetUserProfileDir(WCHAR* buffer, DWORD size, HANDLE printer) {
  // Only a length of 0 leads to the fallback, so a caller that must not mix users' files with the
  // shared folder has to use the strict form.
  UINT n = SysGetUserProfileDirStrict(buffer, size, printer);
  return n ? n : SysGetDataFolderForPrinter(buffer, size, printer);
}

UINT SysGetUserDataFolder(WCHAR* buffer, DWORD size, HANDLE printer) {
  if (!buffer || size == 0) return 0;
  WCHAR profile[kPathBuffer];
  if (SysIsNt5OrLater()) {
    if (!SysGetUserProfileDir(buffer, size, printer)) return Fail(buffer, size);
    SysJoinAfter(buffer, size, SysTextLength(buffer), kFolderName);
    return Result(buffer);
  }
  if (!SysGetUserProfileDir(profile, kPathBuffer, printer) || !SystemFolder(buffer, size))
    return Fail(buffer, size);
  SysJoinAfter(buffer, size, SysTextLength(buffer), TEXT("orlix"));
  SysJoinAfter(buffer, size, SysTextLength(buffer), kFolderName);
  SysJoinAfter(buffer, size, SysTextLength(buffer), profile + SysAfterLastBackslash(profile));
  return Result(buffer);
}

UINT SysGetUserDataFolderOfCtx(WCHAR* buffer, DWORD size, DriverContext* ctx) {
  if (!ctx || !ctx->work || !buffer || size == 0) return Fail(buffer, size);
  const WCHAR* ini = ctx->work->modelIniPath;
  if (SysHasDrive(ini)) {
    DWORD cut = SysAfterLastBackslash(ini);
    // `cut` is the index after the last backslash. For "C:\data\m.ini" it is 8, so 7 characters,
    // "C:\data", are copied and the terminator goes to index 7; the buffer therefore needs at
    // least 8 characters.
    if (cut < 2 || cut - 1 >= size) return Fail(buffer, size);
    std::memcpy(buffer, ini, (cut - 1) * sizeof(WCHAR));
    buffer[cut - 1] = 0;
    return Result(buffer);
  }
  return SysGetUserDataFolder(buffer, size, ctx->printer);
}

int SysGetLocalAppDataLow(WCHAR* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  // FOLDERID_LocalAppDataLow.
  static const GUID kLocalAppDataLow = {
      0xA520A1A4, 0x1780, 0x4FF6, {0xBD, 0x18, 0x16, 0x73, 0x43, 0xC5, 0xAF, 0x16}};
  using KnownFolderPath = HRESULT(WINAPI*)(const GUID*, DWORD, HANDLE, PWSTR*);
  using TaskMemFree = void(WINAPI*)(LPVOID);
  int copied = 0;
  HMODULE shell = LoadLibraryW(TEXT("shell32.dll"));
  HMODULE ole = LoadLibraryW(TEXT("ole32.dll"));
  if (shell && ole) {
    auto query = GetProcAddressAs<KnownFolderPath>(shell, "SHGetKnownFolderPath");
    auto release = GetProcAddressAs<TaskMemFree>(ole, "CoTaskMemFree");
    PWSTR path = nullptr;
    if (query && release && query(&kLocalAppDataLow, 0, nullptr, &path) >= 0 && path) {
      // The strict comparison leaves room for the terminator, so a path of exactly `size`
      // characters is refused.
      if (SysTextLength(path) < size) copied = SysCopyWhole(buffer, size, path) ? 1 : 0;
      // The shell allocated the path with the COM task allocator, so CoTaskMemFree must release
      // it, and ole32 has to stay loaded until then.
      release(path);
    }
  }
  if (ole) FreeLibrary(ole);
  if (shell) FreeLibrary(shell);
  return copied;
}

namespace {

int CreateAt(const WCHAR* folder) {
  if (!folder[0]) return 0;
  // ERROR_ALREADY_EXISTS is also what a plain file of that name gives, so the attributes read next
  // decide whether the entry is a folder.
  if (!CreateDirectoryW(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return 0;
  DWORD attributes = GetFileAttributesW(folder);
  // Something planted in the folder's place is not made the data folder.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      PathIsLinkAttributes(attributes))
    return 0;
  SetFileAttributesW(folder, attributes | FILE_ATTRIBUTE_HIDDEN);
  // A folder every user may write to is only the data folder once it is
  // secured: either step failing is reported.
  const BOOL owner = SysSetFolderOwnerAdmins(folder, kApplyPathOnly);
  // Runs even when setting the owner failed, so the folder still gets its access list if that
  // alone is possible; the result needs both.
  const BOOL dacl = SysSetFolderDacl(folder, kApplyPathOnly);
  return owner && dacl ? 1 : 0;
}

}  // namespace

int SysCreateDataFolder(HANDLE printer) {
  WCHAR folder[kPathBuffer];
  if (!SysGetDataFolderOfPrinter(folder, kPathBuffer, printer)) return 0;
  return CreateAt(folder);
}

int CtxCreateDataFolder(DriverContext* ctx) {
  WCHAR folder[kPathBuffer];
  // For such a context the lookup answers a folder that is not meant to exist, so creation stops
  // before asking for it.
  if (ctx && ctx->work && ctx->work->install.sectionsCarried == kInstBuildForeign) return 0;
  if (!SysGetDataFolder(folder, kPathBuffer, ctx)) return 0;
  return CreateAt(folder);
}

void SysSecureDataFolderAt(const WCHAR* folder) {
  // Flags of 0 cover the folder and the files directly in it, but no subfolders.
  SysSetFolderOwnerAdmins(folder, 0);
  SysSetFolderDacl(folder, 0);
}

// Removes only the folder at the system drive's root; one named by the registry or by printer data
// is left alone, even when it is the one in use.
int SysRemoveDefaultDataFolder() {
  WCHAR folder[kPathBuffer];
  if (!SysGetDefaultDataFolder(folder, kPathBuffer)) return 0;
  return SysRemoveTree(folder) ? 1 : 0;
}

void SysSecureDataFolder(DriverContext* ctx) {
  WCHAR folder[kPathBuffer];
  if (!SysGetDataFolder(folder, kPathBuffer, ctx)) return;
  if (SysIsNt5OrLater()) {
    SysSecureDataFolderAt(folder);
    return;
  }
  // Older systems: only the client-state INI, created with a line break when
  // it is missing.
  SysJoinAfter(folder, kPathBuffer, SysTextLength(folder), TEXT("KC10T731.ini"));
  if (!folder[0] || PathIsLink(folder)) return;
  // CREATE_NEW fails when the file exists, so existing settings are never overwritten; the
  // security calls below run in either case.
  HANDLE h = CreateFileW(folder, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    DWORD done = 0;
    WriteFile(h, "\r\n", 2, &done, nullptr);
    // The file was opened without sharing, so it must be closed before the security calls open it
    // again.
    CloseHandle(h);
  }
  SysSetFolderOwnerAdmins(folder, kApplyPathOnly);
  SysSetFolderDacl(folder, kApplyPathOnly);
}

WCHAR* SysJoinDataFolder(WCHAR* buffer, DWORD size, const WCHAR* name, DriverContext* ctx) {
  if (!buffer || size == 0) return buffer;
  // The inner call fills the buffer and its length tells the join where to continue, so the
  // caller's earlier buffer content is lost.
  return SysJoinAfter(buffer, size, SysGetDataFolder(buffer, size, ctx), name);
}

WCHAR* SysJoinUserDataFolder(WCHAR* buffer, DWORD size, const WCHAR* name, HANDLE printer) {
  if (!buffer || size == 0) return buffer;
  return SysJoinAfter(buffer, size, SysGetUserDataFolder(buffer, size, printer), name);
}
