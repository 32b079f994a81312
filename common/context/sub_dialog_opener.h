// The way the common code (the feature modules' pages) opens a sub-dialog of
// the property sheets by its dialog id: the user-interface library puts its
// launcher in at attach; the libraries without sheets leave it empty.
#pragma once

#include "platform/win32.h"

struct DriverContext;

using CtxSubDialogOpener = int (*)(DriverContext* ctx, WORD mask, WORD dialogId, HWND parent);

// The launcher's result (the closing command, 2 when cancelled, the file
// dialog's or the sheet's result); -1 when no launcher is in.
int CtxOpenSubDialog(DriverContext* ctx, WORD mask, WORD dialogId, HWND parent);
// Puts a launcher in (null takes it out); the one before.
CtxSubDialogOpener CtxSetSubDialogOpener(CtxSubDialogOpener opener);
