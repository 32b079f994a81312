// The control kinds of the property pages: one row per kind number that a
// dialog item names, each with its handlers (activate, init, refresh,
// command, message) and the window procedure put on its control. The dialog
// procedure, the page refresh and the feature modules never talk to a
// control directly: they call the dispatchers below with the item.
//
// A kind number without a row is refused: its control gets no handling and
// keeps what its template made; the debugger's output says which control
// and kind it was (CtlKindRefusal).
#pragma once

#include "common/tables/dialog_aux_lists.h"  // kAuxLockedValues, kAuxTabPages and the list layouts
#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;
struct DescOptionNode;
struct DescValueEntry;

using CtlActivateFn = int (*)(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                              LPARAM lp);
using CtlInitFn = int (*)(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
using CtlRefreshFn = void (*)(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
using CtlCommandFn = int (*)(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp);
using CtlMessageFn = int (*)(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                             LPARAM lp);

struct ControlKind {
  WORD kind;
  CtlActivateFn activate;
  CtlInitFn init;
  CtlRefreshFn refresh;
  CtlCommandFn command;
  CtlMessageFn message;
  WNDPROC windowProc;
};

// Control kinds the framework names.
inline constexpr WORD kKindStatic = 1;
inline constexpr WORD kKindPicture = 2;
inline constexpr WORD kKindIcon = 3;
inline constexpr WORD kKindGroupBox = 4;
inline constexpr WORD kKindButton = 21;
inline constexpr WORD kKindCheckBox = 22;
inline constexpr WORD kKindSpin = 23;
inline constexpr WORD kKindRadio = 41;
inline constexpr WORD kKindList = 42;
inline constexpr WORD kKindCombo = 43;
inline constexpr WORD kKindOwnerList = 47;
inline constexpr WORD kKindOwnerCombo = 48;
inline constexpr WORD kKindCheckList = 49;
inline constexpr WORD kKindPresetList = 50;
inline constexpr WORD kKindText = 61;
inline constexpr WORD kKindText2 = 62;
inline constexpr WORD kKindNumber = 63;
inline constexpr WORD kKindSpin2 = 81;
inline constexpr WORD kKindScrollBar = 82;
inline constexpr WORD kKindSlider = 84;
inline constexpr WORD kKindTrackbar = 85;
inline constexpr WORD kKindTab = 104;
inline constexpr WORD kKindTree = 105;

inline bool CtlIsListKind(WORD kind) { return kind >= kKindList && kind <= kKindCheckList; }
inline bool CtlIsSpinKind(WORD kind) { return kind == kKindSpin || kind == kKindSpin2; }

// Tags of the auxiliary lists.
inline constexpr WORD kAuxColourSliders = 1;
inline constexpr WORD kAuxSteps = 3;
inline constexpr WORD kAuxRepeat = 5;
inline constexpr WORD kAuxOverview = 8;
inline constexpr WORD kAuxTwoLines = 9;

// Item flags the kinds read.
inline constexpr DWORD kItemFlagNoArrowSteps = 0x200000;
inline constexpr DWORD kItemFlagShortText = 0x400000;
inline constexpr DWORD kItemFlagKeepBlanks = 0x800000;
inline constexpr DWORD kItemFlagNoReinit = 0x4000000;
inline constexpr DWORD kItemFlagValuePictures = 0x8000000;
inline constexpr DWORD kItemFlagHiddenTrigger = 0x20000000;  // Ctrl+Shift right double click: event 14
inline constexpr DWORD kItemFlagDisplayUnit = 0x80000000;

// Message the combo kinds post to themselves when their list drops down with
// entry 1-3 selected.
inline constexpr UINT kMsgComboDropped = 0x8005;

// The row of a kind, or none.
const ControlKind* CtlFindKind(WORD kind);
// The rows in table order and their count.
const ControlKind* CtlKindTable(size_t* count);
// Why an item's kind is refused (its kind has no row), into `out`; the
// length of the reason, 0 when the kind has its row.
size_t CtlKindRefusal(const DialogDesc* dialog, const DialogItem* item, WCHAR* out, size_t capacity);
// The last item of the dialog, in table order, whose shown window holds the
// screen point (left and top inclusive, right and bottom exclusive).
DialogItem* CtlItemAtPoint(const DialogDesc* dialog, int x, int y);
// The item's auxiliary list when its first word is the tag, else none.
const WORD* CtlAuxList(const DialogItem* item, WORD tag);

// The page initialisation of one control: the module hook chain may take it
// (WM_INITDIALOG for the item answered 1: nothing else, 0); the kind's window
// procedure goes on the control once per binding of the window, with the item
// in the control's user data; then the kind's init handler.
int CtlInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
// Shows the item's value again (the module chain first, with WM_PAINT).
void CtlRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
// The kind's command handler, without the module chain.
int CtlCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp);
// The dialog procedure's entry for WM_COMMAND: the module chain, then the
// kind when the command is this item's; a handled command posts WM_PAINT to
// the page.
int CtlOnCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp);
// The kind's message handler.
int CtlMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp, LPARAM lp);
// The dialog procedure's entry for the other messages of a control.
int CtlOnMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp, LPARAM lp);

// The entries of a combo box in order, and the first whose item data equals
// `data` selected with a simulated selection change; nothing when none does.
void CtlSelectComboByData(DriverContext* ctx, DialogDesc* dialog, WORD controlId, LPARAM data);

// The item's control: its window, else the template's control of the open
// dialog; none when neither exists.
HWND CtlWindowOf(const DialogDesc* dialog, const DialogItem* item);

// The limits and format of a numeric or text item, from its option node:
// the Numeric data block (unit string, character count, decimal divisor,
// style word, minimum, maximum) or the String data block (its length limit,
// character class as the flag word and display flags as the style word).
struct CtlRange {
  WORD unitString;
  WORD chars;
  WORD third;  // numbers: the decimal divisor; texts: the flag word
  WORD style;  // 256: a password field
  LONG minimum;
  LONG maximum;
};
inline constexpr WORD kRangeStylePassword = 256;
inline constexpr WORD kRangeAlphanumeric = 2;
bool CtlGetRange(const DescOptionNode* node, CtlRange* range);

// The first value entry of a Pick node (walk on with OptNextValueEntry, read
// the ids with OptGetEntryValueId); none for other kinds or without a node.
const DescValueEntry* CtlFirstValueEntry(const DescOptionNode* node);
