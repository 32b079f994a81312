// Batch install from the family INI: settings an administrator or an
// installer prepares for a printer before the driver installs it, in the
// section named after the printer of "KELP.ini" in the system directory (and,
// for the folder and spool keys, of the driver INI). Each key is applied once
// and removed; markers record that the batch install happened. Without a
// batch settings file the default package of the driver INI takes its place.
#pragma once

#include "platform/win32.h"

struct DriverContext;

inline constexpr WCHAR kInstFamilyIni[] = TEXT("KELP.ini");

// The family INI's path (cached in the work area).
const WCHAR* InstGetSysIniPath(DriverContext* ctx);
// The section of `ini` holds batch keys.
BOOL InstSectionHasBatchKeys(const WCHAR* ini, const WCHAR* section);
// The family INI exists and the printer's section holds batch keys; the same
// on the driver INI; the family INI's section is not empty and holds batch
// keys (the printer-event test).
BOOL InstHasBatchSettings(const WCHAR* printerName);
BOOL InstHasBatchSettingsAlt(const WCHAR* printerName, HANDLE printer);
BOOL InstHasBatchSection(HANDLE printer);

// Printer data "BatchInstallDone" (4 bytes) is readable and not zero; its write.
BOOL InstIsBatchInstallDone(HANDLE printer);
BOOL InstWriteBatchInstallDoneData(HANDLE printer, DWORD value);
// "BatchInstallDone" of a section of an INI := value (decimal).
BOOL InstWriteBatchInstallDone(const WCHAR* ini, const WCHAR* section, DWORD value);
// "DrvInstSet" := value; and whether it is set (missing, 0 or unreadable: not).
BOOL InstWriteDrvInstSet(const WCHAR* ini, const WCHAR* section, DWORD value);
BOOL InstReadDrvInstSet(const WCHAR* ini, const WCHAR* section);
// The install-marker step of a context built in settings mode 0: when a
// batch install changed job-control items ("DrvInstSet" of the family INI),
// the saved items go to the job-control library once and the mark is cleared.
void InstContextMarkerStep(DriverContext* ctx);
// The machine model INI's section of the printer names a "BatchInstKst".
BOOL InstReadBatchInstKst(DriverContext* ctx);

// The batch keys other than the settings file: user code, identity,
// authentication and spool folder; the default preset and quality files of
// the batch settings file are installed. 1 when the batch continues with its
// settings file, 0 when the install takes the default package instead.
int InstApplyBatchKeys(DriverContext* ctx);
int InstApplyUserCodeKey(const WCHAR* familyIni, const WCHAR* printerName, int* changed, DriverContext* ctx);
int InstApplyIdentityKeys(const WCHAR* familyIni, const WCHAR* printerName, DriverContext* ctx);
// The batch settings file; 1 when it was applied.
int InstApplyBatchSettingsFile(DWORD flags, DriverContext* ctx, BOOL quiet);
// The default package of the driver INI in place of a batch; 1.
int InstApplyDefaultPackage(DWORD flags, int mode, DriverContext* ctx);

// "KELPDirectory" and "KELPDirectoryClient" of the printer's section of `ini`;
// the same on the driver INI and on the family INI. 1.
int InstApplyFolderKeys(HANDLE printer, const WCHAR* printerName, const WCHAR* ini);
int InstApplyFolderKeysDriverIni(HANDLE printer, const WCHAR* printerName);
int InstApplyFolderKeysFamilyIni(HANDLE printer, const WCHAR* printerName);
// "SpoolDirectory" and "SpoolDirectoryAll". 1.
int InstApplySpoolKeys(const WCHAR* ini, const WCHAR* printerName, DriverContext* ctx);

// A settings file's settings and printer-section items; its custom sizes;
// its stamps (each into the model INI).
void InstLoadSettingsFile(const WCHAR* file, const WCHAR* language, DriverContext* ctx);
void InstLoadCustomSizes(const WCHAR* file, const WCHAR* language, DriverContext* ctx);
void InstLoadStamps(const WCHAR* file, const WCHAR* language, DriverContext* ctx);
