// Wide string functions and the case folding used by names everywhere in the
// layer (files, registry, INI sections and keys).
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstring>

#include "platform/src/internal.h"

namespace kelpwin {

std::string ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string FromUtf8(std::string_view s) {
  std::u16string out;
  bool invalid = false;
  DecodeUtf8(reinterpret_cast<const unsigned char*>(s.data()), s.size(), out, invalid);
  return out;
}

namespace {

// Windows' case tables map a character only to a partner that maps back to it
// (so U+0131, U+017F, U+00B5 and the title-case letters stay as they are).
// Built once from the C library's Unicode tables, with the Latin-1 rules as
// the fallback when its UTF-8 locale is missing.
struct CaseTables {
  char16_t upper[0x10000];
  char16_t lower[0x10000];
  CaseTables() {
    for (uint32_t c = 0; c < 0x10000; ++c) upper[c] = lower[c] = static_cast<char16_t>(c);
    locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!loc) {
      for (uint32_t c = 0; c < 0x100; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
          upper[c] = static_cast<char16_t>(c - 0x20);
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
          lower[c] = static_cast<char16_t>(c + 0x20);
      }
      return;
    }
    for (uint32_t c = 0; c < 0x10000; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      auto u = static_cast<uint32_t>(towupper_l(static_cast<wint_t>(c), loc));
      auto l = static_cast<uint32_t>(towlower_l(static_cast<wint_t>(c), loc));
      if (u != c && u < 0x10000 && static_cast<uint32_t>(towlower_l(static_cast<wint_t>(u), loc)) == c)
        upper[c] = static_cast<char16_t>(u);
      if (l != c && l < 0x10000 && static_cast<uint32_t>(towupper_l(static_cast<wint_t>(l), loc)) == c)
        lower[c] = static_cast<char16_t>(l);
    }
    freelocale(loc);
  }
};

const CaseTables& Cases() {
  static const CaseTables* tables = new CaseTables();
  return *tables;
}

}  // namespace

char16_t Upcase(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  return Cases().upper[c];
}

char16_t Downcase(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  return Cases().lower[c];
}

std::u16string Upper(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = Upcase(c);
  return out;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t x = Downcase(a[i]), y = Downcase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upcase(a[i]) != Upcase(b[i])) return false;
  return true;
}

DWORD CopyOut(std::u16string_view s, LPWSTR buffer, DWORD size) {
  if (!buffer || size < s.size() + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<DWORD>(s.size() + 1);
  }
  std::memcpy(buffer, s.data(), s.size() * sizeof(WCHAR));
  buffer[s.size()] = 0;
  return static_cast<DWORD>(s.size());
}

}  // namespace kelpwin

using namespace kelpwin;

int WINAPI lstrlenW(LPCWSTR s) {
  if (!s) return 0;
  int n = 0;
  while (s[n]) ++n;
  return n;
}

int WINAPI lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

LPWSTR WINAPI lstrcpyW(LPWSTR d, LPCWSTR s) {
  if (!d || !s) return nullptr;
  int i = 0;
  for (; s[i]; ++i) d[i] = s[i];
  d[i] = 0;
  return d;
}

LPSTR WINAPI lstrcpyA(LPSTR d, LPCSTR s) {
  if (!d || !s) return nullptr;
  return std::strcpy(d, s);
}

// Copies at most n - 1 characters and always terminates (when n > 0).
LPWSTR WINAPI lstrcpynW(LPWSTR d, LPCWSTR s, int n) {
  if (!d || !s) return nullptr;
  if (n <= 0) return d;
  int i = 0;
  for (; i < n - 1 && s[i]; ++i) d[i] = s[i];
  d[i] = 0;
  return d;
}

LPSTR WINAPI lstrcpynA(LPSTR d, LPCSTR s, int n) {
  if (!d || !s) return nullptr;
  if (n <= 0) return d;
  int i = 0;
  for (; i < n - 1 && s[i]; ++i) d[i] = s[i];
  d[i] = 0;
  return d;
}

LPWSTR WINAPI lstrcatW(LPWSTR d, LPCWSTR s) {
  if (!d || !s) return nullptr;
  lstrcpyW(d + lstrlenW(d), s);
  return d;
}

LPSTR WINAPI lstrcatA(LPSTR d, LPCSTR s) {
  if (!d || !s) return nullptr;
  return std::strcat(d, s);
}

