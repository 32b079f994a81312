// Operating-system facts. The answers that cannot change during a process are
// computed once and kept.
#pragma once

#include "platform/win32.h"

// GetVersionExW into a record whose size field is set here.
BOOL SysGetOsVersion(OSVERSIONINFOW* info);
BOOL SysIsNt5OrLater();    // major 5 or more; cached; a failing query counts as older
BOOL SysIsVistaOrLater();  // major above 5
BOOL SysIsWin9x();
BOOL SysIsTsCapableOs();
BOOL SysIsWin2000BeforeSp4();
BOOL SysIsWin2000Sp4();

// Terminal-server mode. On a terminal-server capable system with a printer
// handle, the terminal-server module of the printer's driver directory
// decides; without the module or its export the answer is false. Otherwise
// the system's terminal suite decides.
BOOL SysIsTerminalServer(HANDLE printer);
// The same answer, computed once per process.
BOOL SysIsTerminalServerCached(HANDLE printer);

// The printer's driver directory with its trailing backslash: the folder of
// the driver file. Empty when the driver information cannot be read or the
// folder does not fit: no other folder is guessed.
void SysGetDriverDir(HANDLE printer, WCHAR* buffer, DWORD size);

// Tests only: forget the cached answers.
void SysResetCachedOsFacts();
