// The bridge between the sheet callbacks and the dialog table: the common
// property-sheet service bound by name to run a sheet, and the property pages
// of a sheet made from the context's dialog records.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Sheet masks of PageCreateSheetPages.
inline constexpr WORD kSheetMaskDocument = 0x1;
inline constexpr WORD kSheetMaskPrinter = 0x2;

using DlgSheetCallback = PFNPROPSHEETUI;

// Loads "compstui.dll", calls its CommonPropertySheetUIW with the four
// arguments and frees the library; the service's answer, or -1 when the
// library or its entry is missing (the callback is then never called).
LONG DlgRunCommonPropertySheet(HWND owner, DlgSheetCallback callback, LPARAM param, DWORD* result);

// One page per dialog of the context whose flags meet the mask and whose rule
// node does not disable it, in table order, each handed to the sheet service
// of the work area. The number of pages the service took (never negative);
// 0 without a context, a work area or the sheet service.
LONG PageCreateSheetPages(DriverContext* ctx, WORD mask);
