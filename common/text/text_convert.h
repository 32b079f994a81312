// Conversions between the ANSI code page and UTF-16, and the decimal comma of
// number texts.
#pragma once

#include "platform/win32.h"

// Converts `text` (ANSI) into `out`, at most `length` characters with the
// terminator; a length below 1 means the text's length + 1. Text that does not
// fit is cut after a whole character; out[length - 1] is always 0. Null text
// counts as empty. Returns `out`.
WCHAR* StrAnsiToWide(WCHAR* out, const char* text, int length);

// Zero-fills `size` bytes of `out` and converts `text` into them, cut after a
// whole character so that the result stays zero-terminated (a double-byte
// character is never split). A size of 0 or less means the text's length + 1.
// Null text counts as empty. Returns `out`.
char* StrWideToAnsi(char* out, const WCHAR* text, int size);

// Walks from the last character towards the first, turning every "." into ",",
// and stops at the first "(" it meets: "1.5 (2.5)" becomes "1.5 (2,5)".
WCHAR* StrUseDecimalComma(WCHAR* text);

// Decimal text as the C library's atol reads it: leading blanks, an optional
// sign, digits up to the first other character (none gives 0). Digits beyond
// a 32-bit magnitude are not taken further.
LONGLONG StrParseDecimal(const WCHAR* text);
