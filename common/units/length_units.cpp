// Length conversions between dots and the user's display unit.
#include "common/units/length_units.h"

namespace {

uint32_t ToSettingsDots(int unit, uint32_t v) {
  return unit == kUserUnitTenthMm ? OptTenthMmToDots(v, kSettingsDpi)
                                  : OptHundredthInchToDots(v, kSettingsDpi);
}

uint32_t FromSettingsDots(int unit, uint32_t n) {
  return unit == kUserUnitTenthMm ? OptDotsToTenthMm(n, kSettingsDpi)
                                  : OptDotsToHundredthInch(n, kSettingsDpi);
}

// The same forward conversion without 32-bit wrap-around, for the upward search.
uint64_t ToSettingsDotsWide(int unit, uint64_t v) {
  if (unit == kUserUnitTenthMm) return kSettingsDpi * (v / 254) + kSettingsDpi * (v % 254) / 254;
  return v * (kSettingsDpi / 100);
}

bool IsKnownUnit(int unit) { return unit == kUserUnitTenthMm || unit == kUserUnitHundredthInch; }

}  // namespace

uint32_t OptDotsToTenthMm(uint32_t n, uint32_t dpi) {
  if (dpi == 0) return 0;
  return n / dpi * 254 + (n % dpi) * 254 / dpi;
}

uint32_t OptDotsToHundredthInch(uint32_t n, uint32_t dpi) {
  const uint32_t per = dpi / 100;
  return per == 0 ? 0 : n / per;
}

uint32_t OptTenthMmToDots(uint32_t v, uint32_t dpi) { return dpi * (v / 254) + dpi * (v % 254) / 254; }

uint32_t OptHundredthInchToDots(uint32_t v, uint32_t dpi) { return v * (dpi / 100); }

uint32_t OptRescale(uint32_t n, uint32_t fromDpi, uint32_t toDpi) {
  if (fromDpi == 0 || toDpi == 0) return 0;
  return toDpi * (n / fromDpi) + toDpi * (n % fromDpi) / fromDpi;
}

int32_t OptMulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t r = static_cast<int64_t>(a) * b / c;
  if (r > INT32_MAX || r < INT32_MIN) return -1;
  return static_cast<int32_t>(r);
}

uint32_t OptUserToDevice(int unit, uint32_t v, uint32_t dpi) {
  if (!IsKnownUnit(unit)) return 0;
  uint32_t n = ToSettingsDots(unit, v);
  while (n != 0 && ((n & 1) != 0 || FromSettingsDots(unit, n) > v)) --n;
  return OptRescale(n, kSettingsDpi, dpi);
}

uint32_t OptDeviceToUser(int unit, uint32_t n, uint32_t dpi) {
  if (!IsKnownUnit(unit)) return 0;
  const uint32_t c = OptRescale(n, dpi, kSettingsDpi);
  uint64_t u = FromSettingsDots(unit, c);
  // The forward conversion grows with u, so the search ends after a few steps.
  while (ToSettingsDotsWide(unit, u) < c) ++u;
  return static_cast<uint32_t>(u);
}

void UnitRoundRangeInward(int unit, uint32_t least, uint32_t greatest, uint32_t* userLeast,
                          uint32_t* userGreatest) {
  uint32_t u = OptDeviceToUser(unit, least, kSettingsDpi);
  if (OptUserToDevice(unit, u, kSettingsDpi) < least) ++u;
  uint32_t U = OptDeviceToUser(unit, greatest, kSettingsDpi);
  if (OptUserToDevice(unit, U, kSettingsDpi) > greatest && U > 0) --U;
  if (userLeast != nullptr) *userLeast = u;
  if (userGreatest != nullptr) *userGreatest = U;
}
