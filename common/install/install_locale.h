// Install-time values of language, default paper, display unit and locale
// code: taken from values an installer left in the user INI (KC10T730.ini of
// the machine data folder, section of the printer) or from the user's
// Windows locale, with a pending user code.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Locale code 1, 2 or 5 (the first digit of a North or Latin American
// country code), else 0; 1, 2 and 5 take Letter and the inch unit.
WORD InstGetLocaleCode(DriverContext* ctx);
// The pending values of the user INI into the work area, "KelpInstDone" :=
// "1"; only when the file exists, "KelpInstDone" reads 0 and "DispLang" is
// there.
BOOL InstReadPendingUserIni(const WCHAR* printerName, DriverContext* ctx);
// Language from the user's locale (the help file's when unknown), paper, unit
// and locale code from the locale code.
void InstLocaleDefaults(const WCHAR* printerName, DriverContext* ctx);
// Chooses and stores language, paper, unit, locale code and the pending user code.
void InstApplyLocaleDefaults(const WCHAR* printerName, DriverContext* ctx);
// The printer's current values written back as pending ("KelpInstDone" 0)
// and read again (a renamed printer).
void InstSaveUserIniDefaults(const WCHAR* printerName, DriverContext* ctx);
// The locale code and its paper and unit into the work area; kdmLocaleID :=
// the code.
void InstApplyLocaleCode(DriverContext* ctx);
// Mode 0: the user code of the printer as pending (or none); mode 2: none.
BOOL InstWriteUserCodeIni(const WCHAR* printerName, int mode, DriverContext* ctx);

// The user INI's path; FALSE (empty) when the data folder cannot be had.
BOOL InstUserIniPath(DriverContext* ctx, WCHAR* buffer);
