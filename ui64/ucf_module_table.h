// The user-interface library's own event handler of the job-handling module:
// besides the common answers it runs the device-configuration update the
// sheets ask for (event 17, with the owner window, answering its result) and
// asks the device query for the tray details (event 21 answers 1).
#pragma once

#include "platform/win32.h"

struct DriverContext;

int UiJobEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);
