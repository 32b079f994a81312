// The binding of a context's dialog items to their option keys and rule
// nodes, once per context: every item's key (the key whose symbol is the
// item's UI id, else the option the NAME table gives that symbol) and node
// (the description node of that symbol), the attribute flags of keys and
// items, the controls that share one option, the preset name and comment,
// the stamp and the user quality of the settings, and a snapshot of the
// settings as the sheet starts from them.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

// Binds every item of the context; `dialog` (none: the first dialog of the
// table) is the one whose items show whether the context is bound already.
// Without a compiled description no item gets a node and the binding runs
// again at the next call.
void DlgBindItems(DriverContext* ctx, DialogDesc* dialog);
// Items that a feature module or plug-in adds to a dialog of the context,
// appended to the dialog's items: the framework binds, initialises,
// refreshes and dispatches them as the table's own (a context bound already
// binds them at once: key and rule node by UI id, second id). A module adds
// them before the dialog's controls are initialised, at event 12 or at the
// dialog's WM_INITDIALOG, and creates their windows with the control ids
// then. FALSE (nothing added) for an unknown dialog, no items, a dialog
// whose controls are initialised (each holds its item), or without memory.
BOOL DlgAddItems(DriverContext* ctx, WORD dialogId, const DialogItem* items, SHORT count);

// The attribute step of the binding: the keys' user-interface flags, the
// items' flags, the shared value maps, UI ids, storage and auxiliary lists.
void DlgSetAttributeFlags(DriverContext* ctx);

// Item flags that make the next refresh initialise a control again when the
// context's change word carries the same bit (raised by stores of keys with
// the same user-interface flag).
inline constexpr DWORD kItemReinitSource = 0x10000;
inline constexpr DWORD kItemReinitPaper = 0x20000;
inline constexpr DWORD kItemReinitOutput = 0x100000;
inline constexpr DWORD kItemReinitFold = 0x1000000;
