// What the device-configuration query left for a printer: the printer-data
// values "BidiFlag", "BidiFunc" and "BidiExFlag" when the caller may write
// the printer's data, otherwise the printer's section of the client-state INI
// (KC10T731.ini in the machine data folder); the decision the document sheet
// takes when it opens (the remembered results or a new query) and the
// one-time copy of the device's default trays into the document settings.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// A device query may run for this model: capability 37 is off and the model
// INI's "bIsBIDISupportForKELP" reads 1 (or "bIsBIDISupportForKELPModel",
// with `modelCheck`), only for a model INI path with a drive letter.
BOOL BidiModelFlag(DriverContext* ctx, BOOL modelCheck);
// kdmBiDirect := 1 when capability 37 is off and the model supports the query, else 0. 1.
int BidiSetSupportFlag(DriverContext* ctx);
// The feature modules run an update (event 17 with the window); their answer.
int BidiRequestUpdate(DriverContext* ctx, HWND window);
// The document sheet opens: the remembered results, or a new query.
int BidiPrepareSheet(DriverContext* ctx, HWND window);

// A query has succeeded for the printer: the client-state INI's flag when it
// holds one (not in client mode), else bit 0 of the printer's "BidiFlag".
BOOL BidiQuerySucceeded(DriverContext* ctx);
// The device's default trays: whether they were copied into the document
// settings (yes also when the printer's data cannot be written), the copy,
// and its mark on OK of the document sheet; the copy and the mark only after
// a successful query.
BOOL BidiDefaultsApplied(DriverContext* ctx);
void BidiApplyDefaultTrays(DriverContext* ctx);
// The copy alone: the printer's default cover, multi-purpose, reverse-cover
// and chapter trays into the document settings, unless the printer has a
// batch-install settings file (FALSE then, nothing copied).
BOOL BidiCopyDefaultTrays(DriverContext* ctx);
void BidiMarkDefaultsApplied(DriverContext* ctx);

// Printer data. A value that cannot be read counts as 0.
BOOL BidiPrinterFlagOn(HANDLE printer);
BYTE BidiPrinterFunc(HANDLE printer);
BOOL BidiPrinterExFlagOn(HANDLE printer);
BOOL BidiWriteFlag(HANDLE printer, DWORD value);
BOOL BidiWriteFunc(HANDLE printer, BYTE value);
BOOL BidiWriteExFlag(HANDLE printer, DWORD value);
// Reads "BidiFlag" and writes the same bytes back: whether the caller may
// write this printer's data.
BOOL BidiRewriteFlag(DriverContext* ctx);

// The printer's section of the client-state INI. Each answers 0 and changes
// nothing when the file cannot be named.
BOOL BidiClientIniPath(DriverContext* ctx, WCHAR (&path)[MAX_PATH + 1]);
int BidiLoadClientSection(DriverContext* ctx);
int BidiLoadClientFile(const WCHAR* file, DriverContext* ctx);
int BidiSaveClientSection(DriverContext* ctx);
int BidiClearClientSection(DriverContext* ctx);
BOOL BidiClientFlagPresent(DriverContext* ctx);
BOOL BidiClientFlagSet(DriverContext* ctx);
