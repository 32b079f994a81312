// Code pages: the ANSI code page a test sets, with tables for single- and
// double-byte pages built once from the system's iconv, and UTF-8.
#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/src/internal.h"

namespace kelpwin {
namespace {

// One code page in both directions. Build fills it once and Table then hands it out as const, so
// threads can read it without a lock. A byte flagged in `lead` starts a two-byte character looked
// up in `pair`, and other bytes go through `single`. `pair` stays empty for single-byte pages, so
// index it only after checking `lead`.
struct CodePageTable {
  UINT id = 0;
  bool dbcs = false;
  bool lead[256] = {};
  char16_t single[256] = {};
  // Needed beside `single` because byte 0 decodes to U+0000, which would otherwise look the same
  // as an unmapped byte.
  bool single_mapped[256] = {};
  std::vector<char16_t> pair;  // lead << 8 | trail -> character; 0 unmapped
  // Values up to 0xFF are written as one byte, larger ones as lead then trail. Because 0 means
  // unmapped, U+0000 has to be handled before the lookup, as EncodeTable does.
  std::vector<uint16_t> back;  // character -> byte or lead << 8 | trail; 0 unmapped
  char16_t default_wide = u'?';
  bool weak[256] = {};  // single bytes that decode but count as invalid characters
};

// Big5's user-defined rows decode to the private-use area in Windows' order.
void AddBig5UserDefined(CodePageTable& t) {
  struct Rows {
    int first_lead, last_lead, first_trail;
    char16_t start;
  };
  // Each full lead row holds 157 characters (trails 0x40-0x7E and 0xA1-0xFE), and the starts
  // follow from that: five rows from 0xFA use 785 = 0x311 characters, so the next range begins at
  // 0xE000 + 0x311 = 0xE311.
  const Rows rows[] = {{0xFA, 0xFE, 0x40, 0xE000},
                       {0x8E, 0xA0, 0x40, 0xE311},
                       {0x81, 0x8D, 0x40, 0xEEB8},
                       {0xC6, 0xC8, 0xA1, 0xF6B1}};
  for (const auto& r : rows) {
    char16_t w = r.start;
    for (int l = r.first_lead; l <= r.last_lead; ++l)
      for (int tr = l == r.first_lead ? r.first_trail : 0x40; tr <= 0xFE; ++tr) {
        if (tr > 0x7E && tr < 0xA1) continue;
        uint16_t code = static_cast<uint16_t>(l << 8 | tr);
        // A pair that iconv already mapped keeps its character, but `w` still advances. Otherwise
        // one filled slot would shift the private-use value of every slot after it in the range.
        if (!t.pair[code]) t.pair[code] = w;
        ++w;
      }
  }
}

// Process-wide and atomic, since conversions on one thread may read it while another thread sets
// it.
std::atomic<UINT> g_acp{1252};

}  // namespace

char16_t LatinBase(char16_t w) {
  // The letter without its accent for U+00C0-U+024F ('_': none).
  static const char kLatin[] =
      "AAAAAAACEEEEIIII"
      "DNOOOOO_OUUUUY__"
      "aaaaaaaceeeeiiii"
      "dnooooo_ouuuuy_y"
      "AaAaAaCcCcCcCcDd"
      "DdEeEeEeEeEeGgGg"
      "GgGgHhHhIiIiIiIi"
      "Ii__JjKk_LlLlLlL"
      "lLlNnNnNn___OoOo"
      "Oo__RrRrRrSsSsSs"
      "SsTtTtTtUuUuUuUu"
      "UuUuWwYyYZzZzZz_"
      "b_______________"
      "_______I__l_____"
      "Oo_____________U"
      "u____Zz_________"
      "_____________AaI"
      "iOoUuUuUuUuUu_Aa"
      "Aa__GgGgKkOoOo__"
      "j___Gg__NnAa____"
      "AaAaEeEeIiIiOoOo"
      "RrRrUuUuSsTt__Hh"
      "______AaEeOoOoOo"
      "OoYy______ACc___"
      "______Ee________";
  if (w < 0xC0 || w > 0x24F) return 0;
  // The table has 25 rows of 16 letters, one per code point. For example U+00E9 is at index 0x29,
  // the tenth letter of the third row, which is 'e'.
  char c = kLatin[w - 0xC0];
  return c == '_' ? 0 : static_cast<char16_t>(c);
}

namespace {

// Decodes one character and succeeds only if it is exactly one UTF-16 unit. On failure `err` tells
// Build why: EINVAL means the input stops inside a character, which is how lead bytes are
// recognised, and EILSEQ covers invalid input as well as results of any other length.
bool Convert(iconv_t cd, const unsigned char* in, size_t n, char16_t& out, int& err) {
  char buf[8];
  char* ip = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
  char* op = buf;
  size_t il = n, ol = sizeof buf;
  // Puts the descriptor back in its initial state, so a failed or partial conversion cannot affect
  // the next probe.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  if (r == static_cast<size_t>(-1)) {
    err = errno;
    return false;
  }
  if (sizeof buf - ol != 2) {
    err = EILSEQ;
    return false;
  }
  out = static_cast<char16_t>(static_cast<unsigned char>(buf[0]) | (static_cast<unsigned char>(buf[1]) << 8));
  return true;
}

// Makes a table by probing iconv with every single byte and then, for double-byte pages, every
// lead and trail combination. Null if iconv has no page named "CP" plus the number. The order
// matters: `back` is filled from single bytes first and from pairs last, and an entry once taken
// is not replaced by a pair.
std::unique_ptr<CodePageTable> Build(UINT cp) {
  std::string name = "CP" + std::to_string(cp);
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  auto t = std::make_unique<CodePageTable>();
  t->id = cp;
  t->back.assign(0x10000, 0);
  for (int b = 0; b < 256; ++b) {
    unsigned char in = static_cast<unsigned char>(b);
    char16_t w = 0;
    int err = 0;
    if (Convert(cd, &in, 1, w, err)) {
      t->single[b] = w;
      t->single_mapped[b] = true;
    } else if (err == EINVAL) {
      // An incomplete sequence after one byte means that a second byte must follow.
      t->lead[b] = true;
      t->dbcs = true;
    } else if (b >= 0x80 && b <= 0x9F && (cp >= 1250 && cp <= 1258)) {
      // The Windows pages pass their few undefined bytes through unchanged.
      t->single[b] = static_cast<char16_t>(b);
      t->single_mapped[b] = true;
    }
  }
  if (cp == 932) {
    // Windows' 932 gives the single bytes outside Shift-JIS characters of
    // their own: 0x80 is U+0080, 0xA0 and 0xFD-0xFF are private-use.
    const std::pair<int, char16_t> extra[] = {
        {0x80, 0x80}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};
    for (auto [b, w] : extra) {
      t->single[b] = w;
      t->single_mapped[b] = true;
      // These bytes decode normally but make a strict conversion (MB_ERR_INVALID_CHARS) fail; 0x80
      // is accepted even there.
      t->weak[b] = b != 0x80;
    }
  }
  if (cp == 950)
    for (int b = 0x81; b <= 0xFE; ++b) t->lead[b] = true;  // the user-defined rows are double-byte too
  // Runs downwards so that the lowest byte is written last and wins when several bytes decode to
  // the same character.
  for (int b = 255; b >= 0; --b)
    if (t->single_mapped[b] && (b == 0 || t->single[b])) t->back[t->single[b]] = static_cast<uint16_t>(b);
  if (t->dbcs) {
    t->pair.assign(0x10000, 0);
    t->default_wide = cp == 932 ? u'\x30FB' : u'?';
    for (int l = 0; l < 256; ++l) {
      if (!t->lead[l]) continue;
      // Trail bytes below 0x40 are not probed, so pairs with them stay 0 and decode as invalid.
      for (int tr = 0x40; tr < 256; ++tr) {
        unsigned char in[2] = {static_cast<unsigned char>(l), static_cast<unsigned char>(tr)};
        char16_t w = 0;
        int err = 0;
        // A two-byte input that iconv reads as two separate characters gives four bytes of output,
        // so Convert rejects it and the pair stays unmapped.
        if (!Convert(cd, in, 2, w, err) || !w) continue;
        t->pair[static_cast<uint16_t>(l << 8 | tr)] = w;
      }
    }
    // Runs after the iconv probe, so that iconv's mappings take precedence, and before `back` is
    // filled, so that the private-use characters can be encoded too: U+E000 becomes 0xFA40.
    if (cp == 950) AddBig5UserDefined(*t);
    // A character with two codes converts to the one Windows picks: in 932
    // the IBM rows (0xFA-0xFC) before their NEC-selected copies (0xED-0xEE),
    // in 950 the standard rows before the symbol rows' copies (0xA1-0xA3).
    std::vector<int> leads;
    for (int l = 0; l < 256; ++l)
      if (t->lead[l]) leads.push_back(l);
    auto late = [cp](int l) {
      return cp == 932 ? (l == 0xED || l == 0xEE) : cp == 950 && l >= 0xA1 && l <= 0xA3;
    };
    // The first code stored for a character wins below, so moving the duplicate rows to the end is
    // enough to make them lose. The partition is stable, which keeps both groups in ascending
    // order.
    std::stable_partition(leads.begin(), leads.end(), [&](int l) { return !late(l); });
    for (int l : leads)
      for (int tr = 0x40; tr < 256; ++tr) {
        uint16_t code = static_cast<uint16_t>(l << 8 | tr);
        char16_t w = t->pair[code];
        // Characters below 0x80 never get a double-byte code, so ASCII is not written as two bytes
        // even if a pair decodes to it.
        if (w && !t->back[w] && !(w < 0x80)) t->back[w] = code;
      }
  }
  iconv_close(cd);
  return t;
}

// Returns the shared table for a real code page number, or null if it cannot be built. Failures
// are cached as null entries too, so iconv is asked once per page. The lock is held during Build,
// so two threads cannot build the same page. Entries are never removed and the map owns them by
// pointer, so the result stays valid after the lock is released.
const CodePageTable* Table(UINT cp) {
  static std::mutex m;
  static std::map<UINT, std::unique_ptr<CodePageTable>> tables;
  std::lock_guard<std::mutex> lock(m);
  auto it = tables.find(cp);
  if (it != tables.end()) return it->second.get();
  auto t = Build(cp);
  const CodePageTable* p = t.get();
  tables[cp] = std::move(t);
  return p;
}

// The OEM page is derived from the ANSI page and not stored, so the two cannot get out of step.
// The East Asian pages serve as both.
UINT OemFor(UINT acp) {
  switch (acp) {
    case 932:
    case 936:
    case 949:
    case 950:
      return acp;
    case 1250:
      return 852;
    case 1251:
      return 866;
    default:
      return 437;
  }
}

// Turns the symbolic ids into a real page number. Call it before Table, which uses the number as
// it stands to form the iconv name and the cache key.
UINT ResolveCodePage(UINT cp) {
  if (cp == CP_ACP || cp == CP_THREAD_ACP) return g_acp.load();
  if (cp == CP_OEMCP) return OemFor(g_acp.load());
  return cp;
}

}  // namespace

