// What the PDEV tells the graphics engine about the device: the GDIINFO
// capabilities and the DEVINFO with its default fonts, dither format and
// default palette.
#pragma once

#include "platform/win32.h"

struct PdevRecord;

inline constexpr ULONG kGdiInfoMax = 320;

// Fills the caller's GDIINFO (at most min(size, 320) bytes) from the PDEV's
// settings; stores the surface size in the PDEV.
void PdevFillGdiInfo(PdevRecord* pdev, void* gdiInfo, ULONG size);
// Fills the caller's DEVINFO (its size) and makes the default palette; FALSE
// when the palette cannot be made.
BOOL PdevFillDevInfo(PdevRecord* pdev, void* devInfo, ULONG size, ULONG patternSize);
// The halftone pattern-size code of two resolutions (the lower decides);
// `reduce` takes the next smaller code.
ULONG PdevHalftonePatternSize(ULONG xres, ULONG yres, BOOL reduce);
// The charset of a code page (0 when the table has none), and the table's
// other direction.
BYTE PdevCharsetCodePage(UINT codePage);
UINT PdevCodePageOfCharset(BYTE charset);
// The engine's current ANSI code page.
UINT PdevCurrentCodePage();
// Dither cell of a halftone pattern-size code.
USHORT PdevDitherSize(ULONG patternSize);
