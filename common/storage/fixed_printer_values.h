// The fixed printer-data values: the names of the driver's files for the
// spooler and the sibling libraries, the mark of the printer's name, the
// driver name, the help and log file names, and the write probe.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The printer-name mark is read into 261 characters (522 bytes).
inline constexpr DWORD kPrinterNameMarkChars = 261;

// "SPLUserModePrinterDriver" and "DriverIniFileName" (no terminator) from the
// context's constants, each when its slot is set, then "DriverGRFileName" and
// "DriverEDFileName". TRUE when the first two writes succeed.
BOOL StoreWriteDriverFileNames(HANDLE printer, DriverContext* ctx);
// "Permission" as REG_DWORD of the caller's size.
BOOL StoreWritePermission(HANDLE printer, const void* data, DWORD size);
// "KELPPrinterName" := the printer's current name.
BOOL StoreWritePrinterNameMark(HANDLE printer);
// "KELPPrinterName" into `buffer` (261 characters), or without one into the
// context's printer-name cache.
BOOL StoreLoadPrinterNameMark(HANDLE printer, WCHAR* buffer, DriverContext* ctx);
// The same into a caller buffer of 261 characters; FALSE for a null buffer.
BOOL StoreReadPrinterNameMark(HANDLE printer, WCHAR* buffer);
// The printer's identity ("KELPPrinterId", REG_SZ): made once, when the
// driver first sets the printer up, and never changed, so that it travels
// with the printer through every rename. The sections a printer keeps in the
// machine's files carry it (common/install/printer_rename.h).
inline constexpr DWORD kPrinterIdChars = 33;
// The identity into `id`: TRUE when the value is there, 1 to 32 characters of
// printable ASCII (anything else reads as none, with an empty `id`).
BOOL StoreReadPrinterId(HANDLE printer, WCHAR (&id)[kPrinterIdChars]);
// A new identity, made and written; FALSE (and an empty `id`) when it could
// not be written (a handle opened for use only may not).
BOOL StoreMakePrinterId(HANDLE printer, WCHAR (&id)[kPrinterIdChars]);
// "DriverName" := the spooler's driver name of the printer.
BOOL StoreWriteDriverNameValue(HANDLE printer);
// "DriverGRFileName" := the file name of the driver's driver path (the
// rendering library); FALSE, nothing written, when the path has no backslash.
BOOL StoreWriteRenderFileName(DriverContext* ctx);
// "HelpFileName" := the file name of the driver's help file.
BOOL StoreWriteHelpFileName(DriverContext* ctx);
// "DriverEDFileName" := "DriverEDFileName" of the driver INI's section
// "DriversFileName" (at most 25 characters); nothing when it is empty.
BOOL StoreWriteEdFileName(DriverContext* ctx);
// The print-log defaults, then with the flag "LogFileName" := the rendering
// library's file name with the extension "log".
BOOL StoreWriteLogFileName(BOOL write, DriverContext* ctx);

// The file-name part (after the last backslash) of the driver path and of the
// help file of DRIVER_INFO_3; FALSE (empty) when there is no backslash or the
// name does not fit.
BOOL SysGetDriverFileName(HANDLE printer, WCHAR* buffer, DWORD size);
BOOL SysGetHelpFileName(HANDLE printer, WCHAR* buffer, DWORD size);
