// The paint DC slot: while it holds a DC (a control's WM_PAINT DC, or a
// caller's that a picture is painted into) every painter of the pages draws
// into it instead of fetching the window's own. One slot per thread: a sheet
// runs on one thread.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Puts `dc` into the slot (null empties it) and answers the DC it held, so
// that a painter can put that back.
HDC DlgSetPaintDC(HDC dc);
// The DC the slot holds (null: none).
HDC DlgPaintDCSlot();
// The slot's DC, else the window's own DC clipped to its client area (null
// without a window).
HDC DlgGetPaintDC(DriverContext* ctx, HWND window);
// Gives back a DC of DlgGetPaintDC: the window's own is released, the slot's
// is left to its owner.
void DlgReleasePaintDC(DriverContext* ctx, HWND window, HDC dc);

// The window whose own WM_PAINT the control procedure is handling on this
// thread (null outside one). A painter reached for another reason (a page's
// refresh, the message of a window round it) has its window painted in the
// window's own WM_PAINT instead: painted now, from outside that paint, it
// would be drawn over by what is being painted (the page's background, a
// group box) and left validated.
HWND DlgSetOwnPaintWindow(HWND window);
HWND DlgOwnPaintWindow();
