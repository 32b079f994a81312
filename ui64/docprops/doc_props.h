// Document properties: the device-mode calls without a user interface, the
// two sheet callbacks and the exports that run a sheet through the common
// property-sheet service (UiSheetJoin::runSheet).
#pragma once

#include "platform/win32.h"

struct _PROPSHEETUI_INFO;

// The device-mode call without a sheet: 1,236 (the driver's device-mode size)
// for fMode 0 or no output device mode, else 1 when the output device mode
// was written, -1 on failure (the output untouched). The header's output size
// is read as the capacity of the output buffer and receives 1,236. `info`
// (level 2, or null) stays the caller's; `renamed` says the printer's name
// changed since its settings were stored.
LONG DocPropsNoSheet(DOCUMENTPROPERTYHEADER* header, const PRINTER_INFO_2W* info, BOOL renamed);

// DrvDocumentPropertySheets, DrvDevicePropertySheets, PrinterProperties,
// DrvDocumentProperties and DrvAdvancedDocumentProperties.
LONG UiDocumentPropertySheets(_PROPSHEETUI_INFO* info, LPARAM param);
LONG UiDevicePropertySheets(_PROPSHEETUI_INFO* info, LPARAM param);
BOOL UiPrinterProperties(HWND parent, HANDLE printer);
LONG UiDocumentProperties(HWND parent, HANDLE printer, LPWSTR device, DEVMODEW* out, DEVMODEW* in,
                          DWORD mode);
LONG UiAdvancedDocumentProperties(HWND parent, HANDLE printer, LPWSTR device, DEVMODEW* out, DEVMODEW* in);

// Builds a document header and runs the sheet with DM_PROMPT, else the call
// without a sheet (no printer information, as a renamed printer). The output
// device mode holds the driver's device-mode size.
LONG DocPropsRun(HWND parent, HANDLE printer, LPWSTR name, DEVMODEW* out, DEVMODEW* in, DWORD mode);
