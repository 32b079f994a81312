// Length conversions between dots and the user's display unit.
#include "common/units/length_units.h"

#include <cstdint>

namespace {

DWORD ToSettingsDots(int unit, DWORD v) {
  return unit == kUserUnitTenthMm ? OptTenthMmToDots(v, kSettingsDpi)
                                  : OptHundredthInchToDots(v, kSettingsDpi);
}

DWORD FromSettingsDots(int unit, DWORD n) {
  return unit == kUserUnitTenthMm ? OptDotsToTenthMm(n, kSettingsDpi)
                                  : OptDotsToHundredthInch(n, kSettingsDpi);
}

// The same forward conversion without 32-bit wrap-around, for the upward search.
uint64_t ToSettingsDotsWide(int unit, uint64_t v) {
  // Splits off whole inches as OptTenthMmToDots does, so both truncate alike.
  if (unit == kUserUnitTenthMm) return kSettingsDpi * (v / 254) + kSettingsDpi * (v % 254) / 254;
  return v * (kSettingsDpi / 100);
}

bool IsKnownUnit(int unit) { return unit == kUserUnitTenthMm || unit == kUserUnitHundredthInch; }

}  // namespace

DWORD OptDotsToTenthMm(DWORD n, DWORD dpi) {
  if (dpi == 0) return 0;
  // 254 tenths of a millimetre make an inch. Taking whole inches out first keeps n * 254 from
  // overflowing: 1800 dots at 1200 dpi give 254 + 127 = 381.
  return n / dpi * 254 + (n % dpi) * 254 / dpi;
}

DWORD OptDotsToHundredthInch(DWORD n, DWORD dpi) {
  const DWORD per = dpi / 100;
  return per == 0 ? 0 : n / per;
}

DWORD OptTenthMmToDots(DWORD v, DWORD dpi) { return dpi * (v / 254) + dpi * (v % 254) / 254; }

DWORD OptHundredthInchToDots(DWORD v, DWORD dpi) { return v * (dpi / 100); }

DWORD OptRescale(DWORD n, DWORD fromDpi, DWORD toDpi) {
  if (fromDpi == 0 || toDpi == 0) return 0;
  return toDpi * (n / fromDpi) + toDpi * (n % fromDpi) / fromDpi;
}

LONG OptMulDiv(LONG a, LONG b, LONG c) {
  if (c == 0) return -1;
  // The 64-bit product cannot overflow. A quotient that does not fit a LONG also gives -1, which
  // can be a true result too; fractions are cut toward zero.
  const int64_t r = static_cast<int64_t>(a) * b / c;
  if (r > INT32_MAX || r < INT32_MIN) return -1;
  return static_cast<LONG>(r);
}

DWORD OptUserToDevice(int unit, DWORD v, DWORD dpi) {
  if (!IsKnownUnit(unit)) return 0;
  // Starts at the truncated length and steps down to an even count: 2 (0.2 mm) gives 9, then 8,
  // which is 4 dots at 600 dpi.
  DWORD n = ToSettingsDots(unit, v);
  while (n != 0 && ((n & 1) != 0 || FromSettingsDots(unit, n) > v)) --n;
  return OptRescale(n, kSettingsDpi, dpi);
}

DWORD OptDeviceToUser(int unit, DWORD n, DWORD dpi) {
  if (!IsKnownUnit(unit)) return 0;
  const DWORD c = OptRescale(n, dpi, kSettingsDpi);
  // Truncation can leave this start too low: 8 dots at 1200 dpi give 1, whose length is 4, so the
  // search moves to 2, whose length is 9. Near the top of the DWORD range a 32-bit product would
  // wrap below c and mislead the loop, hence the wide form.
  uint64_t u = FromSettingsDots(unit, c);
  // The forward conversion grows with u, so the search ends after a few steps.
  while (ToSettingsDotsWide(unit, u) < c) ++u;
  return static_cast<DWORD>(u);
}

void UnitRoundRangeInward(int unit, DWORD least, DWORD greatest, DWORD* userLeast, DWORD* userGreatest) {
  DWORD u = OptDeviceToUser(unit, least, kSettingsDpi);
  // The even-count rule can put a converted bound outside the range, so each end moves one unit
  // inward. In 0.1 mm, 9 to 20 first gives 2 and 5 (8 and 22 dots), then 3 and 4 (14 and 18 dots).
  if (OptUserToDevice(unit, u, kSettingsDpi) < least) ++u;
  DWORD U = OptDeviceToUser(unit, greatest, kSettingsDpi);
  if (OptUserToDevice(unit, U, kSettingsDpi) > greatest && U > 0) --U;
  if (userLeast != nullptr) *userLeast = u;
  if (userGreatest != nullptr) *userGreatest = U;
}
