// Lengths between device dots and the user's display unit (0.1 mm or 0.01
// inch). Device lengths of the settings are kept in 1/1200 inch. All
// arithmetic is unsigned 32-bit unless said.
#pragma once

#include <cstdint>

// The user's display units as the conversions name them.
enum UserUnit : int {
  kUserUnitTenthMm = 1,        // 0.1 mm (kdmDspUnit 0)
  kUserUnitHundredthInch = 2,  // 0.01 inch (kdmDspUnit 1)
};

// The resolution in which the settings keep lengths.
inline constexpr uint32_t kSettingsDpi = 1200;

// n dots at dpi in 0.1 mm: n / dpi * 254 + (n mod dpi) * 254 / dpi, each step truncated; 0 for dpi 0.
uint32_t OptDotsToTenthMm(uint32_t n, uint32_t dpi);
// n dots at dpi in 0.01 inch: n / (dpi / 100); 0 when dpi is below 100.
uint32_t OptDotsToHundredthInch(uint32_t n, uint32_t dpi);
// v (0.1 mm) in dots at dpi: dpi * (v / 254) + dpi * (v mod 254) / 254.
uint32_t OptTenthMmToDots(uint32_t v, uint32_t dpi);
// v (0.01 inch) in dots at dpi: v * (dpi / 100).
uint32_t OptHundredthInchToDots(uint32_t v, uint32_t dpi);
// n dots at one resolution in dots at another; 0 when either is 0.
uint32_t OptRescale(uint32_t n, uint32_t fromDpi, uint32_t toDpi);
// a * b / c in signed arithmetic; -1 when c is 0 (callers that store the
// result test the divisor first).
int32_t OptMulDiv(int32_t a, int32_t b, int32_t c);

// A user value in dots at dpi: the largest even count of 1/1200 inch that does
// not convert back to more than v, rescaled to dpi. 0 for an unknown unit.
uint32_t OptUserToDevice(int unit, uint32_t v, uint32_t dpi);
// Dots at dpi in the user unit: the smallest user value whose length in
// 1/1200 inch reaches the device length. 0 for an unknown unit.
uint32_t OptDeviceToUser(int unit, uint32_t n, uint32_t dpi);

// A device range [least, greatest] in 1/1200 inch as a range of user values
// that all convert back inside it: the least bound rounded up, the greatest
// rounded down.
void UnitRoundRangeInward(int unit, uint32_t least, uint32_t greatest, uint32_t* userLeast,
                          uint32_t* userGreatest);
