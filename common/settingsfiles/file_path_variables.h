// The path variables of stored settings-file paths and the names of the data
// folder's copies of default files. Paths are edited in place in buffers of
// `capacity` characters; an expansion that does not fit leaves the buffer
// empty and answers FALSE.
//
// Forms (variable names without regard to case):
//   "X:..."          unchanged when it names an entry inside the driver
//                    directory, the machine data folder or the Windows
//                    directory (no "..", no wildcard); refused otherwise
//   "%windir%" rest  driver directory + rest (mode 1 on Windows 2000 or
//                    later), else the Windows directory + rest
//   "%sysdir%" rest  machine data folder + rest (mode 1, 2000 or later), else
//                    the system directory + rest
//   "..\" rest       resolved against the system directory
//   ".\" rest        driver directory + rest (mode 1, 2000 or later), else
//                    the system directory + rest
//   rest             the same as ".\"
// A stored path is outside input: a rest that climbs out of its folder (a
// ".." component) or that is itself absolute (a drive, a leading "\") is
// refused, so that a path can only name a file under its variable's folder.
#pragma once

#include "platform/win32.h"

struct DriverContext;

inline constexpr int kSfExpandPlain = 0;
inline constexpr int kSfExpandDriver = 1;

BOOL SetFileExpandVariables(WCHAR* path, DWORD capacity, int mode, DriverContext* ctx);
// Mode 1, and the file name has a base name and an extension of 1-3 characters.
BOOL SetFileExpandAndCheck(WCHAR* path, DWORD capacity, DriverContext* ctx);
// Mode 0.
BOOL SetFileExpandPath(WCHAR* path, DWORD capacity, DriverContext* ctx);
// A path without a drive becomes driver directory + path (unchanged when that
// join fails).
void SetFileResolveDriverRelative(WCHAR* path, DWORD capacity, DriverContext* ctx);

// Kinds of data-folder copies.
inline constexpr DWORD kSfCopyPreset = 0x4;    // extension "ksd"
inline constexpr DWORD kSfCopyQuality = 0x10;  // extension "ksq"
// Machine data folder + the path's file part with the extension of the kind.
// FALSE (an empty `out`) when the data folder cannot be had, the kind is
// another or the result does not fit.
BOOL SetFileMakeDataFolderName(WCHAR* out, const WCHAR* path, DWORD capacity, DWORD kind, DriverContext* ctx);
BOOL SetFileGetQualityPath(WCHAR* out, const WCHAR* path, DWORD capacity, DriverContext* ctx);
// The path with its extension replaced by "ksd".
BOOL SetFileMakePresetName(WCHAR* out, const WCHAR* path, DWORD capacity);
