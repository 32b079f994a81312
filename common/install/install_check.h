// The lazy install check that the entry points of the user-interface library
// run before they work on a printer: whether the printer's stored settings
// were written by this driver version for this printer and this user, and
// bringing them up to date when they were not.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Flags of InstEnsureUpToDate: bit 0 enables the first-install check of a
// connection (property sheets and document properties pass it; device
// capabilities and the server synchronisation do not).
inline constexpr DWORD kInstCheckConnection = 0x1;

// 1 when the printer's settings are up to date (now); 0 when an install step
// failed, and the entry point fails with it. `info` (level 2) is fetched and
// freed when null; a given one stays the caller's.
int InstEnsureUpToDate(HANDLE printer, DWORD flags, const PRINTER_INFO_2W* info);
// The driver upgrade's form: flags 1, no printer information.
int InstEnsureUpToDate1(HANDLE printer);
// For a connection on Windows 2000 and later whose client folder resolves,
// the version check of the machine model INI; 1 otherwise (0 without memory).
int InstCheckClientFolder(HANDLE printer, const PRINTER_INFO_2W* info);
// "KstVersion" and "DrvInstVersion" of the printer's section (null: the
// machine model INI and the printer name) against this driver: the light
// upgrade, install mode 2, or nothing. 1, or 0 when a step failed (markers
// are written only after the steps ran, so a second run repeats a failed
// one and finds a finished one up to date).
int InstCheckClientVersion(HANDLE printer, const WCHAR* modelIni, const WCHAR* section);
// A local printer new or renamed on this machine: the client state, default
// package, lists and user-INI values follow its new name. 1 when it was, 0
// when nothing was to be done or the install time could not be written.
int InstSyncClientState(DriverContext* ctx);
// The printer's section holds no preset list (not even the installed ones):
// InstSyncClientState rebuilds its lists, for a printer not renamed too.
bool InstListsMissing(DriverContext* ctx);
