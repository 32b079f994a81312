// The watermark-list module (module 1) and the font-substitution module
// (module 6) as far as they work without windows.
#pragma once

#include "platform/win32.h"

struct DriverContext;

inline constexpr WORD kUcfActionSaveStampInForce = 327;

// Action 327 (always answered): while watermarks are on and kdmWmID names a
// stored stamp, the stamp options are saved as that stamp. Other actions 0.
int UcfWatermarkActionHandler(DriverContext* ctx, WORD action, void* privateBlock);

// Event 3 (ItemStateEvent) for the printer-font list (item 2384): answered;
// on the document's font dialog (4004), or when no application called the
// driver (kdmCallSrc 0), the list is disabled and the decision taken. Other
// events and items 0.
int UcfFontEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);
