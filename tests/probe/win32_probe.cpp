// The differential probe of the Win32 calls the driver makes: one program,
// built against the project's Win32 layer on the host and with mingw-w64 for
// Windows (run under Wine in CI). Each case prints one line "name: result";
// the two outputs are compared line by line (tools/run-wine), and a case on
// which Wine itself departs from Windows is listed with its reason in
// tests/probe/wine_quirks.txt.
//   win32_probe <status-data library>   (Quodat64: its resources are probed)
// The probe works in C:\kelpprobe, HKEY_CURRENT_USER\Software\KelpProbe and,
// on the host, in a sandbox of its own.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32.h"
#if !defined(_WIN32)
#include <cstdlib>

#include "platform/sandbox.h"
#endif

namespace {

using WStr = std::basic_string<WCHAR>;

std::string Esc(const WCHAR* s, size_t n) {
  std::string out;
  char buf[16];
  for (size_t i = 0; i < n; ++i) {
    unsigned c = static_cast<unsigned>(s[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "\\u%04X", c);
      out += buf;
    }
  }
  return out;
}
// Stops at the first terminator, so the buffer must hold one. The string overload below goes by
// size and shows embedded zeros too.
std::string Esc(const WCHAR* s) { return s ? Esc(s, static_cast<size_t>(lstrlenW(s))) : "(null)"; }
std::string Esc(const WStr& s) { return Esc(s.data(), s.size()); }

// The cast to unsigned char matters: a negative char would be widened with its sign, and E9 would
// be formatted as FFFFFFE9 and cut by the four-byte buffer.
std::string Hex(const void* p, size_t n) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", static_cast<const unsigned char*>(p)[i]);
    if (i) out += ' ';
    out += buf;
  }
  return out;
}

// Widening to long long keeps the sign of the caller's type: a DWORD of 0xFFFFFFFF prints as
// 4294967295, an int of -1 as -1.
std::string Num(long long v) { return std::to_string(v); }
// Reads the thread's last error at the moment it is called, so it belongs right after the call
// under test. Many cases first set 0xDEAD; "e=57005" then means that the call left the error
// alone.
std::string Err() { return " e=" + Num(GetLastError()); }

void Out(const std::string& name, const std::string& result) {
  std::printf("%s: %s\n", name.c_str(), result.c_str());
}

// A wide string from code units, so that the same case text builds on both sides.
WStr W(std::initializer_list<unsigned> units) {
  // Each entry is one UTF-16 unit, so a character above U+FFFF is given as its pair: U+1F600 as
  // 0xD83D, 0xDE00. A lone half can be written the same way, which the surrogate cases need.
  WStr s;
  for (unsigned u : units) s += static_cast<WCHAR>(u);
  return s;
}
// Bytes are widened through unsigned char, so that 0x80 and above would land at the same code
// point and not at a sign-extended one. The pointer must not be null; ProbeProfile checks its
// optional names before it calls this.
WStr W(const char* ascii) {
  WStr s;
  for (; *ascii; ++ascii) s += static_cast<WCHAR>(static_cast<unsigned char>(*ascii));
  return s;
}

// main creates this folder before the first probe runs. Some cases spell the same path out in
// their own literals, so a change here has to be made there as well.
const WCHAR* kDir = TEXT("C:\\kelpprobe");

// CREATE_ALWAYS replaces what an earlier run left. A failure doesn't stop the probe: it prints a
// "setup:" line, which then shows up as a difference between the two outputs.
void PutBytes(const WCHAR* path, const std::string& bytes) {
  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::printf("setup: cannot write %s\n", Esc(path).c_str());
    return;
  }
  DWORD n = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(h);
}

// Reads in pieces of 512 bytes until ReadFile fails or delivers nothing. A file that cannot be
// opened for some other reason also gives "(missing)".
std::string GetBytes(const WCHAR* path) {
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "(missing)";
  std::string out;
  char buf[512];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n) out.append(buf, n);
  CloseHandle(h);
  return out;
}

// Text of a file with CR and LF shown.
std::string Shown(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
      out += "\\x" + Hex(&c, 1);
    else
      out += c;
  }
  return out;
}

// ---------------------------------------------------------------- code pages

struct ToBytesCase {
  const char* name;
  UINT cp;
  WStr text;
  int cch;  // -1: through the terminator
  // May be at most 31, since ProbeToBytes prints cb + 1 bytes of a 32-byte buffer.
  int cb;   // output buffer size (0: size query)
  DWORD flags;
  const char* def;  // default character, or null
  bool ask_used;    // pass lpUsedDefaultChar
};

// Runs the table through WideCharToMultiByte and prints the return value, the error if that is 0,
// the buffer with one byte beyond its stated size, and the used-default flag where it was asked
// for.
void ProbeToBytes() {
  const WStr hello = W("Hello");
  // A mixture on purpose: 0x153 and 0x2018 have codes of their own in 1252 (9C and 91), while the
  // others have none and can at best be replaced by something similar.
  const WStr bestfit = W({0x100, 0x101, 0x141, 0x111, 0x130, 0x153, 0xFF21, 0xFF41, 0x2260, 0x2018});
  // The cut cases turn on byte counts. In 932 'a' and two kana need 1 + 2 + 2 = 5 bytes, so a
  // buffer of 4 ends inside the second kana and one of 5 just fits. In UTF-8 'a', 0xE9 and 0x20AC
  // need 1 + 2 + 3 = 6 bytes, so a buffer of 4 ends inside the last one.
  const ToBytesCase cases[] = {
      {"fits", 1252, hello, 5, 5, 0, nullptr, false},
      {"size_query", 1252, hello, -1, 0, 0, nullptr, false},
      {"cut", 1252, hello, -1, 3, 0, nullptr, false},
      {"cut_before_terminator", 1252, hello, -1, 5, 0, nullptr, false},
      {"cut_dbcs", 932, W({'a', 0x3042, 0x3044}), -1, 4, 0, nullptr, false},
      {"cut_dbcs_exact", 932, W({'a', 0x3042, 0x3044}), 3, 5, 0, nullptr, false},
      {"cut_utf8", CP_UTF8, W({'a', 0xE9, 0x20AC}), 3, 4, 0, nullptr, false},
      {"bestfit_1252", 1252, bestfit, static_cast<int>(bestfit.size()), 16, 0, nullptr, true},
      {"bestfit_1252_off", 1252, bestfit, static_cast<int>(bestfit.size()), 16, WC_NO_BEST_FIT_CHARS, nullptr,
       true},
      {"bestfit_932", 932, W({0xA5, 0x203E, 0xFF71, 0x3000}), 4, 16, 0, nullptr, true},
      {"bestfit_932_off", 932, W({0xA5, 0x203E}), 2, 16, WC_NO_BEST_FIT_CHARS, nullptr, true},
      {"pua_932", 932, W({0x80, 0xF8F0, 0xF8F1, 0xF8F2, 0xF8F3}), 5, 16, 0, nullptr, true},
      {"bestfit_latin_932", 932, W({0xC0, 0xE9, 0x100, 0x141, 0xFF21, 0xC6}), 6, 16, 0, nullptr, true},
      {"bestfit_latin_950", 950, W({0xC0, 0xE9, 0x100, 0x141, 0xFF21, 0xC6}), 6, 16, 0, nullptr, true},
      {"bestfit_more_1252", 1252,
       W({0x180, 0x1CD, 0x1E00, 0x1EA0, 0x2002, 0x2212, 0x2024, 0x300, 0xC6, 0x192}), 10, 16, 0, nullptr,
       true},
      {"duplicates_932", 932, W({0x2252, 0x7E8A, 0xFFE2, 0x2235}), 4, 16, 0, nullptr, true},
      {"duplicates_950", 950, W({0x5341, 0x5345, 0xFFE3}), 3, 16, 0, nullptr, true},
      {"eudc", 932, W({0xE000, 0xE757}), 2, 16, 0, nullptr, true},
      {"eudc_950", 950, W({0xE000, 0xEEB8}), 2, 16, 0, nullptr, true},
      {"unmapped_1252", 1252, W({'x', 0x4E00, 'y'}), 3, 16, 0, nullptr, true},
      {"default_char", 1252, W({0x4E00}), 1, 16, 0, "*", true},
      {"latin1_1252", 1252, W({0xC0, 0xDF, 0xFF, 0x20AC, 0x81}), 5, 16, 0, nullptr, true},
      {"ce_1250", 1250, W({0x160, 0x10D, 0x151, 0xC0}), 4, 16, 0, nullptr, true},
      {"big5_950", 950, W({0x4E00, 'a', 0x5341}), 3, 16, 0, nullptr, true},
      {"surrogate_utf8", CP_UTF8, W({0xD800, 'a'}), 2, 16, 0, nullptr, false},
      {"surrogate_utf8_strict", CP_UTF8, W({0xD800, 'a'}), 2, 16, WC_ERR_INVALID_CHARS, nullptr, false},
      {"pair_utf8", CP_UTF8, W({0xD83D, 0xDE00}), 2, 16, 0, nullptr, false},
      {"bad_flags_utf8", CP_UTF8, hello, 5, 16, WC_NO_BEST_FIT_CHARS, nullptr, false},
      {"default_utf8", CP_UTF8, hello, 5, 16, 0, "*", false},
      {"negative_size", 1252, hello, 5, -1, 0, nullptr, false},
      {"zero_length", 1252, hello, 0, 16, 0, nullptr, false},
  };
  for (const auto& c : cases) {
    char buf[32];
    // The filler makes untouched bytes visible as CC, both after a short result and in the byte
    // past the stated size.
    std::memset(buf, 0xCC, sizeof buf);
    // Neither TRUE nor FALSE, so a 7 in the output means that the call didn't write the flag.
    BOOL used = 7;
    SetLastError(0xDEAD);
    // Sizes of 0 and -1 go with a null buffer. With a length of -1 the call runs through the
    // terminator that c_str() supplies, so "Hello" counts as 6 characters and a buffer of 5 lacks
    // room for the terminator.
    int n = WideCharToMultiByte(c.cp, c.flags, c.text.c_str(), c.cch, c.cb > 0 ? buf : nullptr, c.cb, c.def,
                                c.ask_used ? &used : nullptr);
    std::string r = "ret=" + Num(n);
    if (!n) r += Err();
    if (c.cb > 0) r += " out=" + Hex(buf, static_cast<size_t>(c.cb) + 1);
    if (c.ask_used) r += " used=" + Num(used);
    Out("w2m." + std::string(c.name), r);
  }
}

