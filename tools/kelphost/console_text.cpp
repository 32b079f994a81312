// Text for the console, and names as the user types them.
#include <string>

#include "platform/win32.h"
#include "tools/kelphost/commands.h"

namespace kelphost {

// The length -1 makes the conversion run to the terminating zero and count it: "abc" asks for 4
// bytes, and pop_back leaves 3. Text after an embedded zero is dropped.
std::string Narrow(const std::u16string& text) {
  if (text.empty()) return std::string();
  std::string s(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), '\0');
  // A size of 0 means the conversion failed; pop_back on an empty string would be undefined.
  if (s.empty()) return s;
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, s.data(), static_cast<int>(s.size()), nullptr, nullptr);
  s.pop_back();
  return s;
}

std::string Narrow(const WCHAR* text) { return text ? Narrow(std::u16string(text)) : std::string(); }

std::u16string Wide(const std::string& typed) {
  if (typed.empty()) return std::u16string();
  // The length is passed explicitly, so no terminator is counted and none has to be removed,
  // unlike in Narrow.
  const int n = MultiByteToWideChar(CP_UTF8, 0, typed.data(), static_cast<int>(typed.size()), nullptr, 0);
  std::u16string w(n > 0 ? static_cast<size_t>(n) : 0, u'\0');
  if (!w.empty()) MultiByteToWideChar(CP_UTF8, 0, typed.data(), static_cast<int>(typed.size()), w.data(), n);
  return w;
}

// Empty text is answered first because the conversion returns 0 for a length of 0, just as it does
// for invalid bytes.
bool IsUtf8(const std::string& typed) {
  return typed.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, typed.data(),
                                              static_cast<int>(typed.size()), nullptr, 0) > 0;
}

bool AnsiName(const std::string& typed, std::string* ansi) {
  ansi->clear();
  const std::u16string w = Wide(typed);
  if (w.empty()) return true;
  BOOL used = FALSE;
  // The flag stops the system from swapping in a similar-looking character, which would name
  // another printer; a character without a form sets `used` instead.
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()),
                                    nullptr, 0, nullptr, &used);
  if (n <= 0 || used) return false;
  ansi->assign(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), ansi->data(), n,
                      nullptr, nullptr);
  return true;
}

}  // namespace kelphost
