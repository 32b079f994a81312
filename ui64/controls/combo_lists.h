// Combo boxes (kinds 43 and the owner-drawn 48) and list boxes (42 and the
// owner-drawn 47 and 49) bound to an option: filled with the values of the
// item's option node that the rules allow, each entry carrying its value id
// as item data, the option's value selected, a new selection stored through
// the value-change pipeline. A value the rules show but lock is refused with
// the item's notice when the item's auxiliary list of tag 4 asks for it.
// The owner-drawn kinds draw their entries: a locked value greyed with the
// list's lock picture, a value with a picture of its own beside it, the
// kind-47 lists that show pictures their values' pictures.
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
// WM_DRAWITEM of an owner-drawn combo entry (kind 48).
int CtlComboDrawItem(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                     LPARAM lp);
// WM_CTLCOLORLISTBOX and WM_DRAWITEM of an owner-drawn list (kind 47).
int CtlOwnerListMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                        LPARAM lp);
