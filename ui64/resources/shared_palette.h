// The palette the pages share on a display of 256 colours: the re-coloured
// base pictures set its entries and realise it into the DC they draw on, so
// that their colours show as near as the display allows. On a display that is
// no palette device every call does nothing.
#pragma once

#include "platform/win32.h"

// With a null DC: non-null (1) when the display is a palette device, else
// null. With `index` 0-255: sets that entry. With `index` < 0: the palette of
// the entries set, selected into the DC (foreground) and realised; the answer
// is the palette that was selected before (the caller selects it back). The
// answer is null on a display without a palette.
HPALETTE UiResSharedPalette(HDC dc, int index, COLORREF colour);
// Whether the display is a palette device (asked once, kept for the process:
// a colour of RGB 0x33, 0x33, 0xFF that the display cannot show exactly
// means it is).
bool UiResIsPaletteDisplay();
// Forgets the answer and the palette (a test that changes the display).
void UiResResetSharedPalette();
