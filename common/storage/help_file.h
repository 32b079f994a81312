// The help file of the property sheets and the languages of the driver's help
// files: the help file's path in the driver directory, and the language code
// (or index) that the two letters before a help file name's extension give.
#pragma once

#include <cstdint>

#include "platform/win32.h"

struct DriverContext;

// Driver directory + the printer-data value "HelpFileName" when it can be read
// (a bare file name only); otherwise the user-interface library's path with
// "hlp" as its last three characters. In the work area's scratch text; empty
// when neither can be made.
const WCHAR* CtxGetHelpFilePath(DriverContext* ctx);

// From the file name of the driver's help file (its driver information).
const WCHAR* StrGetHelpLangCode(DriverContext* ctx);
DWORD StrGetHelpLangIndex(DriverContext* ctx);
// From the printer-data value "HelpFileName" of the context's printer.
const WCHAR* StrGetHelpValueLangCode(DriverContext* ctx);
DWORD StrGetHelpValueLangIndex(DriverContext* ctx);
// From the printer-data value "HelpFileName" of a printer handle.
const WCHAR* StrGetPrinterHelpLangCode(HANDLE printer);
// Each gives "us" or 1 when the name cannot be read.

// The help file's language code into the work area's language field: in
// settings mode 1 that of the driver's help file, else that of "HelpFileName".
void CtxGetHelpLangCode(DriverContext* ctx);
