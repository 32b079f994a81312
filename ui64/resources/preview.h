// The composed previews of the pages: the pictures of a composition drawn
// into one back buffer (placed by the picture table, their transparent parts
// over the composition's background, the base picture tinted by the colour
// adjustment), the watermark and copy-guard overlays drawn over them as they
// will come out on paper, and the whole shown with a single copy.
#pragma once

#include "platform/win32.h"
#include "ui64/resources/pictures.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

// Arms the double buffering: the pictures drawn until UiResEndPreview go to
// one back buffer.
void UiResBeginPreview(DriverContext* ctx);
// Shows the back buffer in the window or the rectangle (stretched from the
// base picture's size when a base picture fixed it) and disarms.
void UiResEndPreview(DriverContext* ctx, HWND window, const RECT* rect);
// One picture of a composition, into the window's client area or the
// rectangle (then centred in it); the placement flags combine with the
// picture table's row (a background picture of the row goes first). With
// `noTheme` its transparent parts never show the page's themed background.
// False when there is no such picture.
bool UiResDrawPreview(DriverContext* ctx, DialogDesc* page, DialogItem* item, HWND window, const RECT* rect,
                      LONG pictureId, DWORD flags, BOOL noTheme = FALSE);

// The composition values: the colour adjustment of the base picture and the
// background behind the transparent parts.
void UiResSetPreviewAdjust(const ColourAdjust& adjust);
void UiResSetPreviewBackground(COLORREF colour);
// The next picture of the composition is drawn by the alternate drawer
// (a module gave its level: it goes over what is drawn).
void UiResSetPreviewAlternate();
// The back buffer of the armed preview and its size; null when none.
HDC UiResPreviewBuffer(SIZE* size);

// The overlays a feature module draws into the armed preview: the page is
// `width` x `height` preview pixels centred on `pageRect` (the preview
// picture's rectangle).
void CtlDrawWatermarkPreview(DriverContext* ctx, DialogItem* item, LONG width, LONG height,
                             const RECT* pageRect);
// The image stamp: the bitmap file `path` in its size on paper (the scale in
// percent at the printer's resolution) turned into preview pixels of a page
// whose shorter side is `shorter` dots, drawn into the overlay `dc` of
// `overlay` pixels, tiled from the top left or placed once by the position
// code, stretched. A file that cannot be read or is damaged draws nothing.
void UiResDrawStampImage(HDC dc, const SIZE& overlay, const WCHAR* path, LONG scale, LONG resolution,
                         LONG shorter, bool tile, LONG position);
void CtlDrawCopyGuardPreview(DriverContext* ctx, DialogItem* item, LONG width, LONG height,
                             const RECT* pageRect);
