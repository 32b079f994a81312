// Stand-in of an outside user-code provider. What it answers is set in the
// INI file "ucprov.ini" of the system folder, section "Provider":
//   OpenStatus     status of KUCOpenUCDataA (default 0, success)
//   Status         status of KUCGetClientUserCodeA (0 success, 232 no code)
//   Code           the user's code (8-bit; sent as it stands, up to the buffer)
// Opens and closes are counted in section "Asked" (Opens, Closes).
#include "platform/win32.h"
#include "standins/script_ini.h"

#define UC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void IniPath(WCHAR (&path)[MAX_PATH + 1]) { StandinScriptPath(path, TEXT("\\ucprov.ini")); }

int Int(const WCHAR* key, int fallback) {
  WCHAR path[MAX_PATH + 1];
  IniPath(path);
  return path[0] ? static_cast<int>(GetPrivateProfileIntW(TEXT("Provider"), key, fallback, path)) : fallback;
}

void Count(const WCHAR* key) {
  WCHAR path[MAX_PATH + 1];
  IniPath(path);
  if (!path[0]) return;
  WCHAR text[16];
  wsprintfW(text, TEXT("%u"), GetPrivateProfileIntW(TEXT("Asked"), key, 0, path) + 1);
  WritePrivateProfileStringW(TEXT("Asked"), key, text, path);
}

}  // namespace

UC_EXPORT int WINAPI KUCOpenUCDataA(DWORD, DWORD, DWORD, HANDLE* data) {
  Count(TEXT("Opens"));
  if (data) *data = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x5543));
  return Int(TEXT("OpenStatus"), 0);
}

UC_EXPORT int WINAPI KUCCloseUCDataA(HANDLE, DWORD) {
  Count(TEXT("Closes"));
  return 0;
}

UC_EXPORT int WINAPI KUCGetClientUserCodeA(HANDLE, DWORD, DWORD, DWORD, char* buffer, DWORD* size) {
  WCHAR path[MAX_PATH + 1], code[256] = {};
  IniPath(path);
  if (path[0]) GetPrivateProfileStringW(TEXT("Provider"), TEXT("Code"), TEXT(""), code, 256, path);
  if (buffer && size && *size) {
    char narrow[256] = {};
    WideCharToMultiByte(CP_ACP, 0, code, -1, narrow, 256, nullptr, nullptr);
    // As it stands, up to the caller's buffer: a long code is not ended.
    for (DWORD i = 0; i < *size; ++i) buffer[i] = narrow[i];
  }
  return Int(TEXT("Status"), 0);
}
