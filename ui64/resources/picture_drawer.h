// The one drawer of the pages' pictures: a picture of the resource
// libraries (by id or by name), a .bmp file or the overlay slot's bitmap,
// placed by the placement flags on an anchor of an area, its transparent
// parts (the pixels of its key colour) showing what is drawn already, the
// page's themed background or the composition's background colour, combined
// with what lies below by copy, AND or merge-paint where the flags ask; a base
// picture re-coloured by the colour adjustment (and the shared palette on a
// 256-colour display). While a preview is armed everything goes to its back
// buffer.
#pragma once

#include "common/lookup/picture_parts.h"
#include "platform/win32.h"
#include "ui64/resources/pictures.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

// The drawer's own flags beside the placement flags: for the cells of lists,
// combos and buttons, a picture fitted into the area.
inline constexpr DWORD kPictureScaledToFit = 0x10000;  // larger than the area: scaled down, proportions kept
inline constexpr DWORD kPictureStretched = 0x20000;    // stretched over the whole area

// The state of the composition being drawn (one sheet draws on one thread).
struct UiPreviewState {
  bool armed = false;  // the double-buffer switch
  HDC back = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ before = nullptr;
  SIZE size{};
  HWND backWindow = nullptr;  // the window the back buffer shows, and where its (0, 0) lies there
  POINT backOrigin{};
  bool baseKnown = false;
  SIZE base{};
  COLORREF background = RGB(255, 255, 255);
  ColourAdjust adjust = kColourNeutral;
  bool alternate = false;     // the next picture through UiResDrawPictureAdjusted
  HBITMAP overlay = nullptr;  // the overlay slot: the next picture with id 0 (not owned)
};
UiPreviewState& UiResPreviewState();

// What shows through a picture's transparent parts.
struct UiBackdrop {
  enum Kind { Colour, Destination, PageTheme, PageBrush } kind = Colour;
  COLORREF colour = RGB(255, 255, 255);
  // PageTheme, PageBrush: the window drawn on; the destination's (0, 0) is
  // `origin` of it.
  HWND window = nullptr;
  POINT origin{};
};

// Draws `picture` into the rectangle `to` of `dest` (stretched to it when
// its size differs), touching only what lies inside `clip`. Combined by the
// flags: 0x4 copied, 0x2000 ANDed, 0x4000 merge-painted, else its key
// pixels show the backdrop (0x1: what `dest` holds). `source` stands in for
// the picture's own bitmap (a re-coloured one); null: the picture's. False
// when nothing could be drawn.
bool UiResComposePicture(HDC dest, const RECT& to, const RECT& clip, UiPicture& picture, HBITMAP source,
                         DWORD flags, const UiBackdrop& backdrop);

// Where a picture of `size` lands in the area: at the anchor (x, y) of the
// area moved by the placement flags, or fitted into the area.
RECT UiResPictureLanding(const RECT& area, LONG x, LONG y, SIZE size, DWORD flags);

// The drawer. `rect` is the area, (x, y) the anchor in the area's own
// coordinates; `picture` is an id (MAKEINTRESOURCEW; 0 takes the overlay
// slot and centres it in the area), a .bmp path ("X:..."), or a picture name
// of the companion library. False when there is no such picture.
bool UiResDrawPicture(DriverContext* ctx, DialogDesc* page, DialogItem* item, HDC dc, const RECT* rect,
                      LONG x, LONG y, LPCWSTR picture, DWORD flags, BOOL noTheme);
// The alternate drawer a preview uses once for a picture whose level a
// module gave: over what is drawn, with non-zero flags fixing the base size
// and 0x2 re-colouring it.
bool UiResDrawPictureAdjusted(DriverContext* ctx, HDC dc, const RECT* rect, LONG x, LONG y, LONG pictureId,
                              DWORD flags);

// The overlay slot: a bitmap handed to the next picture drawn with id 0
// (the caller keeps it and deletes it; the slot is emptied when it is used).
void UiResSetOverlaySlot(HBITMAP bitmap);