struct ToWideCase {
  const char* name;
  UINT cp;
  // Built from a literal, so it ends at the first zero byte and a case cannot contain one. Its
  // size is passed as the length, so the conversion isn't given a terminator.
  std::string bytes;
  int cch;  // output buffer size (0: size query)
  DWORD flags;
};

// Three groups of lines: the table of single conversions, then the upper 128 bytes of three code
// pages converted one at a time, then the lead bytes as IsDBCSLeadByteEx reports them.
void ProbeToWide() {
  const ToWideCase cases[] = {
      {"single_932", 932, "\x80\xA0\xFD\xFE\xFF", 16, 0},
      {"single_932_strict", 932, "\x80\xA0\xFD", 16, MB_ERR_INVALID_CHARS},
      {"kana_932", 932, "\xB1\x82\xA0", 16, 0},
      {"bad_trail_932", 932, "\x81\x20x", 16, 0},
      {"bad_trail_932_strict", 932, "\x81\x20x", 16, MB_ERR_INVALID_CHARS},
      {"unmapped_pair_932", 932, "\x85\x40x", 16, 0},
      {"lone_lead_932", 932, "a\x82", 16, 0},
      {"lone_lead_932_strict", 932, "a\x82", 16, MB_ERR_INVALID_CHARS},
      {"undefined_1252", 1252, "\x80\x81\x8D\x8F\x90\x9D", 16, 0},
      {"undefined_1252_strict", 1252, "\x81", 16, MB_ERR_INVALID_CHARS},
      {"ce_1250", 1250, "\x8A\xE8\xF5", 16, 0},
      {"big5_950", 950, "\xA4\x40\xA1\x40x", 16, 0},
      {"eudc_950", 950, "\x81\x40\xFA\x40\xA0\x40\xFE\xFE", 16, 0},
      {"eudc_932", 932, "\xF0\x40\xF9\xFC", 16, 0},
      {"bad_950", 950, "\xA4\x20", 16, 0},
      {"utf8_overlong", CP_UTF8, "\xC0\x80x", 16, 0},
      {"utf8_surrogate", CP_UTF8, "\xED\xA0\x80x", 16, 0},
      {"utf8_truncated", CP_UTF8, "a\xE2\x82", 16, 0},
      {"utf8_strict", CP_UTF8, "\xC0\x80", 16, MB_ERR_INVALID_CHARS},
      {"utf8_four_bytes", CP_UTF8, "\xF0\x9F\x98\x80", 16, 0},
      {"size_query", 932, "a\x82\xA0", 0, 0},
      {"cut", 1252, "abcdef", 3, 0},
      {"cut_pair", CP_UTF8, "a\xF0\x9F\x98\x80", 2, 0},
      {"bad_flags_utf8", CP_UTF8, "abc", 16, MB_PRECOMPOSED},
  };
  for (const auto& c : cases) {
    WCHAR buf[32];
    for (auto& w : buf) w = 0xCCCC;
    SetLastError(0xDEAD);
    int n = MultiByteToWideChar(c.cp, c.flags, c.bytes.data(), static_cast<int>(c.bytes.size()),
                                c.cch ? buf : nullptr, c.cch);
    std::string r = "ret=" + Num(n);
    if (!n) r += Err();
    if (c.cch) {
      // A successful call shows the units it returned. A failed one returns 0, so the whole stated
      // buffer is shown instead, with whatever a cut conversion left in it: "cut" shows 3 units.
      // The limit of 32 is the size of buf.
      size_t shown = static_cast<size_t>(n ? n : c.cch);
      r += " out=" + Esc(buf, shown < 32 ? shown : 32);
    }
    Out("m2w." + std::string(c.name), r);
  }
  // Every single byte of 932 and 1252 that maps (the lead bytes of 932 aside).
  for (UINT cp : {932u, 1252u, 1250u}) {
    std::string line;
    for (int b = 0x80; b < 0x100; ++b) {
      char in = static_cast<char>(b);
      WCHAR w = 0;
      // Clears the error so that the number printed for a failing byte comes from this call. A
      // failure is written with a minus sign, for example -1113 for a byte with no translation,
      // which sets it apart from a four-digit code point.
      SetLastError(0);
      int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, &in, 1, &w, 1);
      char buf[16];
      if (n)
        std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(w));
      else
        std::snprintf(buf, sizeof buf, "-%lu ", static_cast<unsigned long>(GetLastError()));
      line += buf;
    }
    Out("m2w.bytes_" + Num(cp), line);
  }
  for (UINT cp : {932u, 1252u, 1250u, 950u}) {
    std::string line;
    // Hex reads the first byte of the int b, which holds the value of b on a little-endian
    // machine.
    for (int b = 0x80; b < 0x100; ++b)
      if (IsDBCSLeadByteEx(cp, static_cast<BYTE>(b))) line += Hex(&b, 1) + " ";
    Out("lead_bytes." + Num(cp), line);
  }
}

// ---------------------------------------------------------------- compare and case