// Appends the decoded text to `out`. `invalid` is only ever set, never cleared, so the caller must
// start it as false. Malformed input does not stop decoding: each bad sequence becomes one U+FFFD,
// and the caller decides whether that is an error.
void DecodeUtf8(const unsigned char* s, size_t n, std::u16string& out, bool& invalid) {
  size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    uint32_t c;
    int extra;
    if (b < 0x80)
      c = b, extra = 0;
    else if ((b & 0xE0) == 0xC0 && b >= 0xC2)
      c = b & 0x1F, extra = 1;
    else if ((b & 0xF0) == 0xE0)
      c = b & 0x0F, extra = 2;
    else if ((b & 0xF8) == 0xF0 && b <= 0xF4)
      c = b & 0x07, extra = 3;
    else {
      invalid = true;
      out += u'\xFFFD';
      ++i;
      continue;
    }
    int k = 1;
    // `k` ends as the number of bytes that belong together. E2 82 AC gives 0x20AC with k = 3,
    // while E2 82 41 stops at k = 2, yields one U+FFFD and leaves 0x41 to be decoded as 'A'.
    for (; k <= extra && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k) c = (c << 6) | (s[i + k] & 0x3F);
    // Rejects truncated sequences, overlong forms, encoded surrogates and values above U+10FFFF.
    if (k <= extra || (extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
        (extra == 3 && (c < 0x10000 || c > 0x10FFFF))) {
      invalid = true;
      out += u'\xFFFD';
      i += k;
      continue;
    }
    i += extra + 1;
    if (c >= 0x10000) {
      // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give
      // 0xD83D and lower bits 0x200 give 0xDE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
}

namespace {

void DecodeTable(const CodePageTable& t, const unsigned char* s, size_t n, std::u16string& out,
                 bool& invalid) {
  // Each step consumes at least one byte and adds one unit, so `n` more units are always enough.
  out.reserve(out.size() + n);
  for (size_t i = 0; i < n; ++i) {
    unsigned char b = s[i];
    if (t.lead[b]) {
      if (i + 1 < n) {
        char16_t w = t.pair[b << 8 | s[i + 1]];
        // An unmapped pair consumes both bytes and yields one default character.
        if (w) {
          out += w;
        } else {
          invalid = true;
          out += t.default_wide;
        }
        ++i;
      } else {
        invalid = true;
        out += t.default_wide;
      }
    } else if (t.single_mapped[b]) {
      out += t.single[b];
      // The character is still written; only strict callers treat the flag as an error.
      if (t.weak[b]) invalid = true;
    } else {
      invalid = true;
      out += t.default_wide;
    }
  }
}

// Windows' best fit: a character the code page lacks is written as a close
// one it has (a Latin letter without its accent, a plain space or hyphen ...).
// Single-byte pages take the Latin letters of every block; the double-byte
// pages those of Latin-1 only.
char16_t BestFit(const CodePageTable& t, char16_t w) {
  char16_t fit = 0;
  if (w >= 0xC0 && w <= 0x24F && (!t.dbcs || w <= 0xFF)) {
    fit = LatinBase(w);
  } else if (w >= 0xFF01 && w <= 0xFF5E && !t.dbcs) {
    // The full-width forms run parallel to ASCII: U+FF21 - 0xFEE0 = 0x41, 'A'.
    fit = static_cast<char16_t>(w - 0xFEE0);  // full-width forms
  } else if (w >= 0x2000 && w <= 0x200A) {
    fit = u' ';
  } else if (w == 0x2010 || w == 0x2011 || w == 0x2212) {
    fit = u'-';
  } else if (w == 0x2024) {
    fit = 0xB7;
  } else if (w == 0x0300) {
    fit = u'`';
  } else if (w == 0xA5 && t.id == 932) {
    fit = u'\\';
  }
  // A substitute counts only if this page can encode it, so EncodeTable can use the result as an
  // index into `back` without another check.
  return fit && t.back[fit] ? fit : 0;
}

// Encodes whole characters only: a double-byte character is never split.
void EncodeTable(const CodePageTable& t, const char16_t* s, size_t n, std::string& out, const char* def,
                 bool best_fit, bool& used_default) {
  out.reserve(out.size() + n);
  for (size_t i = 0; i < n; ++i) {
    char16_t w = s[i];
    uint16_t code = w ? t.back[w] : 0;
    if (w && !code && best_fit)
      if (char16_t fit = BestFit(t, w)) code = t.back[fit];
    // U+0000 has no entry in `back`, so it is written here; otherwise terminators and embedded
    // nulls would turn into the default character.
    if (!w) {
      out += '\0';
    } else if (!code) {
      used_default = true;
      out += def;
    } else if (code > 0xFF) {
      out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
    } else {
      out += static_cast<char>(code);
    }
  }
}

// How many bytes of encoded text make whole characters within `limit`.
size_t WholeCharacters(const std::string& text, size_t limit, UINT cp) {
  const CodePageTable* t = cp == CP_UTF8 ? nullptr : Table(cp);
  size_t at = 0;
  while (at < text.size()) {
    auto b = static_cast<unsigned char>(text[at]);
    size_t step = 1;
    if (cp == CP_UTF8)
      step = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    else if (t && t->lead[b])
      step = 2;
    if (at + step > limit) break;
    at += step;
  }
  return at;
}

}  // namespace

// Converts with the current ANSI page. Bytes that cannot be decoded become the page's default
// character without any report, and the result is empty if the page has no table.
std::u16string AnsiToWide(std::string_view s) {
  std::u16string out;
  bool invalid = false;
  if (const CodePageTable* t = Table(g_acp.load()))
    DecodeTable(*t, reinterpret_cast<const unsigned char*>(s.data()), s.size(), out, invalid);
  return out;
}

// The reverse of AnsiToWide, with best fit on and '?' for whatever remains. The caller is not told
// about losses.
std::string WideToAnsi(std::u16string_view s) {
  std::string out;
  bool used = false;
  if (const CodePageTable* t = Table(g_acp.load())) EncodeTable(*t, s.data(), s.size(), out, "?", true, used);
  return out;
}

bool SetAnsiCodePageInternal(UINT cp) {
  // UTF-8 is refused because the ANSI helpers work from a table. Looking the page up here also
  // builds it, so a page is made current only once its table exists.
  if (cp == CP_UTF8 || !Table(cp)) return false;
  g_acp = cp;
  return true;
}

}  // namespace kelpwin

using namespace kelpwin;

int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH src, int cb, LPWSTR dst, int cch) {
  if (!src || cb == 0 || cb < -1 || cch < 0 || (cch && !dst) ||
      (dst && static_cast<const void*>(src) == static_cast<const void*>(dst))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT cp = ResolveCodePage(code_page);
  if (cp == CP_UTF8 && (flags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // With -1 the terminator is converted as part of the text and counted in the result; with an
  // explicit length it is not added.
  size_t n = cb == -1 ? std::strlen(src) + 1 : static_cast<size_t>(cb);
  std::u16string out;
  bool invalid = false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(src);
  if (cp == CP_UTF8) {
    DecodeUtf8(bytes, n, out, invalid);
  } else {
    const CodePageTable* t = Table(cp);
    if (!t) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    DecodeTable(*t, bytes, n, out, invalid);
  }
  // The whole input is decoded before this test, so a strict failure leaves `dst` untouched and is
  // also reported when only the size was asked for.
  if (invalid && (flags & MB_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // Must come before the size comparison, which would treat a size query as a buffer that is too
  // small.
  if (cch == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(cch)) {
    // What fits is written, as on Windows; a surrogate pair is not split.
    size_t fit = static_cast<size_t>(cch);
    // For 'a' followed by a surrogate pair and room for 2 units, the last unit that fits is a high
    // surrogate, so only 'a' is copied.
    if (fit && out[fit - 1] >= 0xD800 && out[fit - 1] <= 0xDBFF) --fit;
    std::memcpy(dst, out.data(), fit * sizeof(WCHAR));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, out.data(), out.size() * sizeof(WCHAR));
  return static_cast<int>(out.size());
}

int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH src, int cch, LPSTR dst, int cb,
                               LPCCH def_char, LPBOOL used_default) {
  if (!src || cch == 0 || cch < -1 || cb < 0 || (cb && !dst) ||
      (dst && static_cast<const void*>(src) == static_cast<const void*>(dst))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT cp = ResolveCodePage(code_page);
  size_t n = cch == -1 ? static_cast<size_t>(lstrlenW(src)) + 1 : static_cast<size_t>(cch);
  std::string out;
  bool used = false;
  if (cp == CP_UTF8) {
    // With UTF-8 there is no default character to choose or report, so passing either argument is
    // an error and not ignored.
    if (def_char || used_default) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    if (flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    std::u16string_view v(src, n);
    for (size_t i = 0; i < v.size(); ++i) {
      bool high = v[i] >= 0xD800 && v[i] <= 0xDBFF;
      bool low = v[i] >= 0xDC00 && v[i] <= 0xDFFF;
      // Looks for a high surrogate without a low one after it, or a low one without a high one
      // before it. This matters only under WC_ERR_INVALID_CHARS.
      if ((high && !(i + 1 < v.size() && v[i + 1] >= 0xDC00 && v[i + 1] <= 0xDFFF)) ||
          (low && !(i > 0 && v[i - 1] >= 0xD800 && v[i - 1] <= 0xDBFF))) {
        if (flags & WC_ERR_INVALID_CHARS) {
          SetLastError(ERROR_NO_UNICODE_TRANSLATION);
          return 0;
        }
      }
    }
    out = ToUtf8(v);
  } else {
    const CodePageTable* t = Table(cp);
    if (!t) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // EncodeTable appends the default as a C string, hence the terminator. A null or empty
    // `def_char` means '?'.
    char def[2] = {def_char && *def_char ? *def_char : '?', 0};
    EncodeTable(*t, src, n, out, def, !(flags & WC_NO_BEST_FIT_CHARS), used);
    // Set before the size checks, so a size query or a call with too small a buffer still reports
    // whether the default was used.
    if (used_default) *used_default = used ? TRUE : FALSE;
  }
  if (cb == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(cb)) {
    // Windows writes the whole characters that fit, then fails.
    std::memcpy(dst, out.data(), WholeCharacters(out, static_cast<size_t>(cb), cp));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, out.data(), out.size());
  return static_cast<int>(out.size());
}

UINT WINAPI GetACP(void) { return g_acp.load(); }

UINT WINAPI GetOEMCP(void) { return OemFor(g_acp.load()); }

BOOL WINAPI IsDBCSLeadByteEx(UINT code_page, BYTE c) {
  const CodePageTable* t = Table(ResolveCodePage(code_page));
  return t && t->lead[c] ? TRUE : FALSE;
}

BOOL WINAPI IsDBCSLeadByte(BYTE c) { return IsDBCSLeadByteEx(CP_ACP, c); }

BOOL WINAPI IsValidCodePage(UINT code_page) {
  // Ids up to CP_THREAD_ACP are symbolic selectors and not pages, so they are not valid here
  // although the conversion functions resolve some of them. For other numbers the answer depends
  // on what iconv offers.
  return code_page == CP_UTF8 || (code_page > CP_THREAD_ACP && Table(code_page)) ? TRUE : FALSE;
}

namespace {
struct CharsetRow {
  UINT charset, acp;
  // Bit of the font signature's first code page word, `fsCsb[0]`, that stands for this charset.
  int csb_bit;
};
const CharsetRow kCharsets[] = {
    {ANSI_CHARSET, 1252, 0},   {EASTEUROPE_CHARSET, 1250, 1},  {RUSSIAN_CHARSET, 1251, 2},
    {GREEK_CHARSET, 1253, 3},  {TURKISH_CHARSET, 1254, 4},     {HEBREW_CHARSET, 1255, 5},
    {ARABIC_CHARSET, 1256, 6}, {BALTIC_CHARSET, 1257, 7},      {VIETNAMESE_CHARSET, 1258, 8},
    {THAI_CHARSET, 874, 16},   {SHIFTJIS_CHARSET, 932, 17},    {GB2312_CHARSET, 936, 18},
    {HANGUL_CHARSET, 949, 19}, {CHINESEBIG5_CHARSET, 950, 20}, {JOHAB_CHARSET, 1361, 21},
    {SYMBOL_CHARSET, 42, 31},
};
}  // namespace

// TCI_SRCCODEPAGE and TCI_SRCCHARSET pass the value itself in the pointer.
BOOL WINAPI TranslateCharsetInfo(DWORD* src, LPCHARSETINFO cs, DWORD flags) {
  if (!cs) return FALSE;
  ULONG_PTR value = reinterpret_cast<ULONG_PTR>(src);
  for (const auto& row : kCharsets) {
    bool hit = false;
    switch (flags) {
      case TCI_SRCCODEPAGE:
        hit = value == row.acp;
        break;
      case TCI_SRCCHARSET:
        hit = value == row.charset;
        break;
      case TCI_SRCFONTSIG:
        // Here `src` is a real pointer to the code page bits. If several are set, the first
        // matching row wins: 0x5 has bits 0 and 2 and gives ANSI_CHARSET, not RUSSIAN_CHARSET.
        hit = src && (src[0] & (1u << row.csb_bit));
        break;
      default:
        return FALSE;
    }
    if (hit) {
      std::memset(cs, 0, sizeof *cs);
      cs->ciCharset = row.charset;
      cs->ciACP = row.acp;
      // Only the matched row's bit is reported, even if the caller's signature had more. The shift
      // is unsigned because the symbol row uses bit 31.
      cs->fs.fsCsb[0] = 1u << row.csb_bit;
      return TRUE;
    }
  }
  return FALSE;
}
