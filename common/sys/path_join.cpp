/*
 * Builds and takes apart paths in caller buffers. The Windows and system folder joins let the
 * system write the folder into the buffer and hand the returned length to one common join, which
 * does all the checking. Resolving leading "..\" parts works in a local buffer first and copies
 * the finished path out whole.
 */
#include "common/sys/path_join.h"

#include <cstring>

DWORD SysTextLength(const WCHAR* text) {
  DWORD n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

BOOL SysCopyWhole(WCHAR* buffer, DWORD size, const WCHAR* text) {
  if (!buffer || size == 0) return FALSE;
  DWORD n = SysTextLength(text);
  if (n >= size) {
    buffer[0] = 0;
    return FALSE;
  }
  // A null text counts as empty and gives an empty buffer with TRUE. The move allows the text to
  // overlap the buffer.
  if (n) std::memmove(buffer, text, n * sizeof(WCHAR));
  buffer[n] = 0;
  return TRUE;
}

BOOL SysAppendWhole(WCHAR* buffer, DWORD size, const WCHAR* text) {
  if (!buffer || size == 0) return FALSE;
  DWORD have = SysTextLength(buffer);
  DWORD add = SysTextLength(text);
  // The first test keeps size - have from wrapping. With size 8 and 5 characters present, 2 more
  // fit and 3 do not, as the terminator needs the last place.
  if (have >= size || add >= size - have) {
    buffer[0] = 0;
    return FALSE;
  }
  std::memcpy(buffer + have, text, add * sizeof(WCHAR));
  buffer[have + add] = 0;
  return TRUE;
}

DWORD SysAfterLastBackslash(const WCHAR* path) {
  DWORD after = 0;
  for (DWORD i = 0; path && path[i]; ++i)
    if (path[i] == TEXT('\\')) after = i + 1;
  return after;
}

BOOL SysHasDrive(const WCHAR* path) { return path && path[0] && path[1] == TEXT(':'); }

// The folder calls return 0 on failure and the size they need when the buffer is too small; both
// fail the length test, so callers can pass the result on unchecked. With length 10 and a
// 7-character name, size 19 leaves 8 and just fits, while 18 leaves 7 and empties the buffer.
WCHAR* SysJoinAfter(WCHAR* buffer, DWORD size, UINT length, const WCHAR* name) {
  if (!buffer || size == 0) return buffer;
  DWORD nameLength = SysTextLength(name);
  // size >= length + 1 + nameLength + 1, written so that nothing can wrap.
  if (length == 0 || length >= size || size - length - 1 < nameLength + 1) {
    buffer[0] = 0;
    return buffer;
  }
  buffer[length] = TEXT('\\');
  std::memcpy(buffer + length + 1, name, nameLength * sizeof(WCHAR));
  buffer[length + 1 + nameLength] = 0;
  return buffer;
}

WCHAR* SysJoinWindowsDir(WCHAR* buffer, DWORD size, const WCHAR* name) {
  if (!buffer || size == 0) return buffer;
  return SysJoinAfter(buffer, size, GetWindowsDirectoryW(buffer, size), name);
}

WCHAR* SysJoinSystemDir(WCHAR* buffer, DWORD size, const WCHAR* name) {
  if (!buffer || size == 0) return buffer;
  return SysJoinAfter(buffer, size, GetSystemDirectoryW(buffer, size), name);
}

WCHAR* SysResolveSystemRelative(WCHAR* buffer, DWORD size, const WCHAR* path) {
  if (!buffer || size == 0) return buffer;
  buffer[0] = 0;
  if (!path) return buffer;
  int levels = 0;
  while (path[0] == TEXT('.') && path[1] == TEXT('.') && path[2] == TEXT('\\')) {
    ++levels;
    path += 3;
  }
  if (levels == 0) return buffer;
  WCHAR system[kPathBuffer];
  UINT n = GetSystemDirectoryW(system, kPathBuffer);
  if (n == 0 || n >= kPathBuffer) return buffer;
  // Each level walks back over one backslash of the folder.
  UINT end = n;
  while (end > 0 && system[end - 1] == TEXT('\\')) --end;
  // From "C:\Windows\system32" (end 19) one level gives slash 11 and end 10, "C:\Windows"; a
  // second gives end 2, "C:". A third finds no backslash, so slash is 0 and the buffer stays
  // empty.
  for (int i = 0; i < levels; ++i) {
    UINT slash = end;
    while (slash > 0 && system[slash - 1] != TEXT('\\')) --slash;
    if (slash <= 1) return buffer;
    end = slash - 1;
  }
  // "C:\Windows" + "\" + rest; at the root "C:" + "\" + rest.
  SysJoinAfter(system, kPathBuffer, end, path);
  SysCopyWhole(buffer, size, system);
  return buffer;
}

int SysGetSystemWindowsDir(WCHAR* buffer, DWORD size) {
  GetSystemWindowsDirectoryW(buffer, size);
  return 1;
}

UINT SysGetSystemDir(WCHAR* buffer, DWORD size, const DriverContext*) {
  return GetSystemDirectoryW(buffer, size);
}
