// Whether the driver runs inside the Windows shell's own process.
#pragma once

#include "platform/win32.h"

// True when the host process's image path equals the Windows directory joined
// with "explorer.exe" (case-insensitive).
BOOL SysIsExplorerProcess();
