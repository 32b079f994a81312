// The paper lookups of the compiled description that need the current
// settings and the option validators: paper extents, printable areas, custom
// sizes and the paper of a size. A custom size is read after its slot is
// loaded (DmLoadCustomPaperSlot).
#pragma once

#include "platform/win32.h"

struct DriverContext;

struct DescExtent {
  LONG width;
  LONG height;
};

// Printable area and paper extent (0.1 mm) of a paper value at the current
// resolution and orientation; a record of the other orientation is turned by
// 90 degrees. 1, or 0 when the description has none.
int DescGetImageableArea(DriverContext* ctx, RECT* area, DescExtent* extent, WORD paperValue);
// The paper entry of the current choice of a paper option (0: dmPaperSize),
// swapped in landscape. 1, or 0 without an entry.
int DescGetPaperExtent(DriverContext* ctx, DescExtent* extent, WORD optionId);
// The extent of the current paper, custom sizes included.
int DescGetCurrentPaperExtent(DriverContext* ctx, DescExtent* extent);
// The extent of the output paper (kdmOutPaperSize; 1024 follows the page).
int DescGetOutPaperExtent(DriverContext* ctx, DescExtent* extent);
// The extent of a custom paper code: with currentPaper the source paper (in
// landscape swapped), without it the output paper. Always 1.
int DescGetCustomSizeExtent(DriverContext* ctx, DescExtent* extent, WORD paperCode, BOOL currentPaper);
int DescGetCustomPaperExtent(DriverContext* ctx, DescExtent* extent, WORD paperCode);
int DescGetCustomOutPaperExtent(DriverContext* ctx, DescExtent* extent, WORD paperCode);
// The stored code of the first paper whose size (or turned size) the given
// size matches; tolerant: it may exceed the table size by up to 1.7 mm. Papers
// the output size does not allow and custom codes are passed over. 0 when none.
WORD DescFindPaperBySize(DriverContext* ctx, LONG width, LONG height, BOOL tolerant);
