// The driver id that the driver INI keeps for each driver name.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Stores into kdmDriverID the integer "DriverID" of the section named after
// the driver in the driver INI at `driverIniPath`; 0 when the value is absent
// or the path is not a drive-letter path.
void DerLoadDriverIdFrom(DriverContext* ctx, const WCHAR* driverIniPath, const WCHAR* driverName);
// The same for the context's driver name and driver INI.
void OptLoadDriverId(DriverContext* ctx);
