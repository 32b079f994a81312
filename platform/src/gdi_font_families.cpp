// The installed font families, as the machine's font list in the registry
// names them.
#include <string>
#include <vector>

#include "platform/win32.h"

namespace {

// Reads the value names under the machine's Fonts key, splits each into face names with a TrueType
// flag, and passes the faces to the caller's callback. The list is gathered in full and the key
// closed before the first callback runs. Sizes and metrics reach the callback as zeros.
constexpr WCHAR kFontsKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr WCHAR kTrueTypeMark[] = u" (TrueType)";

bool SameFace(const std::u16string& a, const WCHAR* b) { return lstrcmpiW(a.c_str(), b) == 0; }

// The families one value name lists and whether they are TrueType.
void FamiliesOf(std::u16string name, std::vector<std::pair<std::u16string, DWORD>>* out) {
  DWORD type = 0;
  const std::u16string mark = kTrueTypeMark;
  // "Cambria & Cambria Math (TrueType)" loses its 11-character mark here, then splits into
  // "Cambria" and "Cambria Math", both flagged TrueType. Any other trailing " (" part is cut with
  // the type left 0.
  if (name.size() > mark.size() && name.compare(name.size() - mark.size(), mark.size(), mark) == 0) {
    name.resize(name.size() - mark.size());
    type = TRUETYPE_FONTTYPE;
  } else if (const size_t open = name.rfind(u" ("); open != std::u16string::npos) {
    name.resize(open);
  }
  size_t start = 0;
  while (start <= name.size()) {
    const size_t amp = name.find(u" & ", start);
    std::u16string face =
        name.substr(start, amp == std::u16string::npos ? std::u16string::npos : amp - start);
    // LF_FACESIZE counts the terminator, so longer names are dropped rather than truncated by the
    // later copy.
    if (!face.empty() && face.size() < LF_FACESIZE) out->emplace_back(face, type);
    if (amp == std::u16string::npos) break;
    start = amp + 3;
  }
}

}  // namespace

int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR family, FONTENUMPROCW proc, LPARAM data) {
  if (!hdc || !proc) return 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
  std::vector<std::pair<std::u16string, DWORD>> families;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD chars = 256;
    const LSTATUS rc = RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) continue;
    FamiliesOf(std::u16string(name, chars), &families);
  }
  RegCloseKey(key);
  // Stays 1 when no face matches; otherwise the last callback's result is returned, and 0 stops
  // the enumeration.
  int answer = 1;
  for (const auto& [face, type] : families) {
    if (family && !SameFace(face, family)) continue;
    LOGFONTW font{};
    lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
    font.lfCharSet = DEFAULT_CHARSET;
    TEXTMETRICW metrics{};
    answer = proc(&font, &metrics, type, data);
    if (answer == 0) break;
  }
  return answer;
}
