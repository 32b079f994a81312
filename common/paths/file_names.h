// Name rules of settings files: file parts, extensions and base names.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The text after the last backslash (the whole string when it has none).
const WCHAR* StrFileNamePart(const WCHAR* path);
// The text after the last "." of the file part and its length; null (length
// 0) when the file part has no ".".
const WCHAR* StrFindExtension(const WCHAR* path, DWORD* length);
// The file part and the number of its characters before its first ".".
const WCHAR* StrFindBaseName(const WCHAR* path, DWORD* length);
// The base name is not empty and the extension has 1 to 3 characters.
BOOL StrHasShortExtension(const WCHAR* name);
BOOL StrIsShortExtName(const WCHAR* name);

// Copies `name` into `buffer` (kPathBuffer characters) with the text after its
// last "." replaced by `extension`; a name without "." in its file part gets
// "." and the extension. Empty when the result does not fit. TRUE when made.
BOOL SysReplaceExtension(WCHAR* buffer, const WCHAR* name, const WCHAR* extension);
// The name with the extension "ksq".
BOOL SysQualityFileName(WCHAR* buffer, const WCHAR* name);
// The per-user copy of a settings file: the machine data folder (or, in
// terminal-server mode outside an install, the user's) + "\" + the file part
// of `name` with the extension "ksr". 1; the buffer is empty when the path
// cannot be built.
int SysUserSettingsFileName(WCHAR* buffer, const WCHAR* name, DWORD size, DriverContext* ctx);

// A name read from stored data that may be used inside a known folder: not
// empty, no folder separator, no drive, not "." or "..".
BOOL PathIsBareFileName(const WCHAR* name);
