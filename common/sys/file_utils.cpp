#include "common/sys/file_utils.h"

#include <cstring>

#include "common/sys/path_join.h"

BOOL SysFileExists(const WCHAR* path) {
  if (!path) return FALSE;
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  CloseHandle(h);
  return TRUE;
}

int SysDeleteFile(const WCHAR* path) {
  if (!path) return 0;
  if (!SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL)) return 0;
  return DeleteFileW(path) ? 1 : 0;
}

int SysDeleteMatchingFiles(const WCHAR* pattern) {
  if (!pattern) return 0;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  WCHAR path[kPathBuffer];
  DWORD folder = SysAfterLastBackslash(pattern);
  int deleted = 0;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    if (folder >= kPathBuffer) break;
    std::memcpy(path, pattern, folder * sizeof(WCHAR));
    path[folder] = 0;
    if (!SysAppendWhole(path, kPathBuffer, found.cFileName)) continue;
    if (SysDeleteFile(path)) deleted = 1;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return deleted;
}

BOOL SysCopyFile(const WCHAR* source, const WCHAR* target, BOOL failIfExists) {
  if (!CopyFileW(source, target, failIfExists)) return FALSE;
  return SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL) &&
         SetFileAttributesW(target, FILE_ATTRIBUTE_ARCHIVE);
}

int SysClearReadOnly(const WCHAR* path) {
  DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  return 1;
}

BOOL SysCreateDirectory(const WCHAR* path) {
  if (CreateDirectoryW(path, nullptr)) return TRUE;
  DWORD attributes = GetFileAttributesW(path);
  return GetLastError() == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int SysReadFile(HANDLE file, void* buffer, DWORD n) {
  DWORD done = 0;
  if (!ReadFile(file, buffer, n, &done, nullptr)) return -1;
  return static_cast<int>(done);
}

int SysWriteFile(HANDLE file, const void* buffer, DWORD n) {
  DWORD done = 0;
  if (!WriteFile(file, buffer, n, &done, nullptr)) return -1;
  return static_cast<int>(done);
}

BOOL SysGetLastWriteTime(const WCHAR* path, FILETIME* time) {
  if (!path) return FALSE;
  HANDLE h = CreateFileW(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  BOOL ok = GetFileTime(h, nullptr, nullptr, time);
  CloseHandle(h);
  return ok;
}

BOOL SysCompareFileTimes(const WCHAR* first, const WCHAR* second, int mode) {
  if (mode != 0 && mode != 1) return FALSE;
  FILETIME a;
  FILETIME b;
  if (!SysGetLastWriteTime(first, &a) || !SysGetLastWriteTime(second, &b)) return FALSE;
  LONG order = CompareFileTime(&a, &b);
  return mode == 0 ? order == 0 : order <= 0;
}

BOOL SysSamePath(const WCHAR* a, const WCHAR* b) { return a && b && lstrcmpiW(a, b) == 0; }

BOOL SysReplaceFile(const WCHAR* path, const SysFilePart* parts, int count, DWORD* error) {
  return SysReplaceFileTimed(path, parts, count, nullptr, error);
}

BOOL SysReplaceFileTimed(const WCHAR* path, const SysFilePart* parts, int count, const FILETIME* lastWrite,
                         DWORD* error) {
  DWORD code = ERROR_SUCCESS;
  WCHAR temp[kPathBuffer + 4];
  if (!path || !SysCopyWhole(temp, kPathBuffer + 4, path) ||
      !SysAppendWhole(temp, kPathBuffer + 4, TEXT("~"))) {
    if (error) *error = path ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  // A file or link left under the new file's name goes first (deleting a
  // link removes the link); the new file must then be created, not opened.
  DeleteFileW(temp);
  HANDLE h = CreateFileW(temp, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return FALSE;
  }
  bool ok = true;
  for (int i = 0; ok && i < count; ++i) {
    if (parts[i].size == 0) continue;
    DWORD written = 0;
    ok = parts[i].data && WriteFile(h, parts[i].data, parts[i].size, &written, nullptr) &&
         written == parts[i].size;
  }
  if (ok) ok = FlushFileBuffers(h) != FALSE;
  if (ok && lastWrite) ok = SetFileTime(h, nullptr, nullptr, lastWrite) != FALSE;
  if (!ok) code = GetLastError();
  CloseHandle(h);
  if (ok && !MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    code = GetLastError();
  }
  if (!ok) {
    DeleteFileW(temp);
    if (error) *error = code ? code : ERROR_WRITE_FAULT;
    return FALSE;
  }
  if (error) *error = ERROR_SUCCESS;
  return TRUE;
}
