// The one dialog procedure of every property page and modal sub-dialog of the
// sheets, and the page procedure in front of it. DlgProc finds the context
// and the dialog of a window, offers each message to the feature modules'
// hook chain, handles the sheet notifications, the closing buttons, the
// sheet's OK command and the framework's private messages, and hands the
// rest to the control kinds.
//
// What other parts of the framework do for a page (binding the items, the
// page refresh, the control kinds, the relayout, the value-change pipeline,
// the info tips and help, the per-dialog checks of closing buttons, the
// preset commands, the sub-dialogs) joins through DlgPageJoins; a null entry
// skips its step or a plain form stands in, as each entry says.
// DlgDefaultPageJoins fills what is built (docs/sheets.md lists the rest).
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

// Private messages of the framework.
inline constexpr UINT kMsgShowAlert = 0x8001;  // wParam control id, lParam the alert record
inline constexpr UINT kMsgPressOk = 0x8003;    // as a WM_COMMAND id: press the sheet's OK
inline constexpr UINT kMsgPresetChanged = 0x8004;
inline constexpr UINT kMsgComboChanged = 0x8005;
inline constexpr UINT kMsgRelayout = 0x8006;
inline constexpr UINT kMsgRefused = 0x8007;
// Commands with a fixed meaning.
inline constexpr WORD kCmdHelp = 9;
inline constexpr WORD kCmdSaveNewPreset = 11111;
inline constexpr WORD kCmdOverwritePreset = 22222;
// Change flags of the context's change word.
inline constexpr DWORD kChangePresetSavePending = 0x800000;
// What the OK of a sheet the presets feature opens offers: saving as a new
// preset, overwriting the one in force, or (both raised) a button for each.
inline constexpr DWORD kChangePresetSaveAsNew = 0x80000000u;
inline constexpr DWORD kChangePresetOverwrite = 0x40000000u;
inline constexpr DWORD kChangePresetStore = 0x10000000;
// The action the dialog procedures raise when the document sheet is applied
// (their events are the feature modules' declarations: 14, 25, 28, 59-62).
inline constexpr WORD kActionDocumentApply = 326;

struct DlgPageJoins {
  // DlgBindItems: the context's items bound to their nodes and keys (once per
  // context). Null: nothing to bind.
  void (*bindItems)(DriverContext* ctx, DialogDesc* dialog);
  // PageRefresh (full or partial). Null: the page shows what its template holds.
  void (*refresh)(DriverContext* ctx, DialogDesc* dialog, BOOL full);
  // The control kinds: CtlInit, CtlOnCommand, CtlOnMessage (1 when the item's
  // kind handled it). Null: no item handles anything.
  void (*ctlInit)(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
  BOOL (*ctlOnCommand)(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp);
  BOOL(*ctlOnMessage)
  (DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp, LPARAM lp);
  // DlgRelayout of message 0x8006. Null: the page's children are shown as
  // the template placed them.
  void (*relayout)(DriverContext* ctx, DialogDesc* dialog, HWND window);
  // DlgOnValueChange without a store: non-zero when the item's rule refuses.
  // Null: nothing refuses.
  int (*onValueChange)(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
  // DlgShowAlert of message 0x8001. Null: no alert is shown.
  void (*showAlert)(DriverContext* ctx, HWND window, WORD controlId, LPARAM alert);
  // The per-dialog work of a closing button before the dialog ends (custom
  // sizes, presets, bitmap and overlay files): 1 ends the dialog, 0 keeps it
  // open with the result in *result, -1 for a dialog it has no work for.
  // Null or -1: event 25 goes to the modules and the dialog ends.
  int (*closing)(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WORD command, INT_PTR* result);
  // The preset commands 11111 and 22222. Null: they refuse (nothing saved).
  INT_PTR (*presetCommand)(DriverContext* ctx, DialogDesc* dialog, HWND window, WORD command);
  // Info tips, context help and the control-size table of WM_MEASUREITEM.
  // Null: no tip, no help, no size.
  void (*cancelTip)(DriverContext* ctx);
  void (*tipTimer)(DriverContext* ctx, HWND window, WPARAM timer);
  void (*contextHelp)(DriverContext* ctx, HWND window, UINT msg, WPARAM wp, LPARAM lp);
  BOOL (*measureItem)(MEASUREITEMSTRUCT* measure);
  // DlgOpenSubDialog: runs the dialog `dialogId` (a modal sub-dialog, a
  // nested sheet or a file dialog, by its flags) over `parent` with the
  // settings kept or dropped by how it closed; the closing command (2 when
  // cancelled). The value-change pipeline opens the dialogs the rules name
  // through it. Null: no sub-dialog opens (the rules' dialog is not shown and
  // no action guard is set).
  int (*openSubDialog)(DriverContext* ctx, WORD mask, WORD dialogId, HWND parent);
};
// The mask of sub-dialogs that rules and buttons open.
inline constexpr WORD kSubDialogMask = 4;
DlgPageJoins& DlgPageJoinsInUse();
DlgPageJoins DlgDefaultPageJoins();
// What the control kinds reach through their joins (CtlPageJoinsInUse,
// ui64/controls/control_joins.h): the value-change pipeline, the page refresh
// and the info tips of the sheets. The sheets put it in as the library starts.
struct CtlPageJoins;
CtlPageJoins DlgControlJoins();

INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK DlgProc(HWND window, UINT message, WPARAM wp, LPARAM lp);

// The dialog's own rule, run as a button of the dialog (an item of no control
// bound to the dialog's rule node) with the sheet accepted: TRUE when it
// refuses (a Cancel of its alert, or a rule that dropped the acceptance).
// The Apply of a page and the preset commands ask it.
BOOL DlgDialogRuleRefuses(DriverContext* ctx, DialogDesc* dialog);
// Clears the action guard on a closing message (PSN_APPLY, PSN_RESET, or a
// command 1, 2, 6, 7, 8).
void DlgClearPendingOnClose(DriverContext* ctx, UINT message, WPARAM wp, LPARAM lp);
// Empties the text of a control of a dialog while the dialog has a window
// (the commit's network-key field).
void DlgClearControlText(DriverContext* ctx, WORD dialogId, WORD controlId);
// 1 when any option key carries a changed mark.
int DlgAnyKeyChanged(DriverContext* ctx);
void DlgClearKeyChanges(DriverContext* ctx);
