// The custom paper-size module (module 3) without its windows: the answers
// to the numeric-control events and to the device-mode merge and writer,
// which keep the exact 0.01-inch custom size (kdmPaperINCHLength,
// kdmPaperINCHWidth) beside the size in 1/1200 inch while the display unit
// is inch; and the actions of the input and list dialogs.
#pragma once

#include "platform/win32.h"

struct DialogItem;

struct DriverContext;

// Inch mode: dmPaperSize is the custom size (256), the display unit is inch
// and the input dialog edits the paper size (wdmInputFreeSizeType 1).
BOOL UcfCustomSizeInchMode(DriverContext* ctx);

// The exact inch values pulled into the display range of the input items
// (1041): the display value of kdmPaperFreeSizeLength (and Width) goes to the
// range's bound when the device value is inside the item's description range
// but its display value is not; it is stored into kdmPaperINCHLength (Width)
// when it differs.
void UcfCustomSizeClamp(DriverContext* ctx);

// Events 38-47, 51 and 55, each answered (1); the inch steps run only in
// inch mode:
// 38, 40 (UcfItemValueEvent): a length edit of 1041 shows kdmPaperINCHLength,
//   a width edit kdmPaperINCHWidth; 39: a spin's display value is stored
//   into them; 43: the same for the spins of 1041;
// 41, 55 (UcfItemDeviceEvent): the display value of a 1/1200-inch value;
// 42: UcfCustomSizeClamp;
// 44 (the device mode): the exact inch fields from dmPaperLength and
//   dmPaperWidth (0.1 mm, truncated to 0.01 inch);
// 45 (DmPaperExtentEvent): dmPaperLength and dmPaperWidth from the exact
//   inch fields (rounded up to 0.1 mm), answered;
// 46 (UcfItemRangeEvent): the paper-size table's range of a custom-size item;
// 47 (UcfItemActionEvent): after a confirmed list dialog (1017) the ten
//   custom sizes go to their per-slot options; the paper-size combo (2017)
//   and the output-size combos (2023, 2053) bring the paper keys up to date;
// 51 (UcfItemAnswerEvent): the size edits compare at two decimals.
int UcfCustomSizeEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);

// Actions 200-205 of the user-interface library's module (answered), any
// other 0: 200/201 bind the input items of 1041 to the paper-size or the
// print-size options; 202 a length below its width changes places with it
// (list entry, paper size, print size; the exact inch fields in inch mode);
// 203/204 the tray of the user-defined paper code of dmPaperSize /
// kdmOutPaperSize becomes dmDefaultSource; 205 the entry in edit is stored.
int UcfCustomSizeActionHandler(DriverContext* ctx, WORD action, void* privateBlock);

// The first item of a triple in the custom-size input dialog: the one shown,
// else the first one the dialog has.
const DialogItem* UcfCustomSizeFirstItem(DriverContext* ctx, const WORD (&ids)[3]);
