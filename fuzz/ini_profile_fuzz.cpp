// The INI profile functions over any file content: lookups, lists, section
// copies, integers, a section read once for its keys and a write must never
// read or write out of bounds.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/paths/ini_profile.h"
#include "fuzz/fuzz_sandbox.h"
#include "platform/sandbox.h"
#include "platform/win32.h"

namespace {
std::string Root() {
  static kelpfuzz::Sandbox sandbox("kelp-ini-fuzz");
  return sandbox.root;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(Root() + "/C/f.ini", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const LPCWSTR file = TEXT("C:\\f.ini");
  WCHAR buf[64];
  WCHAR sections[256];
  DWORD n = GetPrivateProfileStringW(nullptr, nullptr, nullptr, sections, 256, file);
  for (LPCWSTR s = sections; s < sections + n && *s; s += lstrlenW(s) + 1) {
    WCHAR keys[256];
    DWORD k = GetPrivateProfileStringW(s, nullptr, nullptr, keys, 256, file);
    for (LPCWSTR key = keys; key < keys + k && *key; key += lstrlenW(key) + 1) {
      GetPrivateProfileStringW(s, key, TEXT("d"), buf, 7, file);
      GetPrivateProfileIntW(s, key, -1, file);
    }
    GetPrivateProfileSectionW(s, buf, 64, file);
    SysIniSection once;
    if (once.Read(s, file)) {
      for (LPCWSTR key = keys; key < keys + k && *key; key += lstrlenW(key) + 1)
        once.Get(key, TEXT("d"), buf, 7);
      once.Get(TEXT("Installfiles1"), TEXT(""), buf, 64);
    }
  }
  char abuf[16];
  GetPrivateProfileStringA("S", "K", "x", abuf, sizeof abuf, "C:\\f.ini");
  WritePrivateProfileStringW(TEXT("S"), TEXT("K"), TEXT("v"), file);
  return 0;
}
