// Where the entry points of the user-interface library meet parts of the
// package built apart: the print-server settings synchronisation and the
// property-sheet framework.
// What is built (the install and upgrade of common/install/, the stored
// lists, the settings engine) the entry points call directly. Each
// join is one entry of a process-wide table; the build fills what it has
// (UiDefaultJoins), tests swap entries and put them back. Every entry says
// what a null entry means: the step it serves is skipped, or a plain form
// stands in for it.
#pragma once

#include "platform/win32.h"

struct DriverContext;
enum class UiBody : BYTE;

// The print-server settings synchronisation.
struct UiServerSyncJoin {
  // SyncApplyServerFiles: what the synchronisation fetched, applied once.
  // Null: nothing fetched.
  void (*applyServerFiles)(DriverContext* ctx);
  // SyncFetchServerDevmode: the server printer's device mode as a global-heap
  // block the caller frees, its size, and the server type code. Null (or a
  // null answer): the server gives none.
  BYTE* (*fetchServerDevmode)(DriverContext* ctx, DWORD* size, DWORD* serverType);
};

// The property-sheet framework.
struct UiSheetJoin {
  // DlgRunCommonPropertySheet: runs a sheet through the common property-sheet
  // service with `callback` and the header as its initial parameter; the
  // service's answer (-1 when no sheet could be shown), the result the sheet
  // set in *result (left alone when none was shown). Null: no sheet can be
  // shown (-1).
  LONG (*runSheet)(HWND parent, PFNPROPSHEETUI callback, LPARAM header, DWORD* result);
  // The job-text table of a starting document, sent to the rendering library
  // (UiResSendJobTexts). Null: nothing is sent.
  void (*sendJobTexts)(HANDLE printer, HDC dc);
};

struct UiJoins {
  UiServerSyncJoin serverSync;
  UiSheetJoin sheets;
  // Called with each context a body is about to release, with the body that
  // used it (tests read the context's kind, flags and merge flags). Null: none.
  void (*leaving)(UiBody body, DriverContext* ctx);
};

// The process-wide table.
UiJoins& UiJoinsInUse();
// The table as this build fills it.
UiJoins UiDefaultJoins();
