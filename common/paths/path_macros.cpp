/*
 * Turns a path that starts with a folder macro into a full path, in the caller's own buffer.
 * CtxExpandPathMacros matches the macro, asks Windows for the folder and lets Compose join the two
 * parts.
 */
#include "common/paths/path_macros.h"

#include <cstring>

namespace {

constexpr DWORD kMaxMacroPath = 260;

DWORD Length(const WCHAR* s) {
  DWORD n = 0;
  while (s[n]) ++n;
  return n;
}

// The rest of `path` after `macro` (ASCII, any case), or null.
const WCHAR* AfterMacro(const WCHAR* path, const char* macro) {
  // Only `path` is folded to upper case, so `macro` must be given in capitals. A shorter path
  // stops at its own terminator, which matches no macro character.
  for (; *macro; ++macro, ++path) {
    WCHAR c = *path;
    if (c >= 'a' && c <= 'z') c = static_cast<WCHAR>(c - 'a' + 'A');
    if (c != static_cast<WCHAR>(*macro)) return nullptr;
  }
  return path;
}

// path := head + rest, one backslash between them.
BOOL Compose(WCHAR* path, DWORD size, const WCHAR* head, DWORD headLen, const WCHAR* rest) {
  // `rest` points into `path`, so the result is put together here before `path` is overwritten.
  WCHAR out[2 * kMaxMacroPath + 2];
  DWORD n = 0;
  for (DWORD i = 0; i < headLen; ++i) out[n++] = head[i];
  bool headEnds = n > 0 && out[n - 1] == TEXT('\\');
  // "C:\" with "\x" drops one backslash, and "C:\Windows" with "x" gains one; an empty rest adds
  // none.
  if (headEnds && *rest == TEXT('\\')) --n;
  if (!headEnds && *rest && *rest != TEXT('\\')) out[n++] = TEXT('\\');
  DWORD restLen = Length(rest);
  if (n + restLen + 1 > size) {
    path[0] = 0;
    return FALSE;
  }
  for (DWORD i = 0; i <= restLen; ++i) out[n + i] = rest[i];
  std::memcpy(path, out, (n + restLen + 1) * sizeof(WCHAR));
  return path[0] != 0;
}

}  // namespace

BOOL CtxExpandPathMacros(WCHAR* path, DWORD size, const DriverContext*) {
  if (!path || !path[0]) return FALSE;
  if (path[1] == TEXT(':')) return TRUE;
  // This bound keeps Compose inside its 522 units: 260 of folder, a backslash, at most 247 of rest
  // and the terminator.
  if (Length(path) >= kMaxMacroPath) return FALSE;
  WCHAR folder[kMaxMacroPath + 1];
  if (const WCHAR* rest = AfterMacro(path, "%SYSTEMDRIVE%")) {
    UINT n = GetSystemDirectoryW(folder, kMaxMacroPath + 1);
    if (n < 3 || n > kMaxMacroPath) return FALSE;
    // The first three characters are the drive root, such as "C:\" from "C:\Windows\System32".
    return Compose(path, size, folder, 3, rest);
  }
  if (const WCHAR* rest = AfterMacro(path, "%SYSTEMROOT%")) {
    UINT n = GetWindowsDirectoryW(folder, kMaxMacroPath + 1);
    if (n == 0 || n > kMaxMacroPath) return FALSE;
    return Compose(path, size, folder, n, rest);
  }
  return FALSE;
}
