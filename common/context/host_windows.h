// A workaround for host applications that subclass the windows of a driver's
// dialogs: while such a host's main window exists, the child windows of a
// dialog get their class's own window procedure back.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// When a top-level window titled "CorelDRAW 8.0" or "CorelDRAW 9.0" exists,
// every child of `parent` (from the top one in z-order) gets the window
// procedure of its class (looked up by the class name, 48 characters at
// most); a window whose class cannot be looked up keeps its procedure.
// Otherwise nothing changes.
void CtxResetHostWndProcs(DriverContext* ctx, HWND parent);
