// The printer's own default device mode, as the spooler keeps it in
// PRINTER_INFO_2, taken as the device-mode section of a settings block; and
// the machine's companion tools.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// TRUE when PRINTER_INFO_2 of the printer has a device mode.
BOOL StoreHasPrinterDefaultDevmode(HANDLE printer);

// Copies the 1,236 bytes of the context printer's default device mode into
// `out` when it is of the driver's public and private sizes (dmSize 220,
// dmDriverExtra 1,016) and the spooler's record holds all of it. FALSE, with
// `out` untouched, otherwise.
BOOL StoreCopyPrinterDefaultDevmodeTo(DriverContext* ctx, BYTE* out);
// The same over the device-mode section of the context's settings block.
BOOL StoreCopyPrinterDefaultDevmode(DriverContext* ctx);
// StoreCopyPrinterDefaultDevmodeTo when the private part also carries the
// driver's signature, private size and model; otherwise `out` is untouched.
BOOL StoreLoadPrinterDefaultDevmodeTo(DriverContext* ctx, BYTE* out);
// The same over the context's settings block.
BOOL StoreLoadPrinterDefaultDevmode(DriverContext* ctx);
// The same for a printer handle, without a context.
BOOL StoreLoadPrinterDefaultDevmodeOf(HANDLE printer, BYTE* out);

// The printer's default device mode as PRINTER_INFO_2 gives it: `out` gets as
// many of its bytes as `capacity` allows; the answer is the device mode's whole
// size (dmSize + dmDriverExtra, as far as the spooler's record holds it), 0
// when there is none.
DWORD StorePrinterInfoDevmode(DriverContext* ctx, BYTE* out, DWORD capacity);

// Companion tools registered on the machine: kind 2, the job-binding tool
// ("INSTALL_COUNT" non-zero), kind 8, the preview tool ("VERSION" non-zero).
// Any other kind, or a value that cannot be read, gives FALSE.
BOOL StoreIsCompanionInstalled(int kind);