void ProbeCompare() {
  // Many pairs differ in a hyphen, an apostrophe or other punctuation. lstrcmpW sorts by words and
  // gives the hyphen and the apostrophe little weight, so "co-op" stays next to "coop"; a
  // comparison by code unit would order these pairs differently.
  const char* pairs[][2] = {
      {"a", "A"},        {"A", "b"},        {"B", "a"},         {"coop", "co-op"}, {"co-op", "cop"},
      {"cant", "can't"}, {"can't", "cano"}, {"a-b", "ab"},      {"a", "a-"},       {"ab", "abc"},
      {"a1", "a10"},     {"a2", "a10"},     {"_a", "a"},        {"1", "a"},        {"!", "1"},
      {" ", "!"},        {"a b", "ab"},     {"Zebra", "apple"}, {"", "a"},         {"abc", "abc"},
      {"a_b", "a-b"},    {"[x]", "x"},      {"#", "$"},         {"+", "="},        {"a.b", "a,b"},
      {"AB", "ab"},      {"Ab", "aB"},      {"~", "0"},         {"-", ""},         {"@", "_"},
  };
  for (const auto& p : pairs) {
    WStr a = W(p[0]), b = W(p[1]);
    // The numbers are printed as returned, so both sides must agree on the value itself and not
    // just on its sign.
    Out("cmp." + std::string(p[0]) + "|" + p[1],
        Num(lstrcmpW(a.c_str(), b.c_str())) + " " + Num(lstrcmpiW(a.c_str(), b.c_str())));
  }
  // The rank of each printable character among the others (how many sort before it).
  for (auto range : {std::pair<unsigned, unsigned>{0x20, 0x7F}, std::pair<unsigned, unsigned>{0xA0, 0x100},
                     std::pair<unsigned, unsigned>{0x20, 0x100}}) {
    // One line holds the rank of every character of the range, found by comparing it with all the
    // others. A single character that sorts differently therefore changes several numbers of the
    // line.
    std::string line;
    for (unsigned c = range.first; c < range.second; ++c) {
      // Takes effect in the third range alone: the first ends at 0x7E and the second starts at
      // 0xA0, as the upper limits are exclusive.
      if (c >= 0x7F && c < 0xA0) continue;  // control characters
      WCHAR a[2] = {static_cast<WCHAR>(c), 0};
      int rank = 0;
      for (unsigned d = range.first; d < range.second; ++d) {
        if (d >= 0x7F && d < 0xA0) continue;
        WCHAR b[2] = {static_cast<WCHAR>(d), 0};
        // Adds 1 for each character that sorts strictly before c. Characters that compare equal
        // share a rank, so two that tie for the first place both show 0.
        rank += lstrcmpW(b, a) < 0;
      }
      line += Num(rank) + " ";
    }
    Out("cmp.rank_" + Num(range.first) + "_" + Num(range.second), line);
  }
  // Accents, case, a letter against its two-letter spelling and scripts outside Latin. These go
  // through the overload of W that takes units, and their names through Esc, so the output stays
  // ASCII.
  const std::initializer_list<unsigned> wide_pairs[][2] = {
      {{'r', 'e', 's', 'u', 'm', 'e'}, {'r', 0xE9, 's', 'u', 'm', 0xE9}},
      {{'r', 0xE9, 's', 'u', 'm', 0xE9}, {'r', 'e', 's', 'u', 'm', 'e', 's'}},
      {{'e'}, {0xE9}},
      {{0xE9}, {'f'}},
      {{0xC9}, {0xE9}},
      {{0xE9}, {'E'}},
      {{0xDF}, {'s', 's'}},
      {{0xE6}, {'a', 'e'}},
      {{0xF6}, {'o', 'z'}},
      {{0x3042}, {0x30A2}},
      {{0x100}, {'a'}},
      {{'z'}, {0x3B1}},
  };
  for (const auto& p : wide_pairs) {
    WStr a = W(p[0]), b = W(p[1]);
    Out("cmp." + Esc(a) + "|" + Esc(b),
        Num(lstrcmpW(a.c_str(), b.c_str())) + " " + Num(lstrcmpiW(a.c_str(), b.c_str())));
  }
}

// Maps each character three ways: in place in a one-character string to upper and to lower case,
// and through the single-character form of CharUpperW.
void ProbeCase() {
  const unsigned chars[] = {'a',    'Z',    0xE0,  0xFF,   0xB5,   0xDF,   0x101,  0x130,  0x131,  0x17F,
                            0x180,  0x181,  0x183, 0x188,  0x1C4,  0x1C5,  0x1C6,  0x1CE,  0x1DD,  0x1F0,
                            0x1F2,  0x201,  0x218, 0x23A,  0x250,  0x253,  0x1E00, 0x1E01, 0x1E9B, 0x1E9E,
                            0x1EA0, 0x1EF9, 0x3B1, 0x3C2,  0x3A3,  0x386,  0x3AC,  0x401,  0x451,  0x42F,
                            0x48A,  0x531,  0x561, 0x10A0, 0x1F00, 0x2160, 0x24B6, 0xFF21, 0xFF41, 0x2C00};
  for (unsigned c : chars) {
    WCHAR s[2] = {static_cast<WCHAR>(c), 0};
    CharUpperW(s);
    WCHAR l[2] = {static_cast<WCHAR>(c), 0};
    CharLowerW(l);
    // CharUpperW takes a character in place of a pointer when the high part of the argument is
    // zero, and returns the result the same way. The value must therefore stay below 0x10000, and
    // the low 16 bits of the returned "pointer" are what gets printed.
    auto single =
        reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c))));
    char buf[64];
    std::snprintf(buf, sizeof buf, "upper=%04X lower=%04X single_upper=%04X", static_cast<unsigned>(s[0]),
                  static_cast<unsigned>(l[0]), static_cast<unsigned>(single & 0xFFFF));
    char name[16];
    std::snprintf(name, sizeof name, "case.%04X", c);
    Out(name, buf);
  }
  WCHAR buf[] = {'a', 0xE9, 0x1E01, 'z', 0};
  // The count stops before the 'z', so a 'Z' in the output would mean that the call ran past it.
  DWORD n = CharUpperBuffW(buf, 3);
  Out("case.buff", Num(n) + " " + Esc(buf));
}

// ---------------------------------------------------------------- wsprintf

void ProbeFormat() {
  // wsprintf writes at most 1024 characters with the terminator, so 1100 units hold the output of
  // any case here.
  WCHAR out[1100];
  // The wsprintfW call stands in the argument list, so it has already filled out when the lambda
  // body reads it. The buffer is shared: each line has to be printed before the next call
  // overwrites it.
  auto w = [&](const char* name, int n) { Out("fmtw." + std::string(name), Num(n) + " " + Esc(out)); };
  w("d", wsprintfW(out, TEXT("%d|%i"), -5, 42));
  w("u_negative", wsprintfW(out, TEXT("%u"), -1));
  w("x", wsprintfW(out, TEXT("%x %X %#x %#X"), 255, 255, 255, 255));
  w("width", wsprintfW(out, TEXT("[%5d][%-5d][%05d][%05d]"), 3, 3, 3, -3));
  w("precision", wsprintfW(out, TEXT("[%.3d][%8.3d][%.0d]"), 7, 7, 0));
  // Variadic arguments aren't converted to what the format reads, so the casts must match the
  // width of each field. 1 << 40 has a low half of zero: read as 32 bits it would print 0 instead
  // of 1099511627776.
  w("I64", wsprintfW(out, TEXT("%I64d %I64u %I64x"), static_cast<LONGLONG>(-1),
                     static_cast<ULONGLONG>(1) << 40, static_cast<ULONGLONG>(0x1234567890ull)));
  w("I32", wsprintfW(out, TEXT("%I32x %I32d %I32u"), 0xABCu, -9, 9u));
  w("Iptr", wsprintfW(out, TEXT("%Ix %Id %Iu"), static_cast<ULONG_PTR>(0x1234), static_cast<LONG_PTR>(-2),
                      static_cast<ULONG_PTR>(77)));
  w("long", wsprintfW(out, TEXT("%ld %lu %lx"), static_cast<LONG>(-7), static_cast<DWORD>(7),
                      static_cast<DWORD>(0xFACE)));
  // The values don't fit in 16 bits, which shows whether h narrows them: the low half of 70000 is
  // 4464 and that of 0x12345 is 2345.
  w("short", wsprintfW(out, TEXT("%hd %hu %hx"), 70000, -1, 0x12345));
  w("c", wsprintfW(out, TEXT("%c%c"), static_cast<WCHAR>(0xE9), static_cast<WCHAR>(0x3042)));
  // In the wide form a capital C or S means ANSI text, which goes through the ANSI code page. The
  // bytes above 0x7F therefore test that conversion as well as the format.
  w("C_ansi", wsprintfW(out, TEXT("%C%C%C"), 'a', static_cast<char>(0xE9), static_cast<char>(0x80)));
  w("hc_lc", wsprintfW(out, TEXT("%hc%lc"), static_cast<char>(0xE9), static_cast<WCHAR>(0x3042)));
  w("s", wsprintfW(out, TEXT("[%s][%ls]"), TEXT("wide"), TEXT("also")));
  w("S_ansi", wsprintfW(out, TEXT("[%S][%hs]"), "narrow\xE9", "n\x80"));
  w("s_precision",
    wsprintfW(out, TEXT("[%.2s][%5s][%-5s][%5.1s]"), TEXT("abcdef"), TEXT("ab"), TEXT("ab"), TEXT("xyz")));
  w("s_null",
    wsprintfW(out, TEXT("[%s][%S]"), static_cast<const WCHAR*>(nullptr), static_cast<const char*>(nullptr)));
  // An undefined conversion letter and a lone percent sign at the end of the format; no arguments
  // are passed.
  w("percent", wsprintfW(out, TEXT("100%% [%z] %")));
  w("zero_flag_left", wsprintfW(out, TEXT("[%-05d]"), 4));
  w("hash_zero", wsprintfW(out, TEXT("[%#08x][%#x]"), 255, 0));
  w("star", wsprintfW(out, TEXT("[%*d]"), 5, 3));
  w("uppercase_X_long", wsprintfW(out, TEXT("%lX %I64X"), static_cast<DWORD>(0xabcdef),
                                  static_cast<ULONGLONG>(0xabcdef12345ull)));
  {
    // Twice the limit of wsprintf. The return value and the length left in the buffer are enough
    // to show where it cut, so the text itself isn't printed.
    WStr longs(2000, static_cast<WCHAR>('x'));
    int r = wsprintfW(out, TEXT("%s"), longs.c_str());
    Out("fmtw.cut_1024", Num(r) + " length=" + Num(lstrlenW(out)));
  }
  char a[1100];
  auto n = [&](const char* name, int r) {
    // Printed in hex because the result is in the ANSI code page and may hold bytes above 0x7F.
    Out("fmta." + std::string(name), Num(r) + " " + Hex(a, std::strlen(a)));
  };
  // The ANSI form reverses the meaning: here C and S take wide text and convert it down. 0x4E00
  // has no code in 1252, so on that page it shows what replaces such a character.
  n("C_wide",
    wsprintfA(a, "%C%C%C", static_cast<WCHAR>(0xE9), static_cast<WCHAR>(0x20AC), static_cast<WCHAR>(0x4E00)));
  n("c", wsprintfA(a, "%c", 'x'));
  n("S_wide", wsprintfA(a, "[%S][%ls]", TEXT("w\u00e9"), TEXT("\u0100")));
  n("d_I32_Ix", wsprintfA(a, "%d %I32x %Ix", -3, 0xBEEFu, static_cast<ULONG_PTR>(0x10)));
}

