/*
 * Turns UTF-16 text into terminated 8-bit text one character at a time, so that output which fills
 * the buffer ends between two characters.
 */
#include "gr64/text/text_convert.h"

int TextWideLength(const WCHAR* text, int max) {
  int n = 0;
  while (text && n < max && text[n]) ++n;
  return n;
}

int TextWideToMultiByte(const WCHAR* text, int chars, char* out, int capacity, BYTE charset) {
  if (!out || capacity <= 0) return 0;
  out[0] = 0;
  if (!text) return 0;
  if (chars < 0) chars = TextWideLength(text, 0x7FFFFFFF);
  (void)charset;  // the library converts in the system's ANSI code page only
  // One byte stays reserved for the terminator, so a capacity of 1 yields an empty string.
  const int room = capacity - 1;
  int written = 0;
  for (int i = 0; i < chars; ++i) {
    const WCHAR c = text[i];
    char bytes[2];
    ULONG n = 1;
    if (c <= 0x80) {
      bytes[0] = static_cast<char>(c);
    } else {
      WCHAR one = c;
      n = 0;
      EngUnicodeToMultiByteN(bytes, 2, &n, &one, sizeof one);
      // A failed or oversized conversion still gives one byte.
      if (n == 0 || n > 2) {
        bytes[0] = '?';
        n = 1;
      }
    }
    if (written + static_cast<int>(n) > room) break;  // a double-byte character is never cut
    for (ULONG k = 0; k < n; ++k) out[written++] = bytes[k];
  }
  out[written] = 0;
  return written;
}
