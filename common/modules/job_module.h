// The job module (module 9) as far as it works without a user interface.
// Every library answers action 901, the judge hook 1404 (judge_hooks.h) and
// the events here; the user-interface and query libraries answer events 17
// and 21 besides, the user-interface library also actions 250 and 324 and
// event 14.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;

inline constexpr WORD kUcfActionCopiesToSheetCycle = 901;

// Action 901: when dmCopies (signed 16-bit) is above 0, kdmSeparationSheetCycle
// := dmCopies. Answers 1 for 901, 0 for any other action.
int UcfJobActionHandler(DriverContext* ctx, WORD action, void* privateBlock);

// The events the job module answers in every library (1), others 0:
// - 30 (block: a pointer): the pointer is cleared; the answer makes the
//   device capabilities keep the resolutions the rules disable;
// - 32 (DmOptionDefaultEvent): the value becomes the description default of
//   the key's option, in its stored form for a PickOne option;
// - 34 (UcfParentDialogEvent): a colour sub-dialog of the custom-quality
//   sheet was cancelled: the captured colour modes come back
//   (UcfJobRestoreCapturedModes);
// - 35 (UcfParentDialogEvent): it was confirmed: the capture is dropped;
// - 54 ({DWORD value}): value := 1, the standard size is Letter or A4;
// - 66 (UcfDialogItemEvent): on the edit page, the copy-guard items and the
//   watermark items are forced disabled while their interface-control
//   switches are on;
// - 67 (UcfItemEvent): the item is marked so that the next refresh does not
//   initialise its list again.
int UcfJobEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);

// Event 21 as the user-interface and query libraries answer it: 1 (the
// device query reads the tray details).
int UcfJobAnswerTrayDetails();

// The colour-matching options the colour-matching module captured are put
// back, event 36 follows, the quality entry of the user print macro in use is
// saved, and event 35 drops the capture. Only for a parent dialog of the
// custom-quality sheet (flag 0x20).
void UcfJobRestoreCapturedModes(DriverContext* ctx, DialogDesc* parent);
// The capture byte := 0 for a parent dialog of the custom-quality sheet.
void UcfJobClearCapture(DriverContext* ctx, DialogDesc* parent);
