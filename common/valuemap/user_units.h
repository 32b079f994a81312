// Lengths in the user's display unit (kdmDspUnit: 0 is 0.1 mm, 1 is 0.01
// inch) for the option keys that keep them in 1/1200 inch.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Whether the display unit is 0.1 mm (kdmDspUnit holds 0).
BOOL OptIsMetricUnit(DriverContext* ctx);
// The display unit as the conversions name it (kUserUnitTenthMm or kUserUnitHundredthInch).
int VmapDisplayUnit(DriverContext* ctx);

// A length in 1/1200 inch in the display unit; with an option id the key's
// value (OptGet) replaces the given one. A negative given value gives 0.
DWORD OptGetInUserUnit(DriverContext* ctx, WORD optionId, LONG value);
// A length in the display unit in 1/1200 inch; with an option id it is also
// stored (OptSet). A negative value gives 0 and stores nothing.
DWORD OptSetInUserUnit(DriverContext* ctx, WORD optionId, LONG value);

// The custom paper width (wdmFreeSizeWidth, 916) or length (wdmFreeSizeLength,
// 917) limits of the driver constants in the display unit, the least rounded
// up and the greatest rounded down. FALSE for other ids.
BOOL OptGetCustomSizeLimits(DriverContext* ctx, WORD optionId, DWORD* least, DWORD* greatest);

// The range of a numeric dialog item in the display unit. With a custom-size
// range of the custom paper module (1/1200 inch) each bound is converted as it
// is; otherwise the range of the item's description option is rounded inward.
void VmapGetItemLimitsFrom(DriverContext* ctx, const LONG* customRange, LONG least1200, LONG greatest1200,
                           LONG* least, LONG* greatest);