// ---------------------------------------------------------------- INI profile

WStr Path(const char* name) { return WStr(kDir) + TEXT("\\") + W(name); }

// Shows the terminators inside a list as "|". Two names "A" and "B" with the closing zero are 5
// units and print as A|B||. The count must take in the terminators that should be seen.
std::string List(const WCHAR* buf, DWORD n) {
  std::string out;
  for (DWORD i = 0; i < n; ++i) out += buf[i] ? Esc(&buf[i], 1) : std::string("|");
  return out;
}

// Reads one body of text with three kinds of line end, then checks number parsing, missing files,
// refused writes and, by dumping the file after the edits, what the writing calls leave on disk.
void ProbeProfile() {
  WStr crlf = Path("crlf.ini"), cr = Path("cr.ini"), lf = Path("lf.ini");
  // Holds the awkward cases together: a line without "=", blanks round names and values, matched
  // and half quotes, a section that appears twice with the same key, and an empty section.
  const std::string body =
      "; comment\r\n[S]\r\nA=1\r\nNOEQ\r\n  B  =  two words  \r\nC=\"quoted \"\r\nD='x'\r\nE=\"half\r\n"
      "[ T ]\r\nK=t\r\n[S]\r\nA=second\r\nF=in second\r\n[Empty]\r\n";
  PutBytes(crlf.c_str(), body);
  std::string cr_body = body, lf_body = body;
  // Each pass removes one half of a CR LF pair, here the LF and in the next loop the CR, until no
  // pair is left.
  for (size_t i; (i = cr_body.find("\r\n")) != std::string::npos;) cr_body.erase(i + 1, 1);
  for (size_t i; (i = lf_body.find("\r\n")) != std::string::npos;) lf_body.erase(i, 1);
  PutBytes(cr.c_str(), cr_body);
  PutBytes(lf.c_str(), lf_body);
  WCHAR buf[256];
  struct Read {
    const char* name;
    const char* section;  // null: section names
    const char* key;      // null: key names
    DWORD size;
  };
  const Read reads[] = {
      {"value", "S", "A", 256},
      {"blanks", "S", "B", 256},
      {"quoted", "S", "C", 256},
      {"single_quotes", "S", "D", 256},
      {"half_quote", "S", "E", 256},
      {"no_eq_key", "S", "NOEQ", 256},
      {"second_section", "S", "F", 256},
      {"case", "s", "a", 256},
      {"padded_names", " S ", " A ", 256},
      {"padded_section", "T", "K", 256},
      {"padded_lookup", " T ", "K", 256},
      {"keys", "S", nullptr, 256},
      {"sections", nullptr, nullptr, 256},
      {"empty_section_keys", "Empty", nullptr, 256},
      {"missing_section_keys", "Nope", nullptr, 256},
      {"cut_value", "S", "B", 4},
      {"cut_keys", "S", nullptr, 4},
      {"cut_sections", nullptr, nullptr, 5},
      {"size_one", "S", "A", 1},
      {"missing_key", "S", "ZZ", 256},
  };
  for (const WStr* file : {&crlf, &cr, &lf}) {
    const char* tag = file == &crlf ? "crlf" : file == &cr ? "cr" : "lf";
    for (const auto& r : reads) {
      WStr s = r.section ? W(r.section) : WStr(), k = r.key ? W(r.key) : WStr();
      for (auto& c : buf) c = 0xCCCC;
      SetLastError(0xDEAD);
      DWORD n = GetPrivateProfileStringW(r.section ? s.c_str() : nullptr, r.key ? k.c_str() : nullptr,
                                         TEXT("def  "), buf, r.size, file->c_str());
      // A list is shown with its closing zeros, n + 2 units, but never beyond the stated size:
      // with size 4 and n = 2 that is 4 units, and with n = 3 the size itself is the limit. A
      // plain value is terminated and goes through Esc.
      std::string shown = (!r.section || !r.key) ? List(buf, n + 1 < r.size ? n + 2 : r.size) : Esc(buf);
      Out(std::string("ini.") + tag + "." + r.name, "ret=" + Num(n) + Err() + " out=" + shown);
    }
    DWORD n = GetPrivateProfileSectionW(TEXT("S"), buf, 256, file->c_str());
    Out(std::string("ini.") + tag + ".section", "ret=" + Num(n) + " out=" + List(buf, n + 1));
  }
  // Numbers.
  PutBytes(Path("int.ini").c_str(),
           "[N]\r\na=12abc\r\nb=-5\r\nc=0x10\r\nd= 7\r\ne=\r\nf=4294967296\r\ng=+3\r\nh=\"9\"\r\n");
  std::string ints;
  for (const char* k : {"a", "b", "c", "d", "e", "f", "g", "h", "missing"}) {
    WStr key = W(k);
    // The call returns an unsigned number; the cast makes -5 print as -5 and not as 4294967291.
    // The default of 99 occurs in none of the values, so it shows where the call fell back on it.
    // 4294967296 is 2^32, one more than 32 bits hold.
    ints +=
        Num(static_cast<int>(GetPrivateProfileIntW(TEXT("N"), key.c_str(), 99, Path("int.ini").c_str()))) +
        " ";
  }
  Out("ini.int", ints);
  // Missing files and bad arguments.
  SetLastError(0xDEAD);
  DWORD n = GetPrivateProfileStringW(TEXT("S"), TEXT("A"), TEXT("d"), buf, 256, Path("none.ini").c_str());
  Out("ini.missing_file", "ret=" + Num(n) + Err() + " out=" + Esc(buf));
  SetLastError(0xDEAD);
  n = GetPrivateProfileStringW(nullptr, nullptr, nullptr, buf, 256, Path("none.ini").c_str());
  Out("ini.missing_file_sections", "ret=" + Num(n) + Err() + " out=" + List(buf, 2));
  SetLastError(0xDEAD);
  BOOL ok = WritePrivateProfileStringW(nullptr, TEXT("k"), TEXT("v"), Path("w.ini").c_str());
  Out("ini.write_null_section", Num(ok) + Err());
  SetLastError(0xDEAD);
  ok = WritePrivateProfileStringW(TEXT("S"), TEXT("k"), TEXT("v"), TEXT(""));
  Out("ini.write_empty_file_name", Num(ok) + Err());
  SetLastError(0xDEAD);
  ok = WritePrivateProfileStringW(TEXT("S"), TEXT("k"), TEXT("v"), Path("nofolder\\w.ini").c_str());
  Out("ini.write_missing_folder", Num(ok) + Err());
  // Writes and the file they leave.
  WStr wfile = Path("w.ini");
  // Removes the file an earlier run or the refused write above may have left, so that the dump
  // below shows just the writes that follow.
  DeleteFileW(wfile.c_str());
  // The padded names here and the names in other case below test how entries are matched. If "K"
  // in "s" finds the padded entry, the file keeps one such key with the last value; if not, it
  // gets a second one.
  WritePrivateProfileStringW(TEXT(" S "), TEXT(" K "), TEXT(" v "), wfile.c_str());
  WritePrivateProfileStringW(TEXT("S"), TEXT("k2"), TEXT("two"), wfile.c_str());
  WritePrivateProfileStringW(TEXT("s"), TEXT("K"), TEXT("new"), wfile.c_str());
  WritePrivateProfileStringW(TEXT("Other"), TEXT("x"), TEXT("1"), wfile.c_str());
  Out("ini.write_file", Shown(GetBytes(wfile.c_str())));
  // A null value removes the key, and a null key, as in the next call, removes the whole section.
  WritePrivateProfileStringW(TEXT("S"), TEXT("k2"), nullptr, wfile.c_str());
  WritePrivateProfileStringW(TEXT("Other"), nullptr, nullptr, wfile.c_str());
  Out("ini.delete_file", Shown(GetBytes(wfile.c_str())));
  SetLastError(0xDEAD);
  ok = WritePrivateProfileStringW(TEXT("Gone"), nullptr, nullptr, wfile.c_str());
  Out("ini.delete_missing_section", Num(ok));
  // The list must end in two zeros: the literal writes one out and its own terminator is the
  // second.
  WritePrivateProfileSectionW(TEXT("Sec"), TEXT("a=1\0b=2\0"), wfile.c_str());
  Out("ini.write_section", Shown(GetBytes(wfile.c_str())));
  n = GetPrivateProfileStringW(TEXT("Sec"), nullptr, nullptr, buf, 256, wfile.c_str());
  Out("ini.write_section_keys", "ret=" + Num(n) + " out=" + List(buf, n + 1));
  // Edits keep the rest of a file as it was.
  WStr efile = Path("edit.ini");
  PutBytes(efile.c_str(), "; head\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  WritePrivateProfileStringW(TEXT("A"), TEXT("z"), TEXT("3"), efile.c_str());
  WritePrivateProfileStringW(TEXT("B"), TEXT("y"), TEXT("22"), efile.c_str());
  Out("ini.edit_file", Shown(GetBytes(efile.c_str())));
  // A file in UTF-16 with its byte-order mark.
  std::string u16 = "\xFF\xFE";
  // Little-endian order, to match the mark FF FE: each ASCII character is followed by a zero byte.
  for (char c : std::string("[U]\r\nk=v\r\n")) u16 += std::string(1, c) + '\0';
  WStr ufile = Path("u16.ini");
  PutBytes(ufile.c_str(), u16);
  n = GetPrivateProfileStringW(TEXT("U"), TEXT("k"), TEXT(""), buf, 256, ufile.c_str());
  Out("ini.utf16", "ret=" + Num(n) + " out=" + Esc(buf));
  // The ANSI form: sizes in bytes.
  char abuf[16];
  std::memset(abuf, 0xCC, sizeof abuf);
  std::string af = "C:\\kelpprobe\\crlf.ini";
  // Five bytes leave room for four characters of "two words" and the terminator. Six bytes are
  // printed, so the last one should still be the CC filler.
  DWORD an = GetPrivateProfileStringA("S", "B", "", abuf, 5, af.c_str());
  Out("ini.ansi_cut", "ret=" + Num(an) + " out=" + Hex(abuf, 6));
}

// ---------------------------------------------------------------- registry

// Removes a key with everything below it.
void DeleteTree(HKEY parent, const WCHAR* name) {
  HKEY h = nullptr;
  // A key that doesn't open, as on a first run, leaves nothing to do.
  if (RegOpenKeyExW(parent, name, 0, KEY_ALL_ACCESS, &h)) return;
  for (;;) {
    WCHAR sub[256];
    DWORD n = 256;
    // Asks for index 0 each time, because the remaining keys move down once the first is deleted.
    // Counting upwards would skip every other key.
    if (RegEnumKeyExW(h, 0, sub, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    WStr child(sub, n);
    DeleteTree(h, child.c_str());
    n = 256;
    // Without this check a subkey that cannot be deleted would stay first and the loop would never
    // end. The name was copied to child because this call overwrites sub.
    if (RegEnumKeyExW(h, 0, sub, &n, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
        WStr(sub, n) == child)
      break;  // it would not go
  }
  // RegDeleteKeyW refuses a key that still has subkeys, so the key itself goes last, after its own
  // handle is closed.
  RegCloseKey(h);
  RegDeleteKeyW(parent, name);
}

void ProbeRegistry() {
  HKEY root = nullptr;
  const WCHAR* base = TEXT("Software\\KelpProbe");
  // Keys from an earlier run would turn "created" into "opened" and add to the enumerations, so
  // the probe starts from an empty key.
  DeleteTree(HKEY_CURRENT_USER, base);
  RegCreateKeyExW(HKEY_CURRENT_USER, base, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root, nullptr);
  struct KeyCase {
    const char* name;
    const WCHAR* sub;
    bool create;
  };
  // The order matters: "open_nested_case" looks for keys that "create_nested" has made just
  // before, with the letters in the other case.
  const KeyCase keys[] = {
      {"create_leading_backslash", TEXT("\\lead"), true},
      {"open_leading_backslash", TEXT("\\Software"), false},
      {"create_trailing_backslash", TEXT("trail\\"), true},
      {"create_double_backslash", TEXT("a\\\\b"), true},
      {"create_nested", TEXT("n1\\n2\\n3"), true},
      {"open_nested_case", TEXT("N1\\N2"), false},
      {"open_missing", TEXT("missing"), false},
      {"open_empty", TEXT(""), false},
      {"create_empty", TEXT(""), true},
  };
  for (const auto& k : keys) {
    HKEY h = nullptr;
    DWORD disp = 0;
    LSTATUS rc = k.create ? RegCreateKeyExW(root, k.sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, &disp)
                          : RegOpenKeyExW(root, k.sub, 0, KEY_READ, &h);
    // disp is 1 for a new key and 2 for one that was there already; it is printed only where a
    // creation succeeded.
    Out("reg." + std::string(k.name), "rc=" + Num(rc) + (k.create && rc == 0 ? " disp=" + Num(disp) : ""));
    if (h) RegCloseKey(h);
  }
  // Text values set with and without their terminator.
  const WCHAR text[] = {'a', 'b', 'c', 0, 'X', 0};
  const WCHAR unterminated[] = {'a', 'b', 'c', 'X', 0};
  struct SetCase {
    const char* name;
    DWORD type;
    const WCHAR* data;
    DWORD bytes;
  };
  const SetCase sets[] = {
      {"sz_counted", REG_SZ, text, 8},
      {"sz_uncounted", REG_SZ, text, 6},
      {"sz_unterminated", REG_SZ, unterminated, 6},
      {"expand_uncounted", REG_EXPAND_SZ, text, 6},
      {"multi_uncounted", REG_MULTI_SZ, text, 8},
      {"sz_odd", REG_SZ, text, 5},
      {"sz_empty", REG_SZ, text, 0},
      {"binary", REG_BINARY, text, 6},
  };
  for (const auto& s : sets) {
    WStr name = W(s.name);
    LSTATUS rc =
        RegSetValueExW(root, name.c_str(), 0, s.type, reinterpret_cast<const BYTE*>(s.data), s.bytes);
    DWORD type = 0, size = 0;
    // Without a buffer the call reports just the type and the stored size, which the two reads
    // below build on.
    LSTATUS q0 = RegQueryValueExW(root, name.c_str(), nullptr, &type, nullptr, &size);
    BYTE big[32];
    std::memset(big, 0xCC, sizeof big);
    DWORD big_size = sizeof big;
    LSTATUS q1 = RegQueryValueExW(root, name.c_str(), nullptr, nullptr, big, &big_size);
    BYTE exact[32];
    std::memset(exact, 0xCC, sizeof exact);
    DWORD exact_size = size;
    LSTATUS q2 = RegQueryValueExW(root, name.c_str(), nullptr, nullptr, exact, &exact_size);
    // One byte less than needed. An empty value has no smaller size, and size - 1 would wrap
    // round, so that read is skipped and reported as 0.
    DWORD small_size = size ? size - 1 : 0;
    // Writes to the second half of the buffer, so that the result of the exact read, printed from
    // the first half, isn't disturbed.
    LSTATUS q3 = size ? RegQueryValueExW(root, name.c_str(), nullptr, nullptr, exact + 16, &small_size) : 0;
    // The exact read is shown with two bytes more than the size, up to 12 in all. If the call
    // added a terminator behind a value stored without one, it would replace the CC filler there.
    Out("reg.value_" + std::string(s.name),
        "set=" + Num(rc) + " type=" + Num(type) + " size=" + Num(size) + " q0=" + Num(q0) + " big=" +
            Num(q1) + "/" + Num(big_size) + ":" + Hex(big, 12) + " exact=" + Num(q2) + "/" + Num(exact_size) +
            ":" + Hex(exact, size + 2 < 12 ? size + 2 : 12) + " small=" + Num(q3) + "/" + Num(small_size));
  }
  // The ANSI form of a text value.
  {
    BYTE a[16];
    std::memset(a, 0xCC, sizeof a);
    DWORD size = sizeof a, type = 0;
    // The value holds 8 bytes of UTF-16, "abc" with its terminator. The ANSI form converts it, so
    // 4 bytes are what it should count.
    LSTATUS rc = RegQueryValueExA(root, "sz_counted", nullptr, &type, a, &size);
    Out("reg.ansi_sz", Num(rc) + " size=" + Num(size) + " " + Hex(a, 6));
    size = 0;
    rc = RegQueryValueExA(root, "sz_counted", nullptr, &type, nullptr, &size);
    Out("reg.ansi_sz_size", Num(rc) + " size=" + Num(size));
  }
  // A number and its size checks.
  DWORD v = 0x11223344, got = 0, size = 2;
  RegSetValueExW(root, TEXT("dword"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
  // Asks for a four-byte number with room for two, and with the name in the other case.
  LSTATUS rc = RegQueryValueExW(root, TEXT("DWORD"), nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size);
  Out("reg.dword_small", Num(rc) + " size=" + Num(size));
  Out("reg.delete_missing_value", Num(RegDeleteValueW(root, TEXT("nothing"))));
  // Enumeration order of subkeys and values.
  for (const WCHAR* k : {TEXT("e\\b"), TEXT("e\\A"), TEXT("e\\c"), TEXT("e\\_x"), TEXT("e\\B2")}) {
    HKEY h = nullptr;
    RegCreateKeyExW(root, k, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    RegCloseKey(h);
  }
  HKEY e = nullptr;
  RegOpenKeyExW(root, TEXT("e"), 0, KEY_ALL_ACCESS, &e);
  for (const WCHAR* name : {TEXT("zeta"), TEXT("Alpha"), TEXT("mid")})
    RegSetValueExW(e, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
  std::string order;
  for (DWORD i = 0;; ++i) {
    WCHAR nb[64];
    // Must be set again on each pass: the call takes it as the size of the buffer and returns the
    // length of the name in it.
    DWORD nn = 64;
    if (RegEnumKeyExW(e, i, nb, &nn, nullptr, nullptr, nullptr, nullptr)) break;
    order += Esc(nb) + " ";
  }
  Out("reg.enum_keys", order);
  order.clear();
  for (DWORD i = 0;; ++i) {
    WCHAR nb[64];
    DWORD nn = 64;
    if (RegEnumValueW(e, i, nb, &nn, nullptr, nullptr, nullptr, nullptr)) break;
    order += Esc(nb) + " ";
  }
  Out("reg.enum_values", order);
  {
    HKEY f = nullptr;
    RegCreateKeyExW(root, TEXT("f\\long"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &f, nullptr);
    RegCloseKey(f);
    RegOpenKeyExW(root, TEXT("f"), 0, KEY_READ, &f);
    WCHAR nb[8];
    // The name "long" has four characters, so 4 leaves no room for the terminator, while the 5
    // used below is just enough.
    DWORD nn = 4;
    LSTATUS r2 = RegEnumKeyExW(f, 0, nb, &nn, nullptr, nullptr, nullptr, nullptr);
    std::string s = Num(r2) + " n=" + Num(nn);
    nn = 5;
    r2 = RegEnumKeyExW(f, 0, nb, &nn, nullptr, nullptr, nullptr, nullptr);
    Out("reg.enum_key_small", s + " " + Num(r2) + " n=" + Num(nn));
    RegCloseKey(f);
  }
  // At this point "e" has five subkeys, the longest names of two characters, and three values of 4
  // bytes, the longest name being "Alpha" with five.
  DWORD subkeys = 0, max_sub = 0, values = 0, max_name = 0, max_data = 0;
  RegQueryInfoKeyW(e, nullptr, nullptr, nullptr, &subkeys, &max_sub, nullptr, &values, &max_name, &max_data,
                   nullptr, nullptr);
  Out("reg.info",
      Num(subkeys) + " " + Num(max_sub) + " " + Num(values) + " " + Num(max_name) + " " + Num(max_data));
  // The key still has its subkeys here, so this shows how the deletion of a key that isn't empty
  // is refused.
  Out("reg.delete_with_subkeys", Num(RegDeleteKeyW(root, TEXT("e"))));
  Out("reg.delete_missing_key", Num(RegDeleteKeyW(root, TEXT("nothing"))));
  RegCloseKey(e);
  Out("reg.close_bad_handle", Num(RegCloseKey(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234)))));
  RegCloseKey(root);
}

// ---------------------------------------------------------------- paths

void ProbePaths() {
  // Relative paths such as "rel\f.txt" and "C:rel" are resolved against the current folder;
  // without this line the output would depend on where the probe was started.
  SetCurrentDirectoryW(kDir);
  const char* paths[] = {"C:\\x\\file.txt\\",
                         "C:\\a.\\b",
                         "C:\\a..\\b",
                         "C:\\x\\...",
                         "C:\\x\\a...",
                         "C:\\x\\a. ",
                         "C:\\x\\ y ",
                         "C:\\x\\..\\..\\..",
                         "C:\\x\\.\\y",
                         "C:/x/y",
                         "C:\\x\\y\\",
                         "C:\\x\\y\\.",
                         "C:\\x\\y\\..",
                         "C:\\x\\...\\z",
                         "C:\\x\\a.b.",
                         "rel\\f.txt",
                         "\\top\\f",
                         "C:rel",
                         "\\\\srv\\share\\a\\..\\..",
                         "C:\\x\\.. \\y",
                         "C:\\x\\a .\\y",
                         "C:\\x\\ .\\y",
                         "c:\\lower",
                         "C:\\x\\\\y"};
  for (const char* p : paths) {
    WStr in = W(p);
    WCHAR out[MAX_PATH];
    // Stays null where the result has no file part. It is printed as an offset into out, since an
    // address would differ between runs: for C:\x\y it is 5.
    LPWSTR part = nullptr;
    DWORD n = GetFullPathNameW(in.c_str(), MAX_PATH, out, &part);
    Out("path." + std::string(p),
        Num(n) + " " + Esc(out) + " part=" + (part ? Num(part - out) : std::string("null")));
  }
  WCHAR small[4];
  // The full path has 9 characters and doesn't fit in 4 units, so the call should return the size
  // it needs, 10 with the terminator. The buffer isn't printed because its content isn't defined
  // then.
  Out("path.small_buffer", Num(GetFullPathNameW(TEXT("C:\\abcdef"), 4, small, nullptr)));
  // A file named with a trailing separator, and folders.
  CreateDirectoryW(TEXT("C:\\kelpprobe\\dir"), nullptr);
  PutBytes(TEXT("C:\\kelpprobe\\dir\\file.txt"), "x");
  const char* names[] = {
      "C:\\kelpprobe\\dir\\file.txt",    "C:\\kelpprobe\\dir\\file.txt\\", "C:\\kelpprobe\\dir\\",
      "C:\\kelpprobe\\dir\\file.txt.",   "C:\\kelpprobe\\dir.\\file.txt",  "C:\\kelpprobe\\dir\\FILE.TXT ",
      "C:\\kelpprobe\\dir\\file.txt\\x", "C:\\kelpprobe\\nodir\\x"};
  for (const char* p : names) {
    WStr in = W(p);
    SetLastError(0xDEAD);
    DWORD a = GetFileAttributesW(in.c_str());
    // Of the attributes just the folder bit is compared; others, such as the archive bit, may
    // differ between file systems.
    std::string r =
        a == INVALID_FILE_ATTRIBUTES ? "invalid" + Err() : "attrs=" + Num(a & FILE_ATTRIBUTE_DIRECTORY);
    // Set again so that an error of the open is not mistaken for the one the attribute call left.
    SetLastError(0xDEAD);
    // Backup semantics are what allows CreateFileW to open a folder; without the flag the folder
    // names in the table would fail whatever their spelling.
    HANDLE h = CreateFileW(in.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    r += h == INVALID_HANDLE_VALUE ? " open=fail" + Err() : " open=ok";
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    Out("file." + std::string(p), r);
  }
}

// ---------------------------------------------------------------- heap

std::string Flags(HGLOBAL h) {
  // GlobalFlags packs the lock count into the low byte and the state, such as discarded, into the
  // bits above. A plain movable block that is locked once therefore gives 1.
  UINT f = GlobalFlags(h);
  return "flags=" + Num(static_cast<long long>(f));
}

// Handles and addresses differ from run to run, so they are compared with the earlier ones and
// printed as "same", "other" or "null". The blocks are independent of each other, and each frees
// what it allocated.
void ProbeHeap() {
  {
    // A movable block of size zero gets a handle that is marked as discarded and has no memory
    // behind it, which is why the lock is expected to give null.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
    SetLastError(0xDEAD);
    void* p = h ? GlobalLock(h) : nullptr;
    std::string r = std::string(h ? "handle" : "null") + " lock=" + (p ? "ptr" : "null" + Err()) +
                    " size=" + Num(h ? GlobalSize(h) : 0) + " " + Flags(h);
    if (p) GlobalUnlock(h);
    // GlobalFree returns null on success, so a result that isn't null means failure.
    Out("heap.moveable_zero", r + " free=" + (GlobalFree(h) ? "fail" : "ok"));
  }
  {
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 0);
    Out("heap.fixed_zero", std::string(h ? "ptr" : "null") + " size=" + Num(h ? GlobalSize(h) : 0) +
                               " free=" + (GlobalFree(h) ? "fail" : "ok"));
  }
  {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    HGLOBAL r = GlobalReAlloc(h, 0, GMEM_MOVEABLE);
    SetLastError(0xDEAD);
    void* p = GlobalLock(h);
    std::string s = std::string(r == h ? "same"
                                : r    ? "other"
                                       : "null") +
                    " lock=" + (p ? "ptr" : "null" + Err()) + " size=" + Num(GlobalSize(h)) + " " + Flags(h);
    if (p) GlobalUnlock(h);
    // Asks for memory again after the block was cut to zero, to show whether the old handle can be
    // brought back to use.
    HGLOBAL again = GlobalReAlloc(h, 32, GMEM_MOVEABLE);
    p = GlobalLock(h);
    s += " realloc=" +
         std::string(again == h ? "same"
                     : again    ? "other"
                                : "null") +
         " lock=" + (p ? "ptr" : "null") + " size=" + Num(GlobalSize(h));
    if (p) GlobalUnlock(h);
    Out("heap.realloc_zero_moveable", s);
    GlobalFree(h);
  }
  {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    // Differs from the case before it just in the missing GMEM_MOVEABLE flag.
    HGLOBAL r = GlobalReAlloc(h, 0, 0);
    Out("heap.realloc_zero_plain", std::string(r == h ? "same"
                                               : r    ? "other"
                                                      : "null") +
                                       " size=" + Num(GlobalSize(h)) + " " + Flags(h));
    GlobalFree(h);
  }
  {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    GlobalLock(h);
    SetLastError(0xDEAD);
    HGLOBAL r = GlobalReAlloc(h, 0, GMEM_MOVEABLE);
    Out("heap.realloc_zero_locked", std::string(r == h ? "same"
                                                : r    ? "other"
                                                       : "null" + Err()) +
                                        " size=" + Num(GlobalSize(h)) + " " + Flags(h));
    GlobalUnlock(h);
    GlobalFree(h);
  }
  {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    SetLastError(0xDEAD);
    // With GMEM_MODIFY the size is ignored and just the attributes change, so the 0 here doesn't
    // ask for an empty block.
    HGLOBAL r = GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_DISCARDABLE);
    Out("heap.modify_discardable", std::string(r == h ? "same"
                                               : r    ? "other"
                                                      : "null" + Err()) +
                                       " size=" + Num(GlobalSize(h)) + " " + Flags(h));
    GlobalFree(h);
  }
  {
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 16);
    // A fixed block's handle is its address, so it can be written without a lock. The letter is a
    // mark that shows whether the content survives the change to a movable block.
    static_cast<char*>(h)[0] = 'k';
    SetLastError(0xDEAD);
    HGLOBAL r = GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_MOVEABLE);
    std::string s = std::string(r == h ? "same" : r ? "other" : "null" + Err());
    // The change may return a new handle; from here on the one in force is used, and the old one
    // just for comparison.
    HGLOBAL live = r ? r : h;
    char* p = static_cast<char*>(GlobalLock(live));
    s += " lock=" +
         std::string(p == h ? "same"
                     : p    ? "other"
                            : "null") +
         " keeps=" + (p && p[0] == 'k' ? "1" : "0") + " size=" + Num(GlobalSize(live)) + " " + Flags(live);
    if (p) GlobalUnlock(live);
    GlobalFree(live);
    Out("heap.modify_fixed_to_moveable", s);
  }
  {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    void* p = GlobalLock(h);
    // A second lock, so the count in the flags should be 2, and two unlocks are needed to release
    // the block.
    GlobalLock(h);
    std::string s = Flags(h);
    Out("heap.lock_count", s + " handle=" + (GlobalHandle(p) == h ? "same" : "other") +
                               " unlock=" + Num(GlobalUnlock(h)) + "," + Num(GlobalUnlock(h)));
    SetLastError(0xDEAD);
    BOOL u = GlobalUnlock(h);
    Out("heap.unlock_unlocked", Num(u) + Err());
    GlobalFree(h);
  }
  {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    HGLOBAL r = GlobalReAlloc(h, 64, GMEM_MOVEABLE | GMEM_ZEROINIT);
    auto* p = static_cast<unsigned char*>(GlobalLock(r));
    int zeros = 0;
    // Counts the old 8 bytes and the 56 added ones together: 64 means that both parts were
    // cleared. A null pointer counts as none.
    for (int i = 0; i < 64; ++i) zeros += p && p[i] == 0;
    Out("heap.grow_zeroinit",
        std::string(r == h ? "same" : "other") + " zeros=" + Num(zeros) + " size=" + Num(GlobalSize(r)));
    GlobalUnlock(r);
    GlobalFree(r);
  }
  {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    GlobalLock(h);
    SetLastError(0xDEAD);
    // The block is locked and the call doesn't allow it to move, so it can grow where it is or not
    // at all.
    HGLOBAL r = GlobalReAlloc(h, 4096, 0);
    Out("heap.grow_locked_fixed_in_place", std::string(r == h ? "same" : r ? "other" : "null" + Err()));
    GlobalUnlock(h);
    GlobalFree(r ? r : h);
  }
  {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    HGLOBAL d = GlobalDiscard(h);
    Out("heap.discard", std::string(d == h ? "same"
                                    : d    ? "other"
                                           : "null") +
                            " size=" + Num(GlobalSize(h)) + " " + Flags(h));
    GlobalFree(h);
  }
}

// ---------------------------------------------------------------- resources

// ---------------------------------------------------------------- spooler

#if defined(_WIN32)
// A function a Windows library only names (Wine's stubs) raises an exception
// when called; the probe's spooler calls run on a thread of their own, which
// such an exception ends with its code.
DWORD g_spoolThread = 0;
// A vectored handler sees the exceptions of the whole process, so those of other threads are
// passed on. For the spooler thread ExitThread doesn't return: the thread ends here with the
// exception code as its exit code, which SpoolCall reads.
LONG CALLBACK EndSpoolThread(EXCEPTION_POINTERS* e) {
  if (GetCurrentThreadId() != g_spoolThread) return EXCEPTION_CONTINUE_SEARCH;
  ExitThread(e->ExceptionRecord->ExceptionCode);
}
#endif

DWORD WINAPI DeleteDataOfNoPrinter(LPVOID) {
  WCHAR value[] = TEXT("TTFontTable1");
  return DeletePrinterDataW(nullptr, value);
}

// The result of a spooler call; an exception shows with its code.
using SpoolCallFn = DWORD(WINAPI*)(LPVOID);
// On Windows the call runs on its own thread and its result comes back as the exit code, the same
// way an exception code does. The host has no such stubs to guard against and calls directly.
std::string SpoolCall(SpoolCallFn call) {
#if defined(_WIN32)
  PVOID handler = AddVectoredExceptionHandler(1, EndSpoolThread);
  // Created suspended so that g_spoolThread is stored before the thread can raise anything; the
  // handler compares against it.
  HANDLE thread = CreateThread(nullptr, 0, call, nullptr, CREATE_SUSPENDED, &g_spoolThread);
  DWORD code = 0;
  if (thread) {
    ResumeThread(thread);
    WaitForSingleObject(thread, INFINITE);
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
  }
  RemoveVectoredExceptionHandler(handler);
  if (!thread) return "no thread" + Err();
  // Codes of failing exceptions have the top bit set, as C0000005 for an access violation. The
  // status a spooler call returns is a small number, so the two don't collide.
  if (code >= 0x80000000u) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "exception %08lX", static_cast<unsigned long>(code));
    return buf;
  }
  return Num(code);
#else
  return Num(call(nullptr));
#endif
}

// The machine's locale: the driver's default paper and unit follow it, so
// both sides run under the same one (en-US: the host's stated sandbox locale,
// Wine's from the run's C locale).
void ProbeLocale() {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04lX", static_cast<unsigned long>(GetUserDefaultLCID()));
  Out("locale.user_default", buf);
  WCHAR country[8] = {};
  // The count includes the terminator: the one-digit country code of the United States, "1", gives
  // 2.
  const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, country, 8);
  Out("locale.country", Num(n) + " " + Esc(country));
}

void ProbeSpooler() {
  // The font-substitution entries are deleted one by one; a handle that names
  // no printer is refused.
  Out("spool.delete_printer_data_no_handle", SpoolCall(DeleteDataOfNoPrinter));
}

// The font families of the screen, enumerated without a family name as the
// font lists of the sheets enumerate them: Windows gives one font of each
// family. A fresh sandbox lists the families a fresh system lists (Wine's
// prefix lists its own).
int CALLBACK GatherFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data) {
  // data is the vector that ProbeFonts hands to the enumeration. Fonts that aren't TrueType are
  // passed over, and the 1 returned keeps the enumeration going.
  if (type & TRUETYPE_FONTTYPE) reinterpret_cast<std::vector<WStr>*>(data)->push_back(font->lfFaceName);
  return 1;
}

