// Lengths between device dots and the user's display unit (0.1 mm or 0.01
// inch). Device lengths of the settings are kept in 1/1200 inch. All
// arithmetic is unsigned 32-bit unless said.
#pragma once

#include "platform/win32.h"

// The user's display units as the conversions name them.
enum UserUnit : int {
  kUserUnitTenthMm = 1,        // 0.1 mm (kdmDspUnit 0)
  kUserUnitHundredthInch = 2,  // 0.01 inch (kdmDspUnit 1)
};

// The resolution in which the settings keep lengths.
inline constexpr DWORD kSettingsDpi = 1200;

// n dots at dpi in 0.1 mm: n / dpi * 254 + (n mod dpi) * 254 / dpi, each step truncated; 0 for dpi 0.
DWORD OptDotsToTenthMm(DWORD n, DWORD dpi);
// n dots at dpi in 0.01 inch: n / (dpi / 100); 0 when dpi is below 100.
DWORD OptDotsToHundredthInch(DWORD n, DWORD dpi);
// v (0.1 mm) in dots at dpi: dpi * (v / 254) + dpi * (v mod 254) / 254.
DWORD OptTenthMmToDots(DWORD v, DWORD dpi);
// v (0.01 inch) in dots at dpi: v * (dpi / 100).
DWORD OptHundredthInchToDots(DWORD v, DWORD dpi);
// n dots at one resolution in dots at another; 0 when either is 0.
DWORD OptRescale(DWORD n, DWORD fromDpi, DWORD toDpi);
// a * b / c in signed arithmetic; -1 when c is 0 (callers that store the
// result test the divisor first).
LONG OptMulDiv(LONG a, LONG b, LONG c);

// A user value in dots at dpi: the largest even count of 1/1200 inch that does
// not convert back to more than v, rescaled to dpi. 0 for an unknown unit.
DWORD OptUserToDevice(int unit, DWORD v, DWORD dpi);
// Dots at dpi in the user unit: the smallest user value whose length in
// 1/1200 inch reaches the device length. 0 for an unknown unit.
DWORD OptDeviceToUser(int unit, DWORD n, DWORD dpi);

// A device range [least, greatest] in 1/1200 inch as a range of user values
// that all convert back inside it: the least bound rounded up, the greatest
// rounded down.
void UnitRoundRangeInward(int unit, DWORD least, DWORD greatest, DWORD* userLeast, DWORD* userGreatest);
