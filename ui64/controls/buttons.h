// Push buttons (kinds 21 and 24): a press runs the item's alert and action
// rules; owner-drawn faces show a caption from the caption table (or two
// strings for the two-line kind) and the pictures of the values the rules
// allow. An auto-repeat button (an auxiliary list of tag 5) steps the values
// of other items while it is held (the window procedure drives it).
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

int CtlButtonInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
int CtlCaptionButtonInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
int CtlButtonCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp);
// WM_MEASUREITEM and WM_DRAWITEM of the button (other messages 0).
int CtlButtonMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                     LPARAM lp);
// The window procedure of kinds 21 and 24: CtlWindowProc when the window
// carries its item, else 0.
LRESULT CALLBACK CtlButtonWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);
// One step of an auto-repeat button: each target of its tag-5 list takes its
// value plus the step, kept within its range (no rules run). 1.
int CtlRepeatStep(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
// The caption string of a button's control: 0xFFFF for none, 0 when the
// control is not in the caption table.
WORD CtlButtonCaption(WORD controlId);
