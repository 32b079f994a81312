// DrvConvertDevMode.
#pragma once

#include "platform/win32.h"

// The conversion core answers first (sizes, shapes, last errors). A request
// for the default device mode then gives the printer's defaults, running the
// first install of a local printer that has none yet; a converted device mode
// of CDM_CONVERT runs the per-printer install work of its version case. TRUE
// only when the request succeeded.
BOOL UiConvertDevMode(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode);
