/*
 * Wraps the Win32 file calls in simple results and replaces whole files in one step. A replacement
 * runs through CreateTempBeside, the writes, a flush, an optional time stamp, the close and a
 * rename over the target, and a failure at any step leaves the target untouched. The one state
 * kept between calls is the counter behind the temporary names, which threads share atomically.
 */
#include "common/sys/file_utils.h"

#include <atomic>
#include <cstring>

#include "common/sys/path_join.h"

BOOL SysFileExists(const WCHAR* path) {
  if (!path) return FALSE;
  // The answer is about opening, not mere presence: a folder, or a file that another handle has
  // open for writing, gives FALSE.
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  CloseHandle(h);
  return TRUE;
}

int SysDeleteFile(const WCHAR* path) {
  if (!path) return 0;
  // DeleteFileW refuses a read-only file, so the attributes go first. A missing file already fails
  // here.
  if (!SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL)) return 0;
  return DeleteFileW(path) ? 1 : 0;
}

int SysDeleteMatchingFiles(const WCHAR* pattern) {
  if (!pattern) return 0;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  WCHAR path[kPathBuffer];
  // The prefix keeps its backslash: for C:\a\*.tmp it is the five characters C:\a\, to which each
  // found name is appended.
  DWORD folder = SysAfterLastBackslash(pattern);
  int deleted = 0;
  do {
    // Links are passed over along with folders. The continue still reaches FindNextFileW in the
    // loop condition, so the search moves on.
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    // The prefix is the same for every match, so one that is too long ends the loop.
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
  // CopyFileW carries the source's attributes over, read-only included; these calls replace them.
  // FALSE can thus also mean that the copy exists but its attributes could not be set.
  return SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL) &&
         SetFileAttributesW(target, FILE_ATTRIBUTE_ARCHIVE);
}

int SysClearReadOnly(const WCHAR* path) {
  DWORD attributes = GetFileAttributesW(path);
  // INVALID_FILE_ATTRIBUTES has every bit set and would pass the read-only test, so it is ruled
  // out first.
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
  // At the end of a file the read succeeds with no bytes, so 0 means no more data and -1 a
  // failure.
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
  // Asking for no data access avoids sharing conflicts, so the time can be read while another
  // process is writing the file.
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
  // With the first file at 10:00 and the second at 10:05 order is -1: mode 1 gives TRUE, mode 0
  // FALSE. Swapped, order is 1 and both give FALSE.
  return mode == 0 ? order == 0 : order <= 0;
}

BOOL SysSamePath(const WCHAR* a, const WCHAR* b) { return a && b && lstrcmpiW(a, b) == 0; }

namespace {

// Characters a temporary name adds to its file's path: "." "~" and two groups
// of eight hex digits with a "." between them.
constexpr DWORD kTempSuffixChars = 20;

// Writes exactly eight digits with leading zeros, 0x1A2B as 00001a2b; the caller relies on that
// width when it steps on by 8 over the terminator.
void AppendHex(WCHAR* at, DWORD value) {
  for (int i = 7; i >= 0; --i) {
    const DWORD digit = (value >> (4 * i)) & 0xF;
    *at++ = static_cast<WCHAR>(digit < 10 ? TEXT('0') + digit : TEXT('a') + digit - 10);
  }
  *at = 0;
}

// A new file of a name nobody else uses beside `path`: "<path>.~<process>.<n>".
// Created with CREATE_NEW and as a link itself, so that nothing planted under
// that name (a file, a link or a junction) is opened or followed; the name is
// then the next one. The handle is checked to hold a plain file.
HANDLE CreateTempBeside(const WCHAR* path, WCHAR* temp, DWORD capacity, DWORD* error) {
  static std::atomic<DWORD> sequence{0};
  const DWORD length = SysTextLength(path);
  // The suffix takes 19 characters and the terminator one. With the capacity passed below, this
  // comes down to a path shorter than kPathBuffer.
  if (length + kTempSuffixChars >= capacity) {
    *error = ERROR_FILENAME_EXCED_RANGE;
    return INVALID_HANDLE_VALUE;
  }
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::memcpy(temp, path, length * sizeof(WCHAR));
    WCHAR* at = temp + length;
    *at++ = TEXT('.');
    *at++ = TEXT('~');
    AppendHex(at, GetCurrentProcessId());
    at += 8;
    *at++ = TEXT('.');
    // The counter keeps the names within a process apart, and the low 16 tick bits fill the upper
    // half so that a reused process id rarely meets old names. Count 3 at tick 0x00051234 gives
    // 12340003.
    AppendHex(at, (sequence.fetch_add(1) + 1) ^ (GetTickCount() << 16));
    // Sharing nothing keeps others out until the handle is closed, and the DELETE right is what
    // later lets a failed file be removed through this handle.
    HANDLE h =
        CreateFileW(temp, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      *error = GetLastError();
      // Access denied is treated as a taken name, since a folder of that name reports it too. In a
      // folder closed to the caller all 64 attempts fail and the last error is returned.
      if (*error == ERROR_FILE_EXISTS || *error == ERROR_ALREADY_EXISTS || *error == ERROR_ACCESS_DENIED)
        continue;
      return INVALID_HANDLE_VALUE;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(h, &info) &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
      return h;
    // Not the plain new file asked for: it is left alone and not written.
    CloseHandle(h);
    *error = ERROR_ACCESS_DENIED;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

BOOL SysReplaceFile(const WCHAR* path, const SysFilePart* parts, int count, DWORD* error) {
  return SysReplaceFileTimed(path, parts, count, nullptr, error);
}

BOOL SysReplaceFileTimed(const WCHAR* path, const SysFilePart* parts, int count, const FILETIME* lastWrite,
                         DWORD* error) {
  DWORD code = ERROR_SUCCESS;
  WCHAR temp[kPathBuffer + kTempSuffixChars];
  if (!path) {
    if (error) *error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  HANDLE h = CreateTempBeside(path, temp, kPathBuffer + kTempSuffixChars, &code);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = code ? code : ERROR_CANNOT_MAKE;
    return FALSE;
  }
  bool ok = true;
  for (int i = 0; ok && i < count; ++i) {
    // An empty part may have null data; null data with a size is a failure.
    if (parts[i].size == 0) continue;
    DWORD written = 0;
    ok = parts[i].data && WriteFile(h, parts[i].data, parts[i].size, &written, nullptr) &&
         written == parts[i].size;
  }
  // Flushing before the rename puts the contents on disk before the final name refers to them.
  if (ok) ok = FlushFileBuffers(h) != FALSE;
  // The time is set after the writes, which would otherwise change it again.
  if (ok && lastWrite) ok = SetFileTime(h, nullptr, nullptr, lastWrite) != FALSE;
  // Read at once, because the cleanup calls below can overwrite the thread's last error.
  if (!ok) code = GetLastError();
  // The new file goes through the handle that made it when it is not kept.
  if (!ok) {
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof(gone));
  }
  // The handle shares nothing, so the rename would fail with a sharing violation while it is open.
  // Closing also completes a deletion requested above.
  CloseHandle(h);
  // Source and target are in the same folder, so this is a rename and not a copy across volumes.
  if (ok && !MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    code = GetLastError();
    DeleteFileW(temp);
  }
  if (!ok) {
    // A short write may set no error code, so a fallback keeps a failure from being reported as
    // success.
    if (error) *error = code ? code : ERROR_WRITE_FAULT;
    return FALSE;
  }
  if (error) *error = ERROR_SUCCESS;
  return TRUE;
}
