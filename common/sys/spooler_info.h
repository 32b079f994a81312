// Spooler information with the size-query protocol. Each result is a
// zero-filled global-heap block that the caller frees with SysFree; null on
// any failure.
#pragma once

#include "platform/win32.h"

BYTE* SysGetPrinterInfo(HANDLE printer, DWORD level);
BYTE* SysGetPrinterDriverInfo(HANDLE printer, DWORD level);
// A copy of the printer's name (pPrinterName of a fresh level-2 fetch), or null.
WCHAR* SysGetPrinterNameCopy(HANDLE printer);
// A copy of a string as a zero-filled block, or null.
WCHAR* SysCopyString(const WCHAR* text);

// pServerName set: a connection to a printer of another machine. A failed
// fetch or a null record counts as not remote.
BOOL SysIsRemotePrinter(HANDLE printer);
BOOL SysIsLocalPrinter(HANDLE printer);
BOOL SysIsRemotePrinterInfo(const PRINTER_INFO_2W* info);
BOOL SysInfoHasServerName(const PRINTER_INFO_2W* info);

// The printer-data value "AdminChange" (4 bytes): 1 when it can be read and is
// non-zero, else 0; the value read goes to *value.
int StoreReadAdminChange(HANDLE printer, DWORD* value);
