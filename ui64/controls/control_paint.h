// Drawing shared by the control kinds that paint themselves (pictures, owner
// drawn lists and combos, buttons, sliders, the preset and check lists):
// the paint DC slot, button faces and the pictures of the user-interface
// resource library. Everything is drawn through the window layer's device
// contexts, so what a kind paints is what the page shows.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogItem;

// The paint DC slot: while it holds a DC (a WM_PAINT's, or a caller's that
// a picture is painted into) the painters draw into it instead of fetching
// the control's own DC. One slot per thread: a sheet runs on one thread.
HDC CtlPaintDc();
void CtlSetPaintDc(HDC dc);

// The DC a control is painted with: the slot's, else the control's own
// client DC (released by CtlEndDraw).
struct CtlDrawTarget {
  HWND window;
  HDC dc;
  bool own;
};
CtlDrawTarget CtlBeginDraw(HWND window);
void CtlEndDraw(const CtlDrawTarget& target);

// A button face: raised or pressed, with a focus frame inside when asked.
void CtlDrawFace(HDC dc, const RECT& r, bool pressed, bool focus);
// A filled bar (the signs of the sliders' buttons, separator lines).
void CtlFillBar(HDC dc, int left, int top, int right, int bottom, COLORREF colour);

// Picture flags.
inline constexpr UINT kCtlPictureCentred = 1;  // at its own size, centred in the rectangle
inline constexpr UINT kCtlPictureFill = 2;     // stretched over the rectangle
// Picture `id` of the context's user-interface library, else of its
// language-neutral companion, drawn into `r`; false when neither has it.
// A picture larger than the rectangle is scaled down to fit.
bool CtlDrawPicture(DriverContext* ctx, HDC dc, const RECT& r, WORD id, UINT flags);
// The size of picture `id`; false when there is none.
bool CtlPictureSize(DriverContext* ctx, WORD id, SIZE* size);
// The picture of a value; without one, the value's name framed in the
// rectangle (grey when greyed), so a value always shows as itself.
void CtlDrawValue(DriverContext* ctx, HDC dc, const RECT& r, WORD valueId, bool greyed);

// The item's visibility state is hidden (1) / its enable state is greyed.
bool CtlIsHidden(const DialogItem* item);
bool CtlIsGreyed(const DialogItem* item);
// The page window of an item: the dialog's window, else the control's parent.
HWND CtlPageOf(HWND control);
