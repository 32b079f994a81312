// The user-interface library's forms of the device-configuration update
// (common/devquery/device_query.h): quietly (mode 4), with the progress window
// (mode 1), the versions button, and the message of a failed update.
#pragma once

#include "common/devquery/device_query.h"
#include "platform/win32.h"

struct DriverContext;

// The full update without a window (the common section of a foreign device
// mode) and with the progress window (the feature modules' update); 1 also
// when no query applies, 0 when the query failed.
int BidiUpdateQuiet(DriverContext* ctx);
int BidiUpdateWithProgress(DriverContext* ctx, HWND window);
// The message of a failed update from a page (string 7002).
void BidiShowMessage(DriverContext* ctx, HWND window);

// The progress window of the sheets into the client's seams.
void BidiInstallUiSeams();
