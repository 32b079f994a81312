#include <cstring>

#include "common/context/context_fields.h"
#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/paths/ini_text.h"
#include "common/sys/file_utils.h"
#include "common/sys/ini_write_lock.h"
#include "common/sys/memory.h"
#include "common/text/text_convert.h"

namespace {

// "[" name "]" at the start of a line of `rest` bytes.
bool IsHeaderOf(const char* line, DWORD rest, const char* name, DWORD n) {
  return rest >= n + 2 && line[0] == '[' && line[n + 1] == ']' && SetFileSameName(line + 1, name, n);
}

// Bytes of the line at `line` (its LF included) within `rest` bytes; a text
// of bytes, not a string: a zero byte is part of a line.
DWORD LineBytes(const char* line, DWORD rest) {
  const void* lf = std::memchr(line, '\n', rest);
  return lf ? static_cast<DWORD>(static_cast<const char*>(lf) - line) + 1 : rest;
}

// The old file's bytes: FALSE when it exists but cannot be read whole; a
// missing file is an empty text.
bool ReadOld(const WCHAR* path, char** text, DWORD* length, DWORD* error) {
  *text = nullptr;
  *length = 0;
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND) return true;
    *error = e;
    return false;
  }
  bool ok = false;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(h, &size) && size.QuadPart >= 0 && size.QuadPart <= kIniTextMaxBytes) {
    const DWORD n = static_cast<DWORD>(size.QuadPart);
    *text = static_cast<char*>(SysAllocZero(n + 1));
    DWORD got = 0;
    ok = *text && (n == 0 || (ReadFile(h, *text, n, &got, nullptr) && got == n));
    if (ok) *length = n;
  }
  if (!ok) {
    *error = GetLastError() ? GetLastError() : ERROR_READ_FAULT;
    SysFree(*text);
    *text = nullptr;
  }
  CloseHandle(h);
  return ok;
}

}  // namespace

const char* SetFileLocateSection(const char* name, const char* text, DWORD length, DWORD* extent) {
  if (extent) *extent = 0;
  if (!name || !name[0] || !text) return nullptr;
  const DWORD n = static_cast<DWORD>(std::strlen(name));
  DWORD pos = 0;
  while (pos < length) {
    const DWORD line = LineBytes(text + pos, length - pos);
    if (IsHeaderOf(text + pos, length - pos, name, n)) {
      DWORD end = pos + line;
      while (end < length && text[end] != '[') end += LineBytes(text + end, length - end);
      if (extent) *extent = end - pos;
      return text + pos;
    }
    pos += line;
  }
  return nullptr;
}

BOOL SetFileWriteSection(DriverContext* ctx, const WCHAR* path, const WCHAR* name, const char* text,
                         DWORD length) {
  if (!path || !name || !text) return FALSE;
  WCHAR section[MAX_PATH + 1];
  if (!PathIniSectionName(section, name)) return FALSE;
  char ansi[kIniNameBytes];
  StrWideToAnsi(ansi, section, kIniNameBytes);
  return SetFileWriteSectionAs(ctx, path, ansi, text, length);
}

BOOL SetFileWriteSectionAs(DriverContext* ctx, const WCHAR* path, const char* ansi, const char* text,
                           DWORD length) {
  if (!path || !ansi || !ansi[0] || !text) return FALSE;
  // The file is read under the lock of every INI writer and replaced before
  // it is let go: a key written meanwhile is in what is read, never lost.
  SysIniWriteScope lock;
  if (!lock.held()) {
    if (ctx) CtxSetLastError(ctx, static_cast<INT>(GetLastError()));
    return FALSE;
  }
  char* old = nullptr;
  DWORD oldLength = 0;
  DWORD error = ERROR_SUCCESS;
  if (!ReadOld(path, &old, &oldLength, &error)) {
    if (ctx) CtxSetLastError(ctx, static_cast<INT>(error));
    return FALSE;
  }
  DWORD extent = 0;
  const char* at = SetFileLocateSection(ansi, old, oldLength, &extent);
  const DWORD before = at ? static_cast<DWORD>(at - old) : oldLength;
  const DWORD after = at ? before + extent : oldLength;
  const SysFilePart parts[] = {
      {text, length},
      {old, before},
      {old ? old + after : nullptr, oldLength - after},
  };
  // A section written as it stands, where it stands (first), leaves the file
  // as it is: no new file, flush or rename.
  if (old && length + oldLength - (after - before) == oldLength && std::memcmp(old, text, length) == 0 &&
      std::memcmp(old + length, old, before) == 0) {
    SysFree(old);
    return TRUE;
  }
  BOOL ok = SysReplaceFile(path, parts, 3, &error);
  if (!ok && ctx) CtxSetLastError(ctx, static_cast<INT>(error));
  SysFree(old);
  return ok;
}
