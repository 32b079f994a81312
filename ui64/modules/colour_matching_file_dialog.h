// The colour-matching module's profile file dialog: its reference button
// and the hook of the file dialog it opens.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

// The hook of the profile file dialog (kind 0x4400): wildcards filter, any
// other name must be a usable profile in a folder of the machine (warning
// 10077 keeps the dialog open), Cancel clears the confirmation, a new file
// type shows its files.
UINT_PTR CALLBACK UcfCmmFileDlgHook(HWND window, UINT message, WPARAM wp, LPARAM lp);
// The reference button 2826 of dialogs 4011 and 4012: its own command runs
// with dialog 4003 made the profile dialog (kind 0x4400), then 4003 is the
// stamp's dialog again. 1 when it was the button.
int UcfCmmReferenceButton(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp);
