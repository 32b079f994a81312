// The controls that show rather than edit: static texts that show a value
// (kinds 1, 4-6, 44-46, 64, 65, 83, 101, 102), pictures of the chosen values
// of an option (kind 2), icons of the current value (kind 3) and the tray
// labels (a tray's name, paper size, feed picture and media type). A click
// on a picture or icon steps its option to the next selectable value.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

void CtlStaticRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
// Invalidates the picture, whose WM_PAINT paints it (CtlPaintPicture).
void CtlPictureRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
void CtlIconRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
// Activate of kinds 2 and 3: the option takes its next value that the rules
// do not disable (wrapping once); 1 when a value was stored.
int CtlActivateNextValue(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                         LPARAM lp);
// Paints a picture item into its own window (dc and rect null) or into a
// caller's DC and rectangle.
void CtlPaintPicture(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, HDC dc, const RECT* rect);

// A picture sends the feature modules event 7 (UcfPreviewEvent) when it
// draws a page picture of the overlay lists, and event 29
// (UcfPictureOverlayEvent) when its control id is 0.

// The hot areas of a picture or icon: each value the item shows that the
// rules neither disable nor lock has its area where the picture table
// places that value's picture (on the base picture of the composition,
// scaled to the control, when one of the values is a base picture). The
// index in the picture table of the area under `at` (client coordinates of
// a control of `client` size); the last value's area wins. 0 when none is
// hit (the table's row 0 counts as no area). `hasAreas` (may be null) tells
// whether the item's values have any area at all.
int CtlPictureAreaAt(DriverContext* ctx, const DialogItem* item, POINT at, SIZE client, bool* hasAreas);

// Which overlay list a picture is on: 1 (a portrait page, overlay centred
// at 50 % x 69 %), 2 (a landscape page, 68 % x 50 %) or 0.
int CtlOverlayList(WORD pictureId);

// Tray labels: mode 0 the whole label, 1 without the media type, 2 the name
// only. WM_PAINT in the label's own paint (or with a DC in the paint slot)
// paints and answers 1; WM_ERASEBKGND, and WM_PAINT for any other reason (a
// page's refresh), invalidate the label, so that its own paint draws it
// after what is being drawn now, and answer 1; other messages 0.
inline constexpr int kTrayLabelFull = 0;
inline constexpr int kTrayLabelNoMedia = 1;
inline constexpr int kTrayLabelNameOnly = 2;
int CtlPaintTrayLabelEx(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, int tray,
                        int mode);

// A value-string format applied to an integer: the first integer
// conversion (%d, %i, %u, %x, %X, with flags, width and l) takes the value,
// "%%" is a percent sign, any other conversion is copied as it stands.
void CtlFormatValueText(const WCHAR* format, LONG value, WCHAR* out, size_t capacity);
