// UTF-16 text in tests that build on the host and for Windows: WCHAR is
// char16_t on the host and wchar_t on Windows, both UTF-16.
#pragma once

#include <string>

#include "platform/win32.h"

namespace kelptest {

inline LPCWSTR Wide(const char16_t* s) { return reinterpret_cast<LPCWSTR>(s); }
inline LPWSTR Wide(char16_t* s) { return reinterpret_cast<LPWSTR>(s); }
inline std::u16string U16(const WCHAR* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }
inline std::u16string U16(const WCHAR* s, size_t n) {
  return std::u16string(reinterpret_cast<const char16_t*>(s), n);
}
inline std::u16string U16(const void* s) { return U16(static_cast<const WCHAR*>(s)); }

}  // namespace kelptest
