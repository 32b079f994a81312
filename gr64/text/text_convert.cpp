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
  ULONG written = 0;
  EngUnicodeToMultiByteN(out, static_cast<ULONG>(capacity - 1), &written, const_cast<PWSTR>(text),
                         static_cast<ULONG>(chars) * sizeof(WCHAR));
  if (written > static_cast<ULONG>(capacity - 1)) written = static_cast<ULONG>(capacity - 1);
  out[written] = 0;
  (void)charset;
  return static_cast<int>(written);
}
