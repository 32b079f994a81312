// Whether the caller belongs to the administrators group.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Access check of the caller's effective token (the thread's impersonation
// token when it has one, else the process's) against a descriptor that grants
// access to the administrators group. Any failure answers FALSE. The thread's
// impersonation state is the same afterwards.
BOOL SysIsAdministrator();
// The user SID of the caller's effective token (the thread's impersonation
// token when it has one, else the process's) into `sid` of `size` bytes.
// FALSE, with the buffer zeroed, when it cannot be had or does not fit.
BOOL SysGetCallerSid(BYTE* sid, DWORD size);
// SysIsAdministrator, or TRUE for a context created with 0x200.
BOOL CtxIsAdministrator(const DriverContext* ctx);
// Whether the caller may change the context's printer's settings: the
// printer opens for the caller to manage it, as the printing system grants it
// to whoever may. FALSE when it does not or the printer's name is unknown.
BOOL SysMayManagePrinter(DriverContext* ctx);
