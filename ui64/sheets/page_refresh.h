// The page refresh: brings every control of a dialog in line with the
// settings and the rules. Visibility (the first judge hides), enable state
// (hidden items are disabled too; else the second judge or a feature module
// decides), the notice icon beside a disabled or locked control, lists
// filled again when their rules changed, the values shown again, and the
// focus moved off a control that became disabled. A partial refresh touches
// only what changed (the option keys' change marks, the rule state, the
// dependencies of pictures and custom sizes) and what needs painting; a full
// one marks every key changed first. While a preset is selected, a change of
// a setting the preset holds turns the selection to "no preset".
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

// Does nothing without a dialog, while the page waits for its relayout or
// while a refresh runs (a refresh from inside a refresh is dropped).
void PageRefresh(DriverContext* ctx, DialogDesc* dialog, BOOL full);

// Event 66 (kEventItemRefreshed) is sent per refreshed item when capability
// 10 is in the build.

// The notice icon of an item: a 20 x 20 static picture at the control's left
// edge whose click tells why the control is disabled or locked. Created once;
// destroying removes it.
void PageCreateNoticeIcon(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
void PageDestroyNoticeIcon(DialogDesc* dialog, DialogItem* item);
// The item's notice icon, or none.
HWND PageFindNoticeIcon(const DialogDesc* dialog, const DialogItem* item);
