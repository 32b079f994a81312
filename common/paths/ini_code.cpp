#include "common/paths/ini_code.h"

#include <cstring>

#include "common/paths/ini_profile.h"
#include "common/sys/memory.h"

namespace {

// Room for a protected code: the system's blob of a short text, in hex.
constexpr DWORD kTextChars = 2049;
constexpr WCHAR kMachineMark[] = TEXT("{M}");
constexpr WCHAR kUserMark = u'P';  // an earlier build's form, for one user
constexpr int kMarkChars = 3;
constexpr WCHAR kHexDigits[] = TEXT("0123456789ABCDEF");

int Hex(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The code of a protected value; false (and empty) when it is not the
// reading user's or damaged.
bool Unprotect(const WCHAR* hex, WCHAR (&code)[kPathCodeChars]) {
  code[0] = 0;
  BYTE bytes[(kTextChars - 1) / 2];
  DWORD n = 0;
  for (const WCHAR* p = hex; p[0] && n < sizeof(bytes); p += 2) {
    const int hi = Hex(p[0]), lo = p[1] ? Hex(p[1]) : -1;
    if (hi < 0 || lo < 0) return false;
    bytes[n++] = static_cast<BYTE>(hi * 16 + lo);
  }
  DATA_BLOB in{n, bytes}, out{0, nullptr};
  if (!n || !CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    return false;
  const DWORD chars = out.cbData / sizeof(WCHAR);
  DWORD i = 0;
  for (; i < chars && i < kPathCodeChars - 1; ++i) {
    WCHAR c;
    std::memcpy(&c, out.pbData + i * sizeof(WCHAR), sizeof(WCHAR));
    if (!c) break;
    code[i] = c;
  }
  code[i] = 0;
  SysWipe(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return true;
}

// The protected form of a code; empty for an empty code or when the system
// cannot protect it.
BOOL Protect(const WCHAR* code, WCHAR (&out)[kTextChars]) {
  out[0] = 0;
  WCHAR plain[kPathCodeChars] = {};
  lstrcpynW(plain, code ? code : TEXT(""), kPathCodeChars);
  const DWORD chars = static_cast<DWORD>(lstrlenW(plain));
  if (!chars) return TRUE;
  DATA_BLOB in{chars * static_cast<DWORD>(sizeof(WCHAR)), reinterpret_cast<BYTE*>(plain)}, blob{0, nullptr};
  const BOOL ok = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr,
                                   CRYPTPROTECT_UI_FORBIDDEN | CRYPTPROTECT_LOCAL_MACHINE, &blob);
  SysWipe(plain, sizeof(plain));
  if (!ok) return FALSE;
  const BOOL fits = kMarkChars + 2 * blob.cbData < kTextChars;
  if (fits) {
    lstrcpyW(out, kMachineMark);
    for (DWORD i = 0; i < blob.cbData; ++i) {
      out[kMarkChars + 2 * i] = kHexDigits[blob.pbData[i] >> 4];
      out[kMarkChars + 2 * i + 1] = kHexDigits[blob.pbData[i] & 15];
    }
    out[kMarkChars + 2 * blob.cbData] = 0;
  }
  LocalFree(blob.pbData);
  return fits;
}

}  // namespace

PathCodeForm PathIniReadCodeForm(const WCHAR* section, const WCHAR* key, const WCHAR* file,
                                 WCHAR (&code)[kPathCodeChars]) {
  code[0] = 0;
  if (!file || !file[0]) return PathCodeForm::kNone;
  WCHAR text[kTextChars] = {};
  SysIniReadString(section, key, TEXT(""), text, kTextChars, file);
  PathCodeForm form = PathCodeForm::kNone;
  const bool marked =
      text[0] == u'{' && (text[1] == kMachineMark[1] || text[1] == kUserMark) && text[2] == u'}';
  if (marked) {
    if (!Unprotect(text + kMarkChars, code))
      form = PathCodeForm::kUnreadable;
    else if (code[0])
      form = text[1] == kUserMark ? PathCodeForm::kUser : PathCodeForm::kMachine;
  } else {
    lstrcpynW(code, text, kPathCodeChars);
    if (code[0]) form = PathCodeForm::kPlain;
  }
  SysWipe(text, sizeof(text));
  return form;
}

BOOL PathIniReadCode(const WCHAR* section, const WCHAR* key, const WCHAR* file,
                     WCHAR (&code)[kPathCodeChars]) {
  PathIniReadCodeForm(section, key, file, code);
  return code[0] != 0;
}

BOOL PathIniWriteCode(const WCHAR* section, const WCHAR* key, const WCHAR* code, const WCHAR* file) {
  if (!file || !file[0]) return FALSE;
  WCHAR stored[kTextChars];
  const BOOL ok = Protect(code, stored);
  return SysIniWriteString(section, key, stored, file) && ok;
}
