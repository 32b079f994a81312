// The one routine that installs or refreshes everything a printer needs
// beside its device mode: data folders, the files the driver INI lists, the
// install keys of the model INI, the batch settings of the family INI or the
// default package, the per-language lists, printer-data values of the
// driver, the model registry, job-control items and the install programs.
//
// Callers: the device-mode conversion (modes 0, 1, 5), the printer events
// INITIALIZE (mode 1) and ADD_CONNECTION (mode 2), the install check (modes
// 2, 6, 7). They hold the global mutex around modes 0 and 1 (and mode 2 on
// the connection road) and mark the thread as installing
// (InstInProgressScope) for the call.
#pragma once

#include "common/context/feature_modules.h"
#include "platform/win32.h"

struct DriverContext;

enum InstMode : int {
  kInstModeConvertDefault = 0,  // first install from the device-mode conversion; device mode copied out
  kInstModeInitialize = 1,      // printer initialised; the server module of capability 7 runs
  kInstModeConnection = 2,      // a connection added; keeps the printer's file names and fonts
  kInstModeReset = 3,           // device mode reset to defaults first (no caller in this build)
  kInstModeResetCopy = 4,       // the same with settings mode 1 (no caller in this build)
  kInstModeWithStored = 5,      // as 0 with the stored settings loaded
  kInstModeQuiet = 6,           // as 2, quiet: the per-user upgrade step
  kInstModeNoConnectTest = 7,   // as 2 without the server-connection test
};

// The full size of the driver's device mode (public and private part).
inline constexpr DWORD kInstDevmodeBytes = 1236;

// 1, or 0 when no context could be built for the printer (nothing written).
// Modes 0, 3 and 4 copy the context's device mode into `devmodeOut` when it
// holds kInstDevmodeBytes (its size in `devmodeBytes`).
int InstApplyInstallData(HANDLE printer, BYTE* devmodeOut, DWORD devmodeBytes, int mode);
// The files the driver INI lists for the language (at most 64, the section
// read once) and the default preset and quality files of its default package;
// 0 only when memory runs out. On a connection (a printer of another server,
// whose driver INI is that server's) a listed file or package whose place
// lies outside the printer's driver folder and its data folder is not
// installed: each is named on the debugger's output and counted in `refused`.
int InstInstallListedFiles(DriverContext* ctx, DWORD flags, UINT* refused = nullptr);
