// Lengths in the user's display unit.
#include "common/valuemap/user_units.h"

#include "common/optionkeys/option_keys.h"
#include "common/tables/driver_constants.h"
#include "common/units/length_units.h"
#include "common/valuemap/option_choices.h"

namespace {}  // namespace

BOOL OptIsMetricUnit(DriverContext* ctx) {
  return OptGetRaw(ctx, opt::kdmDspUnit, nullptr) == 0 ? TRUE : FALSE;
}

int VmapDisplayUnit(DriverContext* ctx) {
  return OptIsMetricUnit(ctx) ? kUserUnitTenthMm : kUserUnitHundredthInch;
}

DWORD OptGetInUserUnit(DriverContext* ctx, WORD optionId, LONG value) {
  // Tested before the option id is looked at: a negative value gives 0 even when the key's value
  // would have replaced it. Callers that want the key's value pass 0 or more.
  if (value < 0) return 0;
  DWORD v = static_cast<DWORD>(value);
  if (optionId != 0) v = static_cast<DWORD>(OptGet(ctx, optionId, nullptr));
  return OptDeviceToUser(VmapDisplayUnit(ctx), v, kSettingsDpi);
}

DWORD OptSetInUserUnit(DriverContext* ctx, WORD optionId, LONG value) {
  if (value < 0) return 0;
  const DWORD v = OptUserToDevice(VmapDisplayUnit(ctx), static_cast<DWORD>(value), kSettingsDpi);
  if (optionId != 0) OptSet(ctx, optionId, v);
  return v;
}

BOOL OptGetCustomSizeLimits(DriverContext* ctx, WORD optionId, DWORD* least, DWORD* greatest) {
  UINT slot;
  if (optionId == opt::wdmFreeSizeWidth) {
    slot = kDcCustomWidthMin;
  } else if (optionId == opt::wdmFreeSizeLength) {
    slot = kDcCustomLengthMin;
  } else {
    return FALSE;
  }
  const DWORD lo = static_cast<DWORD>(TblGetConstantNumber(ctx, slot));
  // The greatest constant is read from the slot right after the least, for width and length alike.
  const DWORD hi = static_cast<DWORD>(TblGetConstantNumber(ctx, slot + 1));
  // Rounding inward keeps each limit inside the allowed range. In 0.01 inch (12 units of 1/1200) a
  // least of 1205 becomes 101 and a greatest of 2405 becomes 200.
  UnitRoundRangeInward(VmapDisplayUnit(ctx), lo, hi, least, greatest);
  return TRUE;
}

void VmapGetItemLimitsFrom(DriverContext* ctx, const LONG* customRange, LONG least1200, LONG greatest1200,
                           LONG* least, LONG* greatest) {
  DWORD lo, hi;
  if (customRange != nullptr) {
    // Option id 0 makes this a plain conversion of the bound. A negative bound becomes 0, as it
    // does in the other branch.
    lo = OptGetInUserUnit(ctx, 0, customRange[0]);
    hi = OptGetInUserUnit(ctx, 0, customRange[1]);
  } else {
    UnitRoundRangeInward(VmapDisplayUnit(ctx), least1200 < 0 ? 0 : static_cast<DWORD>(least1200),
                         greatest1200 < 0 ? 0 : static_cast<DWORD>(greatest1200), &lo, &hi);
  }
  // Either result pointer may be null when the caller needs one bound only.
  if (least != nullptr) *least = static_cast<LONG>(lo);
  if (greatest != nullptr) *greatest = static_cast<LONG>(hi);
}
