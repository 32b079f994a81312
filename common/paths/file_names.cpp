/*
 * Splits settings file names at their last backslash and their dots, swaps extensions and checks
 * stored names. The extension starts after the last dot but the base name ends at the first, so
 * "model.v2.ini" has the extension "ini" and the base name "model".
 */
#include "common/paths/file_names.h"

#include "common/sys/path_join.h"

const WCHAR* StrFileNamePart(const WCHAR* path) {
  if (!path) return nullptr;
  return path + SysAfterLastBackslash(path);
}

const WCHAR* StrFindExtension(const WCHAR* path, DWORD* length) {
  const WCHAR* file = StrFileNamePart(path);
  const WCHAR* dot = nullptr;
  for (const WCHAR* p = file; p && *p; ++p)
    if (*p == TEXT('.')) dot = p;
  // A name ending in a dot gives length 0 but a non-null pointer, unlike a name without a dot.
  if (length) *length = dot ? SysTextLength(dot + 1) : 0;
  return dot ? dot + 1 : nullptr;
}

const WCHAR* StrFindBaseName(const WCHAR* path, DWORD* length) {
  const WCHAR* file = StrFileNamePart(path);
  DWORD n = 0;
  while (file && file[n] && file[n] != TEXT('.')) ++n;
  if (length) *length = n;
  return file;
}

BOOL StrHasShortExtension(const WCHAR* name) {
  DWORD base = 0;
  DWORD ext = 0;
  StrFindBaseName(name, &base);
  const WCHAR* extension = StrFindExtension(name, &ext);
  // ".ini" fails because its base name is empty.
  return base > 0 && extension && ext >= 1 && ext <= 3;
}

BOOL StrIsShortExtName(const WCHAR* name) { return StrHasShortExtension(name); }

BOOL SysReplaceExtension(WCHAR* buffer, const WCHAR* name, const WCHAR* extension) {
  if (!buffer) return FALSE;
  if (!SysCopyWhole(buffer, kPathBuffer, name)) return FALSE;
  DWORD ext = 0;
  const WCHAR* found = StrFindExtension(buffer, &ext);
  if (found) {
    // The cut falls after the dot, which stays: "a.b.ini" becomes "a.b." and then "a.b.ksq".
    buffer[found - buffer] = 0;
  } else if (!SysAppendWhole(buffer, kPathBuffer, TEXT("."))) {
    return FALSE;
  }
  return SysAppendWhole(buffer, kPathBuffer, extension);
}

BOOL SysQualityFileName(WCHAR* buffer, const WCHAR* name) {
  return SysReplaceExtension(buffer, name, TEXT("ksq"));
}

BOOL PathIsBareFileName(const WCHAR* name) {
  if (!name || !name[0]) return FALSE;
  // Refusing the colon also keeps out names of alternate data streams.
  for (const WCHAR* p = name; *p; ++p)
    if (*p == TEXT('\\') || *p == TEXT('/') || *p == TEXT(':')) return FALSE;
  if (name[0] == TEXT('.') && (name[1] == 0 || (name[1] == TEXT('.') && name[2] == 0))) return FALSE;
  return TRUE;
}
