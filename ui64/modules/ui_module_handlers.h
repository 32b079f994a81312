// The user-interface library's action and event handlers of the feature
// modules: the common forms (common/modules) and what this library's modules
// answer besides, as far as it needs no window. The modules' window-message
// handlers join the table beside them.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

// The modules' window-message handlers (non-zero: the message was consumed).
// Module 0: the preset choosers and name fields of the pages, the preset
// page, the save-preset and maintenance dialogs.
int UcfPresetUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                       LPARAM lp, void* privateBlock);
// The sheets' preset commands 11111 (save as a new preset through the
// save-preset dialog) and 22222 (overwrite the selected preset); both then
// press the sheet's OK. Always 0.
// Module 1: the stamp list of the EDIT page and the stamp edit dialogs, the
// font lists of the text-stamp, header/footer and copy-protection dialogs.
int UcfWatermarkUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                          LPARAM lp, void* privateBlock);
// Module 1's events: 3 (the list buttons' state) and 7 (the previews).
int UiWatermarkEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);
// Module 2: the profile list of the colour-matching dialog.
int UcfCmmUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                    LPARAM lp, void* privateBlock);
// Module 3: the custom-size list (1017), the size input (1041) and the unit
// dialog's OK (1013).
int UcfCustomSizeUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                           LPARAM lp, void* privateBlock);
// Module 4: the chapter dialog (1044), the cover page (1042) and the cover
// dialogs' tray lists and labels.
int UcfChapterUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                        LPARAM lp, void* privateBlock);
// Module 4's actions: 300 (the page-list input of the chapter dialog), 301
// (the selected entry removed), 302 (all entries cleared), then the common ones.
int UiChapterActionHandler(DriverContext* ctx, WORD action, void* privateBlock);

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