void ProbeFonts() {
  HKEY key = nullptr;
  DWORD values = 0;
  // This key lies outside the probe's own area, so it is filled only when it holds no values at
  // all; a system with fonts keeps its entries.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"), 0,
                      nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) == ERROR_SUCCESS &&
        values == 0)
      for (const char* font : {"Arial (TrueType)", "Courier New (TrueType)", "Times New Roman (TrueType)"}) {
        const WStr name = W(font), file = W("font.ttf");
        // The size of a text value is in bytes and includes the terminator: "font.ttf" is 9 units,
        // 18 bytes.
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                       static_cast<DWORD>((file.size() + 1) * sizeof(WCHAR)));
      }
    RegCloseKey(key);
  }
  std::vector<WStr> families;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesW(dc, nullptr, GatherFamily, reinterpret_cast<LPARAM>(&families));
  ReleaseDC(nullptr, dc);
  bool repeated = false;
  // Compares each family with those after it, without regard to case, and stops at the first
  // repeat.
  for (size_t i = 0; i < families.size() && !repeated; ++i)
    for (size_t j = i + 1; j < families.size() && !repeated; ++j)
      repeated = lstrcmpiW(families[i].c_str(), families[j].c_str()) == 0;
  // The installed families differ between the two sides, so just their presence is compared, not
  // their names or number.
  Out("gdi.font_families_listed", families.empty() ? "none" : "some");
  Out("gdi.font_families_once_each", repeated ? "no" : "yes");
}

