// wsprintf-style formatting: the types c C d i u x X s S p and %%, the flags
// - # 0, a width, a precision and the size prefixes h, l, I32, I64 and I (the
// pointer's size). LONG and DWORD are 32-bit, so "%ld" and "%lu" read 32-bit
// arguments as on Windows; "h" changes only characters and strings. A
// character or string of the other width goes through the ANSI code page.
#include <cstring>
#include <string>

#include "platform/src/internal.h"

namespace {

// Counted in characters, terminator included, so a result holds at most 1023. No caller passes a
// buffer size, so out_buf must have room for the whole result.
constexpr size_t kMaxOut = 1024;

// The width is a minimum: a body longer than it gives a negative pad and is appended whole.
// Left-justified text is filled with blanks whatever the fill character is.
template <class Ch>
void Pad(std::basic_string<Ch>& out, const std::basic_string<Ch>& body, int width, bool left, Ch fill) {
  int pad = width - static_cast<int>(body.size());
  if (!left && pad > 0) out.append(static_cast<size_t>(pad), fill);
  out += body;
  if (left && pad > 0) out.append(static_cast<size_t>(pad), static_cast<Ch>(' '));
}

// Copies byte by byte without a code page, which is right for the ASCII signs, digits and prefixes
// that numbers are made of.
template <class Ch>
std::basic_string<Ch> Widen(const std::string& s) {
  return std::basic_string<Ch>(s.begin(), s.end());
}

// Builds the text in a string and copies it out once at the end. A null buffer or format returns 0
// and writes nothing. The cap is tested between items, so one long item can overshoot it and is
// cut after the loop.
template <class Ch>
int Format(Ch* out_buf, const Ch* fmt, va_list ap) {
  std::basic_string<Ch> out;
  if (!out_buf || !fmt) return 0;
  for (const Ch* p = fmt; *p && out.size() < kMaxOut;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    ++p;
    if (*p == '%') {
      out += *p++;
      continue;
    }
    bool left = false, alt = false, zero = false;
    // Flags may come in any order and repeat. A leading 0 is taken here, so "%08x" sets the zero
    // flag and leaves 8 as the width.
    for (;; ++p) {
      if (*p == '-')
        left = true;
      else if (*p == '#')
        alt = true;
      else if (*p == '0')
        zero = true;
      else
        break;
    }
    int width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    // Minus one means that no precision was given; a lone "." means 0.
    int precision = -1;
    if (*p == '.') {
      ++p;
      precision = 0;
      while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
    }
    // I64 and I32 have to be tried before the plain I, which would otherwise match first and leave
    // their digits behind as the type.
    enum { kDefault, kShort, kLong, kWide64 } size = kDefault;
    if (*p == 'h')
      size = kShort, ++p;
    else if (*p == 'l')
      size = kLong, ++p;
    else if (p[0] == 'I' && p[1] == '6' && p[2] == '4')
      size = kWide64, p += 3;
    else if (p[0] == 'I' && p[1] == '3' && p[2] == '2')
      p += 3;
    else if (p[0] == 'I')
      size = sizeof(void*) == 8 ? kWide64 : kDefault, ++p;
    Ch type = *p;
    // A format that ends inside a specification leaves the loop: the unfinished item is dropped
    // and the text before it is kept.
    if (!type) break;
    ++p;
    std::basic_string<Ch> body;
    switch (type) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'p': {
        bool is_signed = type == 'd' || type == 'i';
        uint64_t mag;
        bool neg = false;
        // A pointer prints as upper-case hex padded to its full size, 16 digits when pointers take
        // 8 bytes. Setting the precision also turns the zero flag off below.
        if (type == 'p') {
          mag = reinterpret_cast<uintptr_t>(va_arg(ap, void*));
          precision = static_cast<int>(sizeof(void*) * 2);
          type = 'X';
        } else if (size == kWide64) {
          int64_t v = va_arg(ap, int64_t);
          neg = is_signed && v < 0;
          // Negating as unsigned keeps the lowest int64_t defined: its magnitude, 2 to the power
          // 63, fits in mag.
          mag = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        } else {
          int v = va_arg(ap, int);
          neg = is_signed && v < 0;
          // Widened before negation, so INT_MIN gives 2147483648. Unsigned types pass through
          // uint32_t: -1 under "%u" prints 4294967295 and not a 64-bit value.
          mag = is_signed ? (neg ? 0 - static_cast<int64_t>(v) : static_cast<uint64_t>(v))
                          : static_cast<uint32_t>(v);
        }
        char digits[32];
        const char* set = type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        unsigned base = (type == 'x' || type == 'X') ? 16 : 10;
        int n = 0;
        // Digits come out lowest first and are reversed below: 26 in hex yields 'a', then '1'. The
        // loop runs at least once, so zero prints as "0".
        do {
          digits[n++] = set[mag % base];
          mag /= base;
        } while (mag);
        std::string num;
        for (int k = n; k < precision; ++k) num += '0';
        for (int k = n - 1; k >= 0; --k) num += digits[k];
        std::string prefix = neg ? "-" : "";
        if (alt && base == 16) prefix += type == 'X' ? "0X" : "0x";
        // Left justification or a precision cancels zero filling. "%#06x" with 26 adds four zeros
        // to "1a" and then the prefix, giving "0x00001a", eight characters.
        if (zero && !left && precision < 0) {
          // The zeros fill the width beside the sign; the "0x" of '#' comes on top.
          int fill = width - static_cast<int>((neg ? 1 : 0) + num.size());
          if (fill > 0) num.insert(0, static_cast<size_t>(fill), '0');
        }
        body = Widen<Ch>(prefix + num);
        break;
      }
      case 'c':
      case 'C': {
        // 'c' is a character of the function's own width, 'C' or 'hc' the
        // other, 'lc' always wide.
        bool wide_arg = size == kShort ? false : size == kLong ? true : (type == 'c') == (sizeof(Ch) == 2);
        int v = va_arg(ap, int);
        if (wide_arg == (sizeof(Ch) == 2)) {
          body += static_cast<Ch>(v);
        } else if constexpr (sizeof(Ch) == 2) {
          char narrow = static_cast<char>(v);
          std::u16string w = kelpwin::AnsiToWide(std::string_view(&narrow, 1));
          body.assign(w.begin(), w.end());
        } else {
          char16_t wide = static_cast<char16_t>(v);
          body = kelpwin::WideToAnsi(std::u16string_view(&wide, 1));
        }
        break;
      }
      case 's':
      case 'S': {
        // 's' is a string of the function's own width; 'S' or 'hs' the other;
        // 'ls' always wide.
        bool wide_arg;
        if (size == kShort)
          wide_arg = false;
        else if (size == kLong)
          wide_arg = true;
        else
          wide_arg = (type == 's') == (sizeof(Ch) == 2);
        if (wide_arg) {
          const WCHAR* s = va_arg(ap, const WCHAR*);
          std::u16string v = s ? std::u16string(s) : std::u16string(u"(null)");
          // The precision counts units of the argument's own width and cuts before the conversion.
          // The string is read up to its terminator first, so it needs one even when a precision
          // is given.
          if (precision >= 0 && v.size() > static_cast<size_t>(precision)) v.resize(precision);
          if constexpr (sizeof(Ch) == 2)
            body.assign(v.begin(), v.end());
          else
            body = kelpwin::WideToAnsi(v);
        } else {
          const char* s = va_arg(ap, const char*);
          std::string v = s ? std::string(s) : std::string("(null)");
          if (precision >= 0 && v.size() > static_cast<size_t>(precision)) v.resize(precision);
          if constexpr (sizeof(Ch) == 2) {
            std::u16string w = kelpwin::AnsiToWide(v);
            body.assign(w.begin(), w.end());
          } else {
            body = v;
          }
        }
        break;
      }
      default:
        // An unknown type prints itself and takes no argument, so later arguments stay in step.
        body += type;
        break;
    }
    // The fill is a blank even under the zero flag, since the zeros are already part of the
    // number.
    Pad<Ch>(out, body, width, left, static_cast<Ch>(' '));
  }
  if (out.size() > kMaxOut - 1) out.resize(kMaxOut - 1);
  // The copy has no terminator; it is written after it and left out of the returned count.
  std::memcpy(out_buf, out.data(), out.size() * sizeof(Ch));
  out_buf[out.size()] = 0;
  return static_cast<int>(out.size());
}

}  // namespace

int WINAPI wvsprintfW(LPWSTR out, LPCWSTR fmt, va_list ap) { return Format<char16_t>(out, fmt, ap); }

int WINAPI wvsprintfA(LPSTR out, LPCSTR fmt, va_list ap) { return Format<char>(out, fmt, ap); }

int WINAPIV wsprintfW(LPWSTR out, LPCWSTR fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = Format<char16_t>(out, fmt, ap);
  va_end(ap);
  return n;
}

int WINAPIV wsprintfA(LPSTR out, LPCSTR fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = Format<char>(out, fmt, ap);
  va_end(ap);
  return n;
}
