/*
 * Converts text between the ANSI code page and UTF-16 in buffers the caller supplies, and handles
 * two small number-text jobs. Both converters settle the capacity first, then cut text that is too
 * long at a character boundary and leave a terminator. The number functions work directly on wide
 * text and share no state with the converters.
 */
#include "common/text/text_convert.h"

#include <climits>
#include <cstring>
#include <string>

namespace {
size_t WideLength(const WCHAR* text) { return std::char_traits<WCHAR>::length(text); }

int ClampLength(size_t n) { return n >= static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); }

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }
}  // namespace

WCHAR* StrAnsiToWide(WCHAR* out, const char* text, int length) {
  if (!out) return out;
  if (!text) text = "";
  if (length < 1) length = ClampLength(std::strlen(text) + 1);
  // The bytes of the first length - 1 characters; every character of an ANSI
  // code page is one UTF-16 unit.
  int bytes = 0;
  // Counting source bytes first keeps a lead byte with its trail byte at the cut. With length 1
  // the count stays 0 and the conversion is skipped.
  for (int chars = 0; chars < length - 1 && text[bytes]; ++chars)
    bytes += IsDBCSLeadByte(static_cast<BYTE>(text[bytes])) && text[bytes + 1] ? 2 : 1;
  int n = bytes ? MultiByteToWideChar(CP_ACP, 0, text, bytes, out, length - 1) : 0;
  // A failed conversion returns 0 and so leaves an empty string.
  out[n > 0 ? n : 0] = 0;
  out[length - 1] = 0;
  return out;
}

char* StrWideToAnsi(char* out, const WCHAR* text, int size) {
  if (!out) return out;
  if (!text) text = TEXT("");
  if (size <= 0) size = ClampLength(WideLength(text) + 1);
  std::memset(out, 0, static_cast<size_t>(size));
  // The source length -1 makes the count include the terminator, hence the comparison with the
  // full size.
  int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (needed > 0 && needed <= size) {
    WideCharToMultiByte(CP_ACP, 0, text, -1, out, size, nullptr, nullptr);
    return out;
  }
  // Too long: take whole characters while they leave room for the terminator.
  int used = 0;
  for (size_t i = 0; text[i];) {
    int units = IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]) ? 2 : 1;
    char piece[8];
    int n = WideCharToMultiByte(CP_ACP, 0, text + i, units, piece, sizeof piece, nullptr, nullptr);
    // With size 4 and three double-byte characters, needed is 7; the first fits, the second would
    // make 4 > 3, so two bytes remain, ended by the earlier zero-fill.
    if (n <= 0 || used + n > size - 1) break;
    std::memcpy(out + used, piece, static_cast<size_t>(n));
    used += n;
    i += static_cast<size_t>(units);
  }
  return out;
}

WCHAR* StrUseDecimalComma(WCHAR* text) {
  if (!text) return text;
  for (size_t i = WideLength(text); i-- > 0;) {
    if (text[i] == '(') break;
    if (text[i] == '.') text[i] = ',';
  }
  return text;
}

LONGLONG StrParseDecimal(const WCHAR* text) {
  if (!text) return 0;
  while (*text == TEXT(' ') || *text == TEXT('\t')) ++text;
  bool negative = false;
  if (*text == TEXT('-') || *text == TEXT('+')) negative = *text++ == TEXT('-');
  LONGLONG n = 0;
  for (; *text >= TEXT('0') && *text <= TEXT('9'); ++text) {
    n = n * 10 + (*text - TEXT('0'));
    // Stopping here keeps the next multiplication from overflowing: "99999999999" ends as
    // 9999999999, after ten digits.
    if (n > 0xFFFFFFFFll) break;
  }
  return negative ? -n : n;
}
