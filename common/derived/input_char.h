// The character test of the property sheets' text fields.
#pragma once

#include "platform/win32.h"

// Kinds of text field.
inline constexpr int kInputCharNoQuote = 1;  // no double quote; the colon only with 8-bit text
inline constexpr int kInputCharAny = 2;      // every printable character, quote and colon included

// Whether the character may be typed into a field of the kind, with 8-bit text
// when the build's capability bit 2 is set.
BOOL StrIsValidInputChar(WCHAR ch, int kind);
// Whether the character may be typed into a field of the kind: backspace and
// the printable characters of the range, 0x20-0xFF with 8-bit text, else
// 0x20-0x7E. Other kinds accept nothing.
BOOL DerIsValidInputCharWith(WCHAR ch, int kind, bool eightBit);
