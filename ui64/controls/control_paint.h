// Drawing shared by the control kinds that paint themselves (pictures, owner
// drawn lists and combos, buttons, sliders, the preset and check lists):
// the paint DC slot, button faces and the pictures of the user-interface
// resource library. Everything is drawn through the window layer's device
// contexts, so what a kind paints is what the page shows.
#pragma once

#include "platform/win32.h"
#include "ui64/resources/paint_dc.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

// The DC a painter draws into is the paint DC slot's, else the window's own
// (DlgGetPaintDC, DlgReleasePaintDC).

// A button face (the one painter of every face the kinds draw): filled with
// the face colour; style 2 raised or pressed bevels, style 4 the picture
// halves (bits 4-5 the left one's, 6-7 the right one's); with a caption
// window, the caption the work area holds for the item's control centred on
// it in the window's font ("..." for a control without one, none for 0xFFFF,
// a triangle for "<" and ">", embossed while the window is disabled); a
// focus frame inside when focused. Answers the caption's width.
int DlgDrawButtonFace(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, HWND caption, HDC dc,
                      RECT rect, UINT style, BOOL pressed, BOOL focused);
inline constexpr UINT kFaceBevels = 2;
// A rectangle filled and framed in one colour.
void DlgFillColourRect(HDC dc, const RECT* rect, COLORREF colour);
// The text's extent; without a text the average character width and height.
void DlgTextExtent(HDC dc, const WCHAR* text, SIZE* size);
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
