#include "common/paths/ini_profile.h"

#include <cstring>

#include "common/paths/ini_text.h"
#include "common/sys/path_join.h"

BOOL PathIniSectionName(WCHAR (&buffer)[MAX_PATH + 1], const WCHAR* section) {
  buffer[0] = 0;
  if (!section || !section[0] || !SysCopyWhole(buffer, MAX_PATH + 1, section)) return FALSE;
  SetFileSanitizeSection(buffer);
  return TRUE;
}

UINT SysIniReadInt(const WCHAR* section, const WCHAR* key, INT fallback, const WCHAR* file) {
  WCHAR name[MAX_PATH + 1];
  if (!PathIniSectionName(name, section)) return static_cast<UINT>(fallback);
  return GetPrivateProfileIntW(name, key, fallback, file);
}

DWORD SysIniReadString(const WCHAR* section, const WCHAR* key, const WCHAR* fallback, WCHAR* out, DWORD size,
                       const WCHAR* file) {
  WCHAR name[MAX_PATH + 1];
  if (!PathIniSectionName(name, section)) {
    if (!out || size == 0) return 0;
    std::memset(out, 0, size * sizeof(WCHAR));
    DWORD n = SysTextLength(fallback);
    if (n > size - 1) n = size - 1;
    if (n) std::memcpy(out, fallback, n * sizeof(WCHAR));
    return n;
  }
  return GetPrivateProfileStringW(name, key, fallback, out, size, file);
}

BOOL SysIniWriteString(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file) {
  WCHAR name[MAX_PATH + 1];
  if (!PathIniSectionName(name, section)) return FALSE;
  BOOL ok = WritePrivateProfileStringW(name, key, value, file);
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
  return ok;
}

BOOL SysIniWriteKeepTime(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file) {
  FILETIME written{};
  bool known = false;
  HANDLE h = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    known = GetFileTime(h, nullptr, nullptr, &written) != FALSE;
    CloseHandle(h);
  }
  BOOL ok = SysIniWriteString(section, key, value, file);
  if (known) {
    h = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      SetFileTime(h, nullptr, nullptr, &written);
      CloseHandle(h);
    }
  }
  return ok;
}

const char* StrNextLine(const char* text, DWORD* count) {
  DWORD n = 0;
  if (text) {
    // strchr stops at the line feed or at the terminator, whichever comes first.
    const char* end = std::strchr(text, '\n');
    n = static_cast<DWORD>(end ? end - text + 1 : std::strlen(text));
  }
  if (count) *count = n;
  return text ? text + n : nullptr;
}
