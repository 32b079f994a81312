// The pictures of the pages: which resource library holds a picture id, its
// bitmap, and the colour adjustment that tints the page preview.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// 0 the user-interface library, 1 its language-neutral companion, -1 none.
int UiResPictureLibrary(LONG pictureId);
// The picture's bitmap from the library that holds it; null without the
// library or for an id of no library.
HBITMAP UiResLoadBitmap(DriverContext* ctx, LONG pictureId);

// Whether the display is a palette device: one that cannot show the colour
// RGB(0x33, 0x33, 0xFF) exactly. Asked once per process.
bool UiResIsPaletteDisplay();

// The six settings of the preview's colour adjustment; 50 is neutral.
struct ColourAdjust {
  LONG lightness, contrast, colourfulness, red, green, blue;
};
inline constexpr ColourAdjust kColourNeutral{50, 50, 50, 50, 50, 50};
// A colour through the adjustment; with `grey` the grey of the colour.
COLORREF UiResAdjustColour(const ColourAdjust& adjust, COLORREF colour, BOOL grey);