namespace {
std::u16string_view View(LPCWSTR s) { return s ? std::u16string_view(s) : std::u16string_view(); }
std::u16string_view ViewA(LPCSTR s, std::u16string& keep) {
  keep = s ? AnsiToWide(s) : std::u16string();
  return keep;
}
}  // namespace

namespace {

// Windows' word sort, as lstrcmp and lstrcmpi use it: characters compare by
// their letter (accents and case set aside), then by their accents, then by
// case (lower before upper); the hyphen and the apostrophe count only when
// all else is equal, so "coop" and "co-op" stay together. Symbols sort before
// digits, digits before letters; ß, æ, œ and þ sort as two letters.
struct Weight {
  uint32_t primary;
  uint16_t accent;
  uint8_t upper;
};

// Symbols in Windows' order; the space and no-break space first.
const char16_t kSymbols[] =
    u" \u00A0!\"#$%&()*,./"
    u":;?@[\\]^_`{|}~\u00A1\u00A6\u00A8\u00AF\u00B4\u00B8\u00BF\u00A2\u00A3\u00A4\u00A5+<=>"
    u"\u00B1\u00AB\u00BB\u00D7\u00F7\u00A7\u00A9\u00AC\u00AE\u00B0\u00B5\u00B6\u00B7";

int SpecialRank(char16_t c) { return c == 0xAD ? 1 : c == u'\'' ? 2 : c == u'-' ? 3 : 0; }

// The accent rank of a Latin-1 letter variant: acute, grave, circumflex,
// diaeresis, tilde, ring, then the rest.
uint16_t AccentOf(char16_t c) {
  switch (Downcase(c)) {
    case 0xAA:
    case 0xBA:
      return 1;
    case 0xE1:
    case 0xE9:
    case 0xED:
    case 0xF3:
    case 0xFA:
    case 0xFD:
      return 2;
    case 0xE0:
    case 0xE8:
    case 0xEC:
    case 0xF2:
    case 0xF9:
      return 3;
    case 0xE2:
    case 0xEA:
    case 0xEE:
    case 0xF4:
    case 0xFB:
      return 4;
    case 0xE4:
    case 0xEB:
    case 0xEF:
    case 0xF6:
    case 0xFC:
    case 0xFF:
      return 5;
    case 0xE3:
    case 0xF1:
    case 0xF5:
      return 6;
    case 0xE5:
      return 7;
    default:
      return static_cast<uint16_t>(8 + (Downcase(c) & 0xFF));
  }
}

void AddWeights(char16_t c, std::vector<Weight>& out, std::vector<int>& special, int pos) {
  constexpr uint32_t kSymbolBase = 0x100, kDigitBase = 0x200, kLetterBase = 0x300, kOtherBase = 0x10000;
  if (int r = SpecialRank(c)) {
    special.push_back(pos << 2 | r);
    return;
  }
  if (c >= u'0' && c <= u'9') {
    out.push_back({kDigitBase + static_cast<uint32_t>(c - u'0') * 4 + (c == u'0' ? 0 : 3), 0, 0});
    return;
  }
  if (c == 0xB9 || c == 0xB2 || c == 0xB3) {  // superscript digits
    out.push_back({kDigitBase + (c == 0xB9 ? 1u : c - 0xB0u) * 4 + 3, 1, 0});
    return;
  }
  if (c >= 0xBC && c <= 0xBE) {  // vulgar fractions, between 0 and 1
    out.push_back({kDigitBase + static_cast<uint32_t>(c - 0xBC) + 1, 0, 0});
    return;
  }
  struct Expansion {
    char16_t c;
    char a, b;
  };
  static const Expansion kTwo[] = {{0xDF, 's', 's'},  {0xE6, 'a', 'e'}, {0xC6, 'A', 'E'}, {0x153, 'o', 'e'},
                                   {0x152, 'O', 'E'}, {0xFE, 't', 'h'}, {0xDE, 'T', 'H'}};
  for (const auto& e : kTwo)
    if (e.c == c) {
      AddWeights(static_cast<char16_t>(e.a), out, special, pos);
      AddWeights(static_cast<char16_t>(e.b), out, special, pos);
      return;
    }
  char16_t base = c;
  uint16_t accent = 0;
  if (c == 0xAA || c == 0xBA) {
    base = c == 0xAA ? u'a' : u'o';
    accent = 1;
  } else if (c == 0xD0 || c == 0xF0) {
    base = c == 0xD0 ? u'D' : u'd';
    accent = 9;
  } else if (char16_t b = LatinBase(c)) {
    base = b;
    accent = AccentOf(c);
  }
  bool upper = Downcase(base) != base;
  char16_t folded = Downcase(base);
  if (folded >= u'a' && folded <= u'z') {
    out.push_back({kLetterBase + static_cast<uint32_t>(folded - u'a'), accent, upper});
    return;
  }
  for (size_t i = 0; kSymbols[i]; ++i)
    if (kSymbols[i] == c) {
      out.push_back({kSymbolBase + static_cast<uint32_t>(i), 0, 0});
      return;
    }
  if (c >= 0x30A1 && c <= 0x30F6) {  // katakana sorts with its hiragana, before it
    out.push_back({kOtherBase + static_cast<uint32_t>(c - 0x60), 0, 0});
    return;
  }
  if (c >= 0x3041 && c <= 0x3096) {
    out.push_back({kOtherBase + c, 1, 0});
    return;
  }
  out.push_back({kOtherBase + folded, 0, upper});
}

int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int WordCompare(std::u16string_view a, std::u16string_view b, bool ignore_case) {
  std::vector<Weight> wa, wb;
  std::vector<int> sa, sb;
  for (size_t i = 0; i < a.size(); ++i) AddWeights(a[i], wa, sa, static_cast<int>(i));
  for (size_t i = 0; i < b.size(); ++i) AddWeights(b[i], wb, sb, static_cast<int>(i));
  size_t n = std::min(wa.size(), wb.size());
  for (size_t i = 0; i < n; ++i)
    if (wa[i].primary != wb[i].primary) return Sign(static_cast<long long>(wa[i].primary) - wb[i].primary);
  if (wa.size() != wb.size()) return wa.size() < wb.size() ? -1 : 1;
  for (size_t i = 0; i < n; ++i)
    if (wa[i].accent != wb[i].accent) return Sign(static_cast<long long>(wa[i].accent) - wb[i].accent);
  if (!ignore_case)
    for (size_t i = 0; i < n; ++i)
      if (wa[i].upper != wb[i].upper) return wa[i].upper ? 1 : -1;
  size_t m = std::min(sa.size(), sb.size());
  for (size_t i = 0; i < m; ++i)
    if (sa[i] != sb[i]) return Sign(static_cast<long long>(sa[i]) - sb[i]);
  return Sign(static_cast<long long>(sa.size()) - static_cast<long long>(sb.size()));
}

}  // namespace

