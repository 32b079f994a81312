// Plain accessors of fields of the context record: the model flag word and the
// context's last error.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// mask AND the model flag word (0 when the driver name is not in the list).
DWORD CtxTestModelFlags(const DriverContext* ctx, DWORD mask);

// The context's own last error (ContextWorkArea::lastError); 0 without a work area.
void CtxSetLastError(DriverContext* context, INT code);
INT CtxGetLastError(const DriverContext* context);
