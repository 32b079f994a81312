// The spooler's list of printers (EnumPrintersW), kept apart from the other
// spooler calls so that the few callers that list printers include it alone.
// On Windows the system's header declares it.
#pragma once

#if !defined(_WIN32)
#include "platform/include/win_spool.h"

// Levels 1, 2 and 4 of the printers of this machine: with PRINTER_ENUM_LOCAL
// its local printers, with PRINTER_ENUM_CONNECTIONS its connections (both:
// all), sorted by name. `name` must be null or empty (this machine).
WINBASEAPI BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                     LPDWORD pcbNeeded, LPDWORD pcReturned);
#endif
