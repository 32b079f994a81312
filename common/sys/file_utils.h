// File helpers of the driver: existence, delete, copy, attributes, plain
// reads and writes, and last-write time comparisons.
#pragma once

#include "platform/win32.h"

// Opening the file for reading (shared read, existing only) succeeds.
BOOL SysFileExists(const WCHAR* path);
// Clears the file's attributes and deletes it; 1 when the file is gone
// (deleted now), 0 for a null path or when it could not be deleted.
int SysDeleteFile(const WCHAR* path);
// Deletes every file the wildcard path matches ("." and ".." and folders
// skipped); 1 when at least one was deleted.
int SysDeleteMatchingFiles(const WCHAR* pattern);
// CopyFileW, then the target's attributes normal and then archive.
BOOL SysCopyFile(const WCHAR* source, const WCHAR* target, BOOL failIfExists);
// Removes the read-only attribute when set; 1.
int SysClearReadOnly(const WCHAR* path);
// Created, or it already existed as a folder.
BOOL SysCreateDirectory(const WCHAR* path);
// n, or -1 when the system call fails.
int SysReadFile(HANDLE file, void* buffer, DWORD n);
int SysWriteFile(HANDLE file, const void* buffer, DWORD n);
// On the last-write times: mode 0 equal, mode 1 the second is not older than
// the first; other modes, or a file that cannot be opened: FALSE.
BOOL SysCompareFileTimes(const WCHAR* first, const WCHAR* second, int mode);
// The last-write time of a file (opened for its attributes only).
BOOL SysGetLastWriteTime(const WCHAR* path, FILETIME* time);

// Two paths name the same file (compared without case).
BOOL SysSamePath(const WCHAR* a, const WCHAR* b);

// One piece of a file written by SysReplaceFile.
struct SysFilePart {
  const void* data;
  DWORD size;
};
// Writes the parts one after another into a new file beside `path` (a name of
// its own, "<path>.~<process>.<n>", created new: nothing planted beside the
// file, a link included, is opened or followed), flushes it and renames it
// over `path`: a reader sees the old file or the whole new one, never a
// half-written file. On failure the new file is removed, `path` is left as it
// was, and *error (when given) holds the system's error code.
BOOL SysReplaceFile(const WCHAR* path, const SysFilePart* parts, int count, DWORD* error);
// The same, giving the new file `lastWrite` (when not null) as its last-write
// time.
BOOL SysReplaceFileTimed(const WCHAR* path, const SysFilePart* parts, int count, const FILETIME* lastWrite,
                         DWORD* error);
