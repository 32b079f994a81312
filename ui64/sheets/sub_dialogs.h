// The sub-dialogs of the property pages: the one launcher of every modal
// sub-dialog, nested sheet and file dialog by dialog id, the per-dialog work
// of their closing buttons, the preset commands of the sheets, the reload of
// the preset page after a command, the control sizes of owner-drawn items and
// the built-in hook in front of the feature modules' window-message handlers.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

// Runs dialog `dialogId` with the settings saved in a snapshot: a file
// dialog (its flags), a nested sheet (a mask with a bit of 0xF0, or a page of
// the custom-quality sheet) or a modal dialog box over `parent`. Accepted:
// the changes stay, event 35 goes to the modules (with the record of the
// page that opened the dialog, as event 34 does) and the parent page is
// refreshed (and, but after the status and version dialogs, told that the
// sheet changed). Not accepted: the settings go back to the snapshot and
// event 34 goes to the modules. The result: -1 without the resource library
// (nothing else happens) or when the dialog service fails; 0 for an id that
// is not in the table or a cancelled file dialog; the closing command of a
// modal dialog (2 when cancelled); the result of the sheet or the file dialog.
int DlgOpenSubDialog(DriverContext* ctx, WORD mask, WORD dialogId, HWND parent);
inline constexpr WORD kSubDialogMaskPresetSheet = 0x10;
inline constexpr WORD kSubDialogMaskQualitySheet = 0x20;

// The per-dialog work of a closing button (the DlgPageJoins::closing join):
// 1 ends the dialog, 0 keeps it open with *result, -1 for the dialogs it has
// no work for (event 25 goes to the modules).
int DlgSubDialogClosing(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WORD command,
                        INT_PTR* result);
// The preset commands 11111 (save as a new preset) and 22222 (overwrite the
// selected one): the settings stored as the preset, then the sheet's OK
// pressed. 0 (the dialog procedure's result).
INT_PTR DlgPresetCommand(DriverContext* ctx, DialogDesc* dialog, HWND window, WORD command);
// After a command of the preset page 1001: the selected preset reloaded with
// the paper source, media type, output tray and colour the command left, and
// the preset list's action run; a key the reload leaves as it was keeps the
// change mark it had.
void DlgReloadPresetPage(DriverContext* ctx, DialogDesc* dialog);

// The control-size table's row of a control id, or none.
struct ControlSizeRow;
const ControlSizeRow* DlgFindControlSize(WORD controlId);
// WM_MEASUREITEM from the control-size table: TRUE when the control is listed
// (its positive width and height replace the measured ones).
BOOL DlgMeasureItem(MEASUREITEMSTRUCT* measure);

// The built-in hook before the modules' handlers (0 always): at the
// initialisation of the layout page and the options page it sets the texts
// the build's rules and capabilities choose.
INT_PTR DlgCommonInitHook(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT message);

// Puts the launcher, the common hook and the install's message box and
// sub-dialog into the seams of the common code.
void DlgInstallSubDialogSeams();
