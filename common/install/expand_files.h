// The programs that every install runs: section "Expand File" of the driver
// INI counts them ("SystemDirfiles", "DriverDirfiles") and names them
// ("SystemDir<k>", "DriverDir<k>"). Each is a program file of the driver
// directory, started hidden in the system directory or the driver directory.
//
// The install may run with the spooler's rights, so a program is started
// only as a bare file name of the driver's own folder (no folder, no "..",
// no drive), by its full path as the application name, only when it is a
// plain file there (not a link), never for a connection to a server printer
// (whose driver INI came from the server), and it may run for a bounded time
// (InstSeams::programWaitMs) before it is ended, so that a program that hangs
// cannot hold the machine-wide mutex that the install's callers hold.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// What became of one listed program.
enum InstProgramResult : int {
  kInstProgramRan = 0,
  kInstProgramRefused = 1,  // not a bare name of a plain file in the driver folder
  kInstProgramNotStarted = 2,
  kInstProgramEnded = 3,  // ran past the time limit and was ended
};

// Runs the listed programs one after another; the number that ran to their end.
int InstRunExpandFiles(DriverContext* ctx);
// One program: `name` from the driver INI, in `folder` as current directory.
int InstRunInstallProgram(DriverContext* ctx, const WCHAR* name, const WCHAR* folder);