// Writes the given library into the probe's folder and loads it from there, then looks up its
// strings and bitmaps by language. If it doesn't load, the other lines are left out.
void ProbeResources(const std::string& bytes) {
  const WCHAR* path = TEXT("C:\\kelpprobe\\Quodat64.dll");
  PutBytes(path, bytes);
  HMODULE m = LoadLibraryW(path);
  Out("res.load", m ? "ok" : "failed" + Err());
  if (!m) return;
  Out("res.ui_language", Num(GetUserDefaultUILanguage()));
  // String resources are stored in blocks of 16, numbered from 1: id 1000 is in block 1000 / 16 +
  // 1 = 63, which holds 992 to 1007.
  const WCHAR* block = MAKEINTRESOURCEW(1000 / 16 + 1);
  for (WORD lang : {0x0000, 0x0400, 0x0800, 0x0409, 0x0809, 0x0009, 0x0411, 0x0407, 0x0419, 0x0C00, 0x7F}) {
    SetLastError(0xDEAD);
    HRSRC r = FindResourceExW(m, MAKEINTRESOURCEW(6), block, lang);
    std::string s = r ? "found size=" + Num(SizeofResource(m, r)) : "none" + Err();
    if (r) {
      auto* p = static_cast<const WCHAR*>(LockResource(LoadResource(m, r)));
      // The first string of the block: id 992; the entry for 1000 is the ninth.
      const WCHAR* q = p;
      // An entry is a length followed by that many units, without a terminator, so each step goes
      // over the length and the text. An absent string has length 0 and takes one step; eight
      // steps go past 992 to 999.
      for (int i = 0; i < 8 && q; ++i) q += 1 + *q;
      if (q) s += " text=" + Esc(q + 1, *q < 40 ? *q : 40);
    }
    char name[32];
    std::snprintf(name, sizeof name, "res.string_block_%04X", lang);
    Out(name, s);
  }
  for (WORD lang : {0x0000, 0x0400, 0x0409, 0x0411}) {
    SetLastError(0xDEAD);
    HRSRC r = FindResourceExW(m, MAKEINTRESOURCEW(2), TEXT("BM_ADF"), lang);
    char name[32];
    std::snprintf(name, sizeof name, "res.bitmap_%04X", lang);
    Out(name, r ? "found size=" + Num(SizeofResource(m, r)) : "none" + Err());
  }
  SetLastError(0xDEAD);
  // FindResourceW takes the name before the type, the reverse of FindResourceExW above.
  HRSRC r = FindResourceW(m, block, MAKEINTRESOURCEW(6));
  Out("res.find_plain", r ? "found" : "none" + Err());
  SetLastError(0xDEAD);
  r = FindResourceExW(m, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(4000), 0x0409);
  Out("res.missing_name", r ? "found" : "none" + Err());
  SetLastError(0xDEAD);
  r = FindResourceExW(m, MAKEINTRESOURCEW(99), MAKEINTRESOURCEW(1), 0x0409);
  Out("res.missing_type", r ? "found" : "none" + Err());
  WCHAR text[64];
  int n = LoadStringW(m, 1000, text, 64);
  Out("res.load_string", Num(n) + " " + Esc(text));
  // Four units hold three characters and the terminator.
  n = LoadStringW(m, 1000, text, 4);
  Out("res.load_string_cut", Num(n) + " " + Esc(text));
  const WCHAR* direct = nullptr;
  // With a size of 0 the call stores a pointer to the resource text in place of a copy. That text
  // isn't terminated, so just its length is printed.
  n = LoadStringW(m, 1000, reinterpret_cast<LPWSTR>(&direct), 0);
  Out("res.load_string_pointer", Num(n));
  SetLastError(0xDEAD);
  n = LoadStringW(m, 59999, text, 64);
  Out("res.load_string_missing", Num(n) + Err());
  FreeLibrary(m);
}

}  // namespace

