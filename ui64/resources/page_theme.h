// The page's themed background behind the transparent parts of pictures:
// with visual styles in force, a property page shows the texture of the
// theme's tab body, and a picture on it shows that texture where it is
// transparent. The theme library is loaded by name for each use and freed
// again; without it (or without a theme) the pictures stand on a colour.
#pragma once

#include "platform/win32.h"

// The version of the common controls as major x 100 + minor, from their
// DllGetVersion; 0 when the library or the export cannot be had.
UINT UiResComctlVersion();

// Whether a picture drawn for a window of `page` may stand on the page's
// themed background: the page is a property page (not a dialog of its own),
// `noTheme` is off, visual styles are active, the common controls are of
// version 6 or later, the theme has the tab class for the page, and the
// background colour asked for is the system's button face.
bool UiResThemedBackgroundUsable(HWND page, BOOL noTheme, COLORREF background);
// Draws the background of `window`'s parent (the page) into `dc`, whose
// point (0, 0) is `origin` of the window's client area, over the rectangle
// `area` of `dc`. False when the theme library or its function is missing.
bool UiResDrawPageBackground(HWND window, HDC dc, POINT origin, const RECT& area);
// Fills the rectangle `area` of `dc` with what `window`'s page gives a static
// control to paint on (WM_CTLCOLORSTATIC), where the page is a property page
// whose brush is not the button face's (a themed page's texture that the
// theme library's own background cannot be had for). False, and nothing
// drawn, otherwise.
bool UiResFillWithPageBrush(HWND window, HDC dc, const RECT& area);
// True while a control has the page draw its background into the control's
// DC: the page's erase is then only paint, not the page's refresh (which
// would ask the control to paint again).
bool UiResDrawingPageBackground();
