// What the install needs of the areas above it and outside the common
// library: the context factory (the assembly), the client of the job-control
// library, the print-server settings modules, the messages and sub-dialogs of
// the property-sheet framework, and the preset list's append of the feature
// modules. The assembly fills the table (InstDefaultSeams in
// common/assembly/default_seams.cpp); each entry says what a null entry
// means. Tests may swap entries and put them back.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Item masks of the job-control items (bit n: item n of the item table).
inline constexpr DWORD kJobUserCode = 0x1;
inline constexpr DWORD kJobOwner = 0x2;
inline constexpr DWORD kJobUserId = 0x8;
inline constexpr DWORD kJobAuthUserName = 0x800;
inline constexpr DWORD kJobNetworkKey = 0x2000;
inline constexpr DWORD kJobBatchItems = 14494;    // after a batch settings file
inline constexpr DWORD kJobInstallItems = 0x700;  // the install's first write
inline constexpr DWORD kJobConnectionItems = 158;
inline constexpr DWORD kJobClearedItems = 14495;
inline constexpr DWORD kJobNotifyUserNameCleared = 9;

struct InstSeams {
  // The context factory: a context of the printer with creation flags and
  // kind (the printer's second handle is the printer itself), and its
  // release. Null: no context (the step that needs one fails).
  DriverContext* (*createContext)(HANDLE printer, WORD flags, LONG kind);
  void (*releaseContext)(DriverContext* ctx, WORD mode);

  // Job control. Load, open, write the items of the mask, close. Null: nothing is written.
  void (*jobWriteMasked)(DriverContext* ctx, DWORD mask);
  // The items' values into printer data under their key names, and back.
  // Null: not saved, not loaded.
  void (*jobSaveItems)(DriverContext* ctx, DWORD mask);
  void (*jobLoadSavedItems)(DriverContext* ctx, DWORD mask);
  // Open (1 when a connection is open) and close the library's connection for
  // the printer; write the items of the mask on the open connection, plainly
  // or in the second write mode. Null: no connection.
  int (*jobOpen)(DriverContext* ctx);
  void (*jobClose)(DriverContext* ctx);
  void (*jobWriteItems)(DriverContext* ctx, DWORD mask);
  void (*jobWriteItemsAlt)(DriverContext* ctx, DWORD mask);
  // A notification to the loaded library. Null: none is sent.
  int (*jobNotify)(DriverContext* ctx, DWORD code);
  // Takes the stored user code into the items and writes them. Null: nothing.
  void (*jobSyncUserCode)(DriverContext* ctx);
  // Clears the context's job-control flags. Null: nothing to clear.
  void (*jobIdle)(DriverContext* ctx);
  // Empties the option values of the items of the mask. Null: they keep their values.
  void (*jobClearItems)(DriverContext* ctx, DWORD mask);

  // Print-server settings. The server-connection state: 0 not set up, 1
  // connected, 2 needed. Null: 0.
  int (*serverState)(DriverContext* ctx);
  // The server module of the build's server capability. Null: not run.
  void (*runServerModule)(DriverContext* ctx);
  // Tests the connection to the server printer. Null: no test.
  void (*testServerReachable)(DriverContext* ctx);
  // The connection kind the server-connection module reports for the
  // printer. Null: no kind (FALSE).
  BOOL (*serverConnectionKind)(HANDLE printer, const WCHAR* printerName, BYTE* kind);
  // Refreshes the settings from the device's configuration answer. Null: 1
  // (no query applies).
  int (*bidiUpdateQuiet)(DriverContext* ctx);

  // A message box from a user-interface string; the button pressed. Null:
  // the default button (IDOK).
  int (*messageBox)(DriverContext* ctx, UINT stringId, UINT style);
  // A sub-dialog in a mode; its answer. Null: 0 (not confirmed).
  int (*subDialog)(DriverContext* ctx, UINT dialogId, int mode);

  // The preset list of the feature module: append an entry at the end, and
  // empty the list. Null: the list is not changed.
  void (*presetAppend)(DriverContext* ctx, const WCHAR* path, const WCHAR* name, const WCHAR* comment);
  void (*presetClearAll)(DriverContext* ctx);

  // How long a program of the driver INI may run before the install ends it
  // and goes on (milliseconds).
  DWORD programWaitMs;
};

inline constexpr DWORD kInstProgramWaitMs = 120000;

InstSeams& InstSeamsInUse();
InstSeams InstDefaultSeams();

// A context through the factory seam, and its release (nothing for null).
DriverContext* InstCreateContext(HANDLE printer, WORD flags, LONG kind);
void InstReleaseContext(DriverContext* ctx);
