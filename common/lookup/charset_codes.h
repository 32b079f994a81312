// Device character-set codes of the Windows character sets.
#pragma once

#include <cstdint>

// The device code of a Windows character set (SHIFTJIS_CHARSET 1, ANSI 2, ...
// JOHAB and HANGUL 13), 0 when the device has none.
uint32_t StrCharsetDeviceCode(uint32_t windowsCharset);
