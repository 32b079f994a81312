// Joins of a file name onto the driver's folders. Paths are UTF-16 strings in
// caller buffers; sizes count characters including the terminator. A join
// that does not fit gives an empty string, never a cut path.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Buffer size of the driver's path buffers: 260 characters and terminator.
inline constexpr DWORD kPathBuffer = MAX_PATH + 1;

// Appends "\" and `name` to the directory of `length` characters that
// `buffer` holds. Needs 0 < length < size and size >= length + 1 + name + 1;
// otherwise the buffer becomes empty. Returns the buffer.
WCHAR* SysJoinAfter(WCHAR* buffer, DWORD size, UINT length, const WCHAR* name);

// Directory + "\" + name.
WCHAR* SysJoinDataFolder(WCHAR* buffer, DWORD size, const WCHAR* name, DriverContext* ctx);
WCHAR* SysJoinUserDataFolder(WCHAR* buffer, DWORD size, const WCHAR* name, HANDLE printer);
WCHAR* SysJoinWindowsDir(WCHAR* buffer, DWORD size, const WCHAR* name);
WCHAR* SysJoinSystemDir(WCHAR* buffer, DWORD size, const WCHAR* name);
// The printer's driver directory (with its trailing backslash) + name. Empty
// when the driver information cannot be read or the result does not fit.
WCHAR* SysJoinDriverDir(WCHAR* buffer, DWORD size, const WCHAR* name, HANDLE printer);

// A path with n leading "..\" is joined onto the system folder less its last
// n components: with C:\Windows\system32, "..\foo.ini" gives C:\Windows\foo.ini.
// No leading "..\", more levels than the folder has, or no fit: empty.
WCHAR* SysResolveSystemRelative(WCHAR* buffer, DWORD size, const WCHAR* path);

// GetSystemWindowsDirectoryW; always 1.
int SysGetSystemWindowsDir(WCHAR* buffer, DWORD size);
// GetSystemDirectoryW's length.
UINT SysGetSystemDir(WCHAR* buffer, DWORD size, const DriverContext* ctx);

// Small text helpers of the path code.
DWORD SysTextLength(const WCHAR* text);
// Copies text when it fits `size` characters with its terminator; otherwise
// the buffer becomes empty. TRUE when copied.
BOOL SysCopyWhole(WCHAR* buffer, DWORD size, const WCHAR* text);
// Appends text when the whole result fits; otherwise the buffer becomes empty.
BOOL SysAppendWhole(WCHAR* buffer, DWORD size, const WCHAR* text);
// Position after the last backslash (0 when there is none).
DWORD SysAfterLastBackslash(const WCHAR* path);
// ":" as the second character: an absolute path with a drive letter.
BOOL SysHasDrive(const WCHAR* path);