int main(int argc, char** argv) {
#if !defined(_WIN32)
  // mkdtemp replaces the six X's in this string itself, so afterwards root holds the real name,
  // which both the sandbox and the clean-up at the end use.
  std::string root =
      std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/kelp-probe-XXXXXX";
  kelp::sandbox::SetUserLocale(0x0409);  // en-US, as the tests' machines
  if (!mkdtemp(root.data()) || !kelp::sandbox::SetRoot(root)) {
    std::fprintf(stderr, "win32_probe: no sandbox\n");
    return 2;
  }
#endif
  std::string library;
  if (argc > 1) {
    // The path is one of the machine the probe runs on, so the file is read with the standard
    // library before its bytes go into the probe's folder. A file that cannot be read gives empty
    // bytes, and the load result then shows it.
    std::ifstream in(argv[1], std::ios::binary);
    library.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Has to come before the probes: PutBytes doesn't create folders, and ProbePaths makes this one
  // the current folder.
  CreateDirectoryW(kDir, nullptr);
  ProbeToBytes();
  ProbeToWide();
  ProbeCompare();
  ProbeCase();
  ProbeFormat();
  ProbeProfile();
  ProbeRegistry();
  ProbePaths();
  ProbeHeap();
  ProbeLocale();
  ProbeSpooler();
  ProbeFonts();
  if (argc > 1) ProbeResources(library);
#if !defined(_WIN32)
  std::string cmd = "rm -rf '" + root + "'";
  if (std::system(cmd.c_str()) != 0) return 1;
#endif
  return 0;
}
