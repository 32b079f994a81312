// What a context knows about its printer: name, driver name, whether it is a
// connection to another machine, and its attributes. Fetched once from the
// spooler and kept in the work area.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Takes the facts of a given printer information into the context where they
// are not known yet: remote state, printer name, driver name, attributes.
void CtxCachePrinterInfo(const PRINTER_INFO_2W* info, DriverContext* ctx);
// Fetches level 2 for the context's printer and caches its facts; FALSE when
// the fetch fails.
BOOL CtxQueryRemotePrinter(DriverContext* ctx);

// 1 connection to a server printer, 2 local (also when the fetch fails).
LONG CtxIsRemotePrinter(DriverContext* ctx);
DWORD CtxTestPrinterAttribute(DWORD mask, DriverContext* ctx);
BOOL CtxIsBidiEnabled(DriverContext* ctx);

// The cached printer name (also the INI section of per-printer keys); fetched
// on first use. Empty when the printer information cannot be had.
const WCHAR* CtxGetPrinterName(DriverContext* ctx);
// The cached driver name; when empty, the spooler's; when still empty,
// driver constants slot 49.
const WCHAR* CtxGetDriverName(DriverContext* ctx);

// Copies text into a field of `size` characters when it fits whole; leaves
// the field as it was otherwise. Returns TRUE when copied.
BOOL SysCopyIfWhole(WCHAR* field, DWORD size, const WCHAR* text);
