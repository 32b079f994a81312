// The flag word of the context's entry in the supported-model list.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// mask AND the model flag word (0 when the driver name is not in the list).
DWORD CtxTestModelFlags(const DriverContext* ctx, DWORD mask);
