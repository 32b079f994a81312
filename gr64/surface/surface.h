// Surfaces and bands of a PDEV.
#pragma once

#include "platform/win32.h"

struct PdevRecord;

// Rows of a band: (307,200 / S) / 32 x 32 + 32 with S the bytes of a one-bit
// row of the page, at most the page's height.
LONG SurfBandHeight(LONG width, LONG height);
// The hooks the PDEV gives its surface.
FLONG SurfHooks(const PdevRecord* pdev);
// The finished band as an image record at (x, y) with `rows` rows of the page.
BOOL SurfPutBandImage(PdevRecord* pdev, SURFOBJ* band, LONG x, LONG y, LONG rows);
