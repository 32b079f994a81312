// Text for the console.
#include <string>

#include "platform/win32.h"
#include "tools/kelphost/commands.h"

namespace kelphost {

std::string Narrow(const std::u16string& text) {
  if (text.empty()) return std::string();
  std::string s(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
  if (s.empty()) return s;
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, s.data(), static_cast<int>(s.size()), nullptr, nullptr);
  s.pop_back();
  return s;
}

std::string Narrow(const WCHAR* text) { return text ? Narrow(std::u16string(text)) : std::string(); }

}  // namespace kelphost
