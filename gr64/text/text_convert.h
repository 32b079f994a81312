// UTF-16 text of the rendering library's callers to 8-bit text for the print
// stream and the plug-in paths.
#pragma once

#include "platform/win32.h"

// Converts `chars` characters (or up to the terminator when -1) into at most
// `capacity` - 1 bytes and a terminator; a double-byte character is never cut.
// Charset 128 converts in the system's ANSI code page through the engine.
// Returns the bytes written without the terminator.
int TextWideToMultiByte(const WCHAR* text, int chars, char* out, int capacity, BYTE charset);
// Characters of a terminated text, at most `max`.
int TextWideLength(const WCHAR* text, int max);
