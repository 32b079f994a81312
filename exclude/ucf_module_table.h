// The query library's own event handler of the job module: the common
// answers and event 21 (value := 1: the device query reads the tray details).
#pragma once

#include "platform/win32.h"

struct DriverContext;

int ExcJobEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);
