// Spin controls (kinds 23 and 81: vertical scroll bars beside a numeric
// field) bound to the field's option: the range comes from the option node
// the binding gave them (the linked field's), the position shows the value,
// and a step stores the new value at once (no rules run) and repaints the
// field. Items with flag 0x80000000 step in the display unit. A feature
// module may give the range (event 46, in the option's own unit; a spin in
// the display unit takes it converted).
//
// Scroll bars, sliders and trackbars (kinds 82, 84, 85) come with the rest of
// the control kinds.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

int CtlSpinInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
void CtlSpinRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
// WM_VSCROLL from this control.
int CtlSpinMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp, LPARAM lp);
