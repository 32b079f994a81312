/*
 * Reads and writes named values in two stores, the printer's data and the registry under
 * HKEY_LOCAL_MACHINE, and turns one kind of printer value into a folder path. The typed, binary
 * and string writers narrow down to one call per store. The raw readers add no terminator, so the
 * text readers built on them clear the buffer and offer it less one character.
 * StoreResolveFolderValue reads a value, replaces a leading macro, checks the length and, for
 * paths outside the user's folder, that the target exists.
 */
#include "common/paths/printer_data.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/paths/data_folder.h"
#include "common/sys/path_join.h"

BOOL PathReadPrinterDataSized(HANDLE printer, void* buffer, DWORD size, const WCHAR* name, DWORD* got) {
  // Cleared first, so that every failure leaves a count of 0.
  if (got) *got = 0;
  if (!buffer || size == 0 || !name) return FALSE;
  DWORD type = 0;
  DWORD needed = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, static_cast<LPBYTE>(buffer), size, &needed) !=
      ERROR_SUCCESS)
    return FALSE;
  if (got) *got = needed < size ? needed : size;
  return TRUE;
}

BOOL StoreReadPrinterData(HANDLE printer, void* buffer, DWORD size, const WCHAR* name) {
  return PathReadPrinterDataSized(printer, buffer, size, name, nullptr);
}

BOOL StoreWritePrinterDataTyped(HANDLE printer, const void* data, DWORD size, DWORD type, const WCHAR* name) {
  if (!name) return FALSE;
  // The call takes non-const pointers but only reads through them, hence the casts.
  return SetPrinterDataW(printer, const_cast<LPWSTR>(name), type,
                         static_cast<LPBYTE>(const_cast<void*>(data)), size) == ERROR_SUCCESS;
}

BOOL StoreWritePrinterDataBinary(HANDLE printer, const void* data, DWORD size, const WCHAR* name) {
  return StoreWritePrinterDataTyped(printer, data, size, REG_BINARY, name);
}

BOOL PathWritePrinterDataString(HANDLE printer, const WCHAR* text, DWORD size, const WCHAR* name) {
  return StoreWritePrinterDataTyped(printer, text, size, REG_SZ, name);
}

// Neither the value's type nor its byte count reaches the caller, and text may arrive without a
// terminator. A caller that needs either must provide for it, as StoreReadDriverRegistry does.
BOOL StoreReadMachineValue(const WCHAR* key, const WCHAR* name, void* buffer, DWORD size) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return FALSE;
  DWORD type = 0;
  DWORD bytes = size;
  LONG result = RegQueryValueExW(h, name, nullptr, &type, static_cast<LPBYTE>(buffer), &bytes);
  RegCloseKey(h);
  return result == ERROR_SUCCESS;
}

