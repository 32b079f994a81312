// Whether the caller belongs to the administrators group.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Access check of the caller's effective token (the thread's impersonation
// token when it has one, else the process's) against a descriptor that grants
// access to the administrators group. Any failure answers FALSE. The thread's
// impersonation state is the same afterwards.
BOOL SysIsAdministrator();
// SysIsAdministrator, or TRUE for a context created with 0x200.
BOOL CtxIsAdministrator(const DriverContext* ctx);
