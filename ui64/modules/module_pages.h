// What the feature modules' page handlers share: a warning box with a string
// of the resource library, the sheet told of a change, and the small tests of
// a message the handlers make.
#pragma once

#include "platform/win32.h"
#include "ui64/modules/module_dialogs.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

// (The sub-dialog a module opens itself: `UcfRunSubDialog`, module_dialogs.h.)

// A box with string `stringId` of the resource library, the printer's name as
// caption and `style` (MB_ICONWARNING by default); the button pressed.
int UcfShowString(DriverContext* ctx, HWND owner, UINT stringId, UINT style = MB_ICONWARNING);

// PSM_CHANGED for the page to its sheet (nothing for a modal dialog).
void UcfSheetChanged(const DialogDesc* dialog);

// The control the message of a module's handler is about: the item's control
// id for an item's message, else for WM_COMMAND the command's id; 0 for the
// other page messages.
WORD UcfMessageControl(const DialogItem* item, DWORD message, WPARAM wp);

// WM_COMMAND of the item itself (the low word of wParam is its control id).
bool UcfIsOwnCommand(const DialogItem* item, DWORD message, WPARAM wp);

// The window of a control of an open dialog, none when it has no window.
HWND UcfControlWindow(const DialogDesc* dialog, WORD controlId);

// The printer sheet of a user who may only look at the printer's settings
// (the printer was not opened for him to manage it): nothing of the
// printer's that he changes is kept.
bool UcfSheetReadOnly(const DriverContext* ctx);