BOOL PathWriteMachineValue(const WCHAR* key, const WCHAR* name, const void* data, DWORD size, DWORD type) {
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return FALSE;
  LONG result = RegSetValueExW(h, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(h);
  return result == ERROR_SUCCESS;
}

BOOL StoreWriteDriverRegistry(const WCHAR* name, const WCHAR* text, DWORD size) {
  return PathWriteMachineValue(TEXT("SOFTWARE\\ORLIX\\KelpDrv"), name, text, size, REG_SZ);
}

BOOL StoreReadDriverRegistry(const WCHAR* name, WCHAR* buffer, DWORD size) {
  if (!buffer || size == 0) return FALSE;
  // For a size of 64, 128 bytes are cleared and 126 offered to the read, so the last character
  // stays zero.
  std::memset(buffer, 0, size * sizeof(WCHAR));
  // A REG_SZ need not hold its terminator: the last unit stays zero.
  if (StoreReadMachineValue(TEXT("SOFTWARE\\ORLIX\\KelpDrv"), name, buffer, (size - 1) * sizeof(WCHAR)))
    return TRUE;
  // A failed read may have left part of a value behind.
  buffer[0] = 0;
  return FALSE;
}

namespace {

// Only `text` is folded, so `prefix` must be in capitals. `length` is written on a match alone,
// which lets the caller try several prefixes with one variable.
bool StartsWithNoCase(const WCHAR* text, const WCHAR* prefix, DWORD* length) {
  DWORD n = SysTextLength(prefix);
  for (DWORD i = 0; i < n; ++i) {
    WCHAR a = text[i];
    WCHAR b = prefix[i];
    if (a >= TEXT('a') && a <= TEXT('z')) a = static_cast<WCHAR>(a - 32);
    if (a != b) return false;
  }
  *length = n;
  return true;
}

// A file search finds the folder; a trailing backslash is not part of its name.
bool Exists(const WCHAR* path) {
  WCHAR name[kPathBuffer];
  if (!SysCopyWhole(name, kPathBuffer, path)) return false;
  DWORD n = SysTextLength(name);
  // A drive root such as "C:\" is three characters long and keeps its backslash.
  if (n > 3 && name[n - 1] == TEXT('\\')) name[n - 1] = 0;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(name, &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

// A ".." component: the part after a folder macro names a folder inside
// that folder and may not climb out of it.
bool ClimbsOut(const WCHAR* rest) {
  // Splits at either kind of slash and compares whole components: "\a\..\b" is refused, while
  // "..x" passes because it is three characters long.
  for (const WCHAR* p = rest; *p;) {
    while (*p == TEXT('\\') || *p == TEXT('/')) ++p;
    const WCHAR* start = p;
    while (*p && *p != TEXT('\\') && *p != TEXT('/')) ++p;
    if (p - start == 2 && start[0] == TEXT('.') && start[1] == TEXT('.')) return true;
  }
  return false;
}

}  // namespace

int StoreResolveFolderValue(HANDLE printer, const WCHAR* name, WCHAR* buffer, DWORD length) {
  // 520 bytes of value and a terminator that stays zero.
  WCHAR value[kPathBuffer] = {};
  if (!StoreReadPrinterData(printer, value, MAX_PATH * sizeof(WCHAR), name) || !value[0]) return 0;
  WCHAR path[kPathBuffer] = {};
  DWORD prefix = 0;
  bool appendLeaf = true;
  // Whichever macro matches sets `prefix`, so value + prefix is the text after it.
  // "%SYSTEMROOT%\..\x" gives 12 and the rest "\..\x", which is refused before a folder is looked
  // up.
  if ((StartsWithNoCase(value, TEXT("%SYSTEMROOT%"), &prefix) ||
       StartsWithNoCase(value, TEXT("%USERPROFILE%"), &prefix)) &&
      ClimbsOut(value + prefix))
    return 0;
  if (StartsWithNoCase(value, TEXT("%SYSTEMROOT%"), &prefix)) {
    UINT n = GetWindowsDirectoryW(path, kPathBuffer);
    // A result of kPathBuffer or more is the size Windows would have needed, not a length written.
    if (n == 0 || n >= kPathBuffer || !SysAppendWhole(path, kPathBuffer, value + prefix)) return 0;
  } else if (StartsWithNoCase(value, TEXT("%USERPROFILE%"), &prefix)) {
    if (SysGetUserDataFolder(path, kPathBuffer, printer) == 0 ||
        !SysAppendWhole(path, kPathBuffer, value + prefix))
      return 0;
    // The longest path accepted here has 218 characters, as 218 + 41 is 259. This branch neither
    // checks that the folder exists nor adds a leaf.
    if (SysTextLength(path) + 41 >= MAX_PATH) return 0;
    appendLeaf = false;
  } else {
    SysCopyWhole(path, kPathBuffer, value);
  }
  if (appendLeaf) {
    DWORD n = SysTextLength(path);
    // At most 212 characters pass. With a backslash and the five of "_kelp" that makes 218, the
    // same ceiling as in the user-folder branch.
    if (n >= MAX_PATH || n + 47 >= MAX_PATH || !Exists(path)) return 0;
    if (path[n - 1] != TEXT('\\')) SysAppendWhole(path, kPathBuffer, TEXT("\\"));
    SysAppendWhole(path, kPathBuffer, TEXT("_kelp"));
  }
  // A buffer that is too short is left untouched and the result is still 1, so 1 alone does not
  // prove that a path was copied.
  if (buffer && SysTextLength(path) < length) SysCopyWhole(buffer, length, path);
  return 1;
}

BOOL StoreReadHelpFileNameOf(WCHAR* buffer, DWORD size, HANDLE printer) {
  if (!buffer || size == 0) return FALSE;
  std::memset(buffer, 0, size * sizeof(WCHAR));
  return StoreReadPrinterData(printer, buffer, (size - 1) * sizeof(WCHAR), TEXT("HelpFileName"));
}

BOOL StoreReadHelpFileName(WCHAR* buffer, DWORD size, DriverContext* ctx) {
  return ctx && StoreReadHelpFileNameOf(buffer, size, ctx->printer);
}
