// The query library's form of the device-configuration update
// (common/devquery/device_query.h): the quiet update of mode 8, and a failure
// the device-query module reports recorded as the driver-query session's last
// error (200, 201 or 202).
#pragma once

#include "common/devquery/device_query.h"
#include "platform/win32.h"

struct DriverContext;

// The full update without a window, mode 8: 1 also when no query applies, 0
// when the query failed.
int BidiUpdateQuiet(DriverContext* ctx);

// The library's entries of the client's seams and of the stored-settings
// load's hooks (the client-state INI's results), put in at attach.
void ExcInstallDeviceQuery();
