// Device character-set codes of the Windows character sets.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// The device code of a Windows character set (SHIFTJIS_CHARSET 1, ANSI 2, ...
// JOHAB and HANGUL 13), 0 when the device has none.
uint32_t LkpCharsetDeviceCode(uint32_t windowsCharset);

// The device code of the system's ANSI code page (its Windows character set),
// 0 when the code page has no character set or the device has no code for it.
DWORD StrGetAnsiCharsetCode();
