// Small window helpers the feature modules' pages share: a sub-dialog a
// module opens itself, the module's warning boxes, and the list and combo
// boxes whose entries the modules fill.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

// Runs the sub-dialog `dialogId` modal over `parent` through the sheets'
// sub-dialog join; while the sheets have none, as a plain modal dialog of the
// user-interface resource library with the settings kept when it closes with
// OK or Yes (event 35, the parent page refreshed) and restored otherwise
// (event 34). The closing command; -1 when it could not be shown.
int UcfRunSubDialog(DriverContext* ctx, WORD dialogId, HWND parent);
// The same with the sheets' mask: 0x10 opens the nested sheet of the
// preset-editing pages (-1 while the sheets have no sub-dialog join).
int UcfOpenSubDialog(DriverContext* ctx, WORD mask, WORD dialogId, HWND parent);
// 1 when the command closes a dialog as confirmed.
inline bool UcfConfirmed(int command) { return command == IDOK || command == IDYES; }

// Warning box (exclamation, OK) with a UI string, owned by `owner`; the focus
// then goes to `focusControl` of the owner when it is not 0.
void UcfWarn(DriverContext* ctx, HWND owner, WORD stringId, WORD focusControl);

// The item's window, or none.
HWND UcfItemWindow(const DialogDesc* dialog, WORD controlId, DriverContext* ctx);
// The text of a UI string (empty without the library).
void UcfUiString(DriverContext* ctx, WORD stringId, WCHAR* buffer, int chars);
