// Paths written with the system-drive or system-root macro.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Expands "%SYSTEMDRIVE%..." (the system drive's root) and "%SYSTEMROOT%..."
// (the Windows folder), either in any letter case, in place; a path with a
// drive ("X:...") stays as it is. Returns TRUE when the path is usable: FALSE
// for any other path, and when the expansion does not fit `size` characters
// (the buffer is then empty).
BOOL CtxExpandPathMacros(WCHAR* path, DWORD size, const DriverContext* ctx);
