// The sheet callbacks of the two property sheets: what the common
// property-sheet service asks of the document sheet and the printer sheet at
// each reason (start, title, result, end), the context a sheet keeps from its
// start to its end, and the commit of an accepted sheet.
#pragma once

#include "platform/win32.h"

struct _PROPSHEETUI_INFO;

// The document sheet; the initial parameter is a DOCUMENTPROPERTYHEADER.
LONG UiDocumentSheet(_PROPSHEETUI_INFO* info, LPARAM param);
// The printer sheet; the initial parameter is a DEVICEPROPERTYHEADER.
LONG UiPrinterSheet(_PROPSHEETUI_INFO* info, LPARAM param);

// The printer sheet's initial parameter.
struct DevicePropertyHeader {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
};
inline constexpr WORD kDevicePropertyNoPermission = 0x1;  // DPS_NOPERMISSION