int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) { return WordCompare(View(a), View(b), false); }

int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) { return WordCompare(View(a), View(b), true); }

int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) {
  std::u16string ka, kb;
  return WordCompare(ViewA(a, ka), ViewA(b, kb), false);
}

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
  std::u16string ka, kb;
  return WordCompare(ViewA(a, ka), ViewA(b, kb), true);
}

namespace {
// A pointer whose high bits are zero is a single character (MAKEINTRESOURCE style).
LPWSTR MapCase(LPWSTR s, char16_t (*map)(char16_t)) {
  auto value = reinterpret_cast<ULONG_PTR>(s);
  if (value < 0x10000)
    return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(map(static_cast<char16_t>(value))));
  for (LPWSTR p = s; *p; ++p) *p = map(*p);
  return s;
}
}  // namespace

LPWSTR WINAPI CharUpperW(LPWSTR s) { return MapCase(s, Upcase); }

LPWSTR WINAPI CharLowerW(LPWSTR s) { return MapCase(s, Downcase); }

DWORD WINAPI CharUpperBuffW(LPWSTR s, DWORD n) {
  if (!s) return 0;
  for (DWORD i = 0; i < n; ++i) s[i] = Upcase(s[i]);
  return n;
}

DWORD WINAPI CharLowerBuffW(LPWSTR s, DWORD n) {
  if (!s) return 0;
  for (DWORD i = 0; i < n; ++i) s[i] = Downcase(s[i]);
  return n;
}

// Rounded to the nearest integer, halves away from zero; -1 on a zero divisor
// or a result that does not fit.
int WINAPI MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t p = static_cast<int64_t>(number) * numerator;
  int64_t d = denominator;
  bool neg = (p < 0) != (d < 0);
  uint64_t ap = p < 0 ? -static_cast<uint64_t>(p) : p, ad = d < 0 ? -static_cast<uint64_t>(d) : d;
  uint64_t q = (ap + ad / 2) / ad;
  if (q > 0x7FFFFFFFu + static_cast<uint64_t>(neg)) return -1;
  return neg ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}
