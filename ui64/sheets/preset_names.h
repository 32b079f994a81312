// The preset maintenance dialog's duplicate-name search, which the dialog's
// closing check and the preset module's own fields share.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// With slot -1 the first two presets of one stored name (the later one
// reported), with a slot n the name typed in the dialog's name field against
// every other preset (n when n is above 0, else the other preset). A
// duplicate found posts message 0x8004 with its index to `window`; the
// index, or -1.
int UcfPresetWarnDuplicateName(DriverContext* ctx, HWND window, int slot);
