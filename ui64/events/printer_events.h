// What the spooler tells the driver of a printer's life: a connection added
// or removed, a printer initialised after it was added, a printer deleted;
// and the upgrade of each printer when a newer driver replaces the old one.
#pragma once

#include "platform/win32.h"

// DrvPrinterEvent: the connection events run in the spooler's own security
// context (reverted before, the client impersonated again after; a failed
// return to the client fails the event), except the per-user steps of a new
// connection (the user's data folder, first-use upgrade and copies), which
// run as the connecting client once the machine's install is done; the
// initialise event reverts inside its handler, the delete event runs in the
// caller's. Other events: TRUE.
BOOL UiPrinterEvent(LPWSTR printerName, int event, DWORD flags, LPARAM param);
// DrvUpgradePrinter, level 1: the install check, then the driver's file
// names into the printer's data.
BOOL UiUpgradePrinter(DWORD level, LPBYTE info);

// The four handlers.
BOOL PevAddConnection(LPWSTR printerName);
BOOL PevDeleteConnection(LPWSTR printerName);
BOOL PevInitialize(LPWSTR printerName);
BOOL PevDelete(LPWSTR printerName);

// Job-control notices of a removed connection and of a deleted printer.
const DWORD* PevDeleteConnectionNotices(int* count);
const DWORD* PevDeleteNotices(int* count);
