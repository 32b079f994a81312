// The device facts the common section of the device mode reports: which
// resolutions the device offers and whether a duplex unit is installed.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// One resolution of the device.
struct DeviceResolution {
  LONG x;
  LONG y;
};

// The device's resolutions (the DC_ENUMRESOLUTIONS answer): from the values of
// kdmDstResolutionW (PickOne: the symbol values, x = y), of
// kdmDstResolutionBoth (PickOne: the square rows of the resolution table,
// runs of one resolution once) or the raw value of a Numeric option; else the
// driver's default resolution alone. Without `out` only the count; `capacity`
// bounds what is written.
int CapsResolutions(DriverContext* ctx, DeviceResolution* out, UINT capacity);
// 1 when kdmSourceOptionTypeDuplex is non-zero.
int CapsDuplexUnitInstalled(DriverContext* ctx);
