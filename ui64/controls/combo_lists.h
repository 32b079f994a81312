// Combo boxes (kinds 43 and the owner-drawn 48) and list boxes (42 and the
// owner-drawn 47 and 49) bound to an option: filled with the values of the
// item's option node that the rules allow, each entry carrying its value id
// as item data, the option's value selected, a new selection stored through
// the value-change pipeline. A value the rules show but lock is refused with
// the item's notice when the item's auxiliary list of tag 4 asks for it.
//
// The drawing of the owner-drawn entries comes with the rest of the control
// kinds; until then the entries show as the window layer draws them.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

int CtlComboInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
// Selects the entry of the option's value, or clears the selection.
void CtlComboSelectValue(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
// Kind 48: the same, only while the option's key carries its change mark and
// without clearing.
void CtlComboRefreshSelection(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
int CtlComboCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp);

int CtlListInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
int CtlOwnerListInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
void CtlListSelectValue(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
int CtlListCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp);
