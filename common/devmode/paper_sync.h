// The paper the job is laid out on (source paper, the application's page) and
// the sheet it is printed on (destination paper), in device dots at the
// current resolutions: from the description's printable areas for standard
// papers, from the context's custom-size slots for the user-defined sizes.
//
// The device mode `w` these take is the context's own working device mode;
// options are stored into the context's settings.
#pragma once

#include "common/context/feature_modules.h"
#include "platform/win32.h"

struct DriverContext;

// A custom page longer or wider than this (1/1200 inch, about 3,276 mm) no
// longer fits the public device mode's 0.1 mm fields.
inline constexpr DWORD kDmFreeSizeOverLimit = 154771;

// Event 45 (kEventPaperExtentWrite, block DmPaperExtentEvent) is sent before
// a custom page's extent is written into the public fields.

// The source paper items (kdmSrcPaper...Dot, kdmSrcXOffset, kdmSrcYOffset)
// for a paper code mapped through the value map of `optionId`. The Ex form
// swaps a custom size's length and width in landscape.
void DmApplyPaperSize(DWORD code, WORD optionId, DriverContext* ctx, BYTE* w);
void DmApplyPaperSizeEx(DWORD code, WORD optionId, DriverContext* ctx, BYTE* w);
// The destination paper items (kdmDstPaper...Dot, kdmDstXOffset,
// kdmDstYOffset and the extent in 0.1 mm); 1024 follows dmPaperSize.
void DmApplyOutPaperSize(DWORD code, WORD optionId, DriverContext* ctx, BYTE* w);
void DmApplyOutPaperSizeEx(DWORD code, WORD optionId, DriverContext* ctx, BYTE* w);
// The source paper items for a page given by dmPaperLength and dmPaperWidth.
void DmComputePaperDots(BYTE* w, DriverContext* ctx);

// Fills the custom-size slot of a user-defined paper code (the two free
// sizes from their device-mode keys, the ten stored sizes from the stored
// list through DevmodeSeams::loadCustomSize) and makes it the current custom
// size (wdmFreeSize...). Nothing for other codes.
void DmLoadCustomPaperSlot(DriverContext* ctx, WORD code);
// The same, and the slot becomes the source custom size (wdmSrcFreeSize...).
void DmLoadSourceCustomPaperSlot(DriverContext* ctx, WORD code);

// The tray of a custom paper code (256, 384-393, 448): mode 0 answers it,
// mode 1 stores it into dmDefaultSource and answers 1, other modes 0. Any
// other code: 0.
int DmApplyUserPaperTray(DriverContext* ctx, DWORD code, int mode);
