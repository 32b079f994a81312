// The user-interface library's action and event handlers of the feature
// modules: the common forms (common/modules) and what this library's modules
// answer besides, as far as it needs no window. The modules' window-message
// handlers join the table beside them.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Module 0: event 3 for the buttons of the preset maintenance dialog.
int UiPresetEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);
// Module 2: actions 100-110 and 308 (the colour-adjustment items bound to
// the options of all objects or of one kind), 310, 311 and 325 (the user
// quality entry), 111 with its warning at the capacity, 112 and 123 with the
// profile list's selection; then the common actions.
int UiCmmActionHandler(DriverContext* ctx, WORD action, void* privateBlock);
// Module 4: events 1 and 2 (the private copy), 25 (the chapter dialog closed
// with OK: the used trays), 26 and 27 (the entries copied and restored with
// the settings snapshots); then the common events.
int UiChapterEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);
// Module 8: actions 318-322, 323 and 326 and events 61-64 besides the common ones.
int UiLockActionHandler(DriverContext* ctx, WORD action, void* privateBlock);
int UiLockEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);
// Module 9: action 250 (the device's versions and job-control item group 1)
// besides the common ones.
int UiJobActionHandler(DriverContext* ctx, WORD action, void* privateBlock);
