// Where the entry points of the user-interface library meet parts of the
// package that are built apart from them: the install check and the install
// work of stored settings, the job-control client, the print-server
// settings synchronisation, the settings engine, the stored custom sizes and
// the property-sheet runner. Each is one entry of a process-wide table; the
// build fills what it has (UiDefaultJoins), tests swap entries and put them
// back. Every entry says what a null entry means: the step it serves is
// skipped, or a plain form stands in for it.
#pragma once

#include "platform/win32.h"

struct DriverContext;
enum class UiBody : BYTE;

struct UiInstallJoin {
  // InstEnsureUpToDate (printer, flags, printer information or null): 1 when
  // the printer's stored settings are installed and current. Null: the check
  // is skipped and counts as passed.
  int (*ensureUpToDate)(HANDLE printer, DWORD flags, const PRINTER_INFO_2W* info);
  // StoreIsPrinterRenamed: a local printer whose stored name mark is missing
  // or differs from its name. Null: no printer counts as renamed.
  BOOL (*isPrinterRenamed)(HANDLE printer, const PRINTER_INFO_2W* info);
  // InstSyncClientState: copies the client-state section of a new or renamed
  // printer. Null: nothing is copied.
  int (*syncClientState)(DriverContext* ctx);
  // InstIsBatchInstallDone (printer data "BatchInstallDone" non-zero). Null:
  // every printer counts as installed, so the device-mode conversion gives
  // the defaults and the initialise event has nothing to install.
  BOOL (*isBatchInstallDone)(HANDLE printer);
  // InstApplyInstallData (printer, device mode out or null, mode): 1 on
  // success. Null: nothing is installed, which counts as success.
  int (*applyInstallData)(HANDLE printer, DEVMODEW* out, DWORD mode);
  // InstWriteInstallTime (printer, type, place): 1 on success. Null: 1.
  int (*writeInstallTime)(HANDLE printer, DWORD type, DWORD place);
  // InstHasBatchSettings (printer name), InstHasBatchSettingsAlt (name,
  // printer), InstHasBatchSection (printer). Null: no batch settings.
  BOOL (*hasBatchSettings)(const WCHAR* printerName);
  BOOL (*hasBatchSettingsAlt)(const WCHAR* printerName, HANDLE printer);
  BOOL (*hasBatchSection)(HANDLE printer);
  // The per-user steps of a new connection: InstPrepareDataFolder and
  // InstRunUpgradeStep answer 1 on success, InstCopyUserSections 0. Null:
  // the step is skipped and counts as succeeded.
  int (*prepareDataFolder)(HANDLE printer);
  int (*runUpgradeStep)(HANDLE printer, DWORD kind);
  int (*copyUserSections)(HANDLE printer, const PRINTER_INFO_2W* info);
  // The install steps of a converted device mode: InstUpdateModelRegistry,
  // InstInstallListedFiles (flags 0x1000), InstUpdatePrinterInfo (printer,
  // 0, 1), InstApplyListDefaults, InstSaveLockDefaults. Null: skipped.
  void (*updateModelRegistry)(DriverContext* ctx);
  void (*installListedFiles)(DriverContext* ctx, DWORD flags);
  void (*updatePrinterInfo)(HANDLE printer, DWORD a, DWORD b, DriverContext* ctx);
  void (*applyListDefaults)(HANDLE printer, DriverContext* ctx);
  void (*saveLockDefaults)(DriverContext* ctx);
};

// The job-control client of the printer's job-control library.
struct UiJobControlJoin {
  // JobCtlOpen / JobCtlClose for the context's printer. Null: no library, and
  // the writes and notices below do nothing.
  int (*open)(DriverContext* ctx);
  void (*close)(DriverContext* ctx);
  // JobCtlWriteItems (mask) and JobCtlCallNotify (code). Null: nothing sent.
  void (*writeItems)(DriverContext* ctx, DWORD mask);
  void (*notify)(DriverContext* ctx, DWORD code);
  // JobCtlSyncUserCode: the user code into the job-control items. Null: none.
  void (*syncUserCode)(DriverContext* ctx);
};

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

// The settings engine.
struct UiEngineJoin {
  // ValHasSelectableValue: 1 when a shown value of the option is selectable
  // now. Null: a value that the rules do not disable counts as selectable.
  int (*hasSelectableValue)(DriverContext* ctx, WORD optionId);
  // StoreUpdateCallerDevmode: the working device mode into the caller's
  // output device mode under the caller's mode bits, job texts cleared and
  // the collate fields from the sort setting. Null: the plain form of this
  // library (UiCopyToCaller) stands in.
  int (*updateCallerDevmode)(DriverContext* ctx);
};

// The stored custom paper sizes.
struct UiListJoin {
  // ListLoadAllCustomSizes: the ten stored custom sizes into the context's
  // slots, once per context. Null: their slots stay as the context has them.
  void (*loadAllCustomSizes)(DriverContext* ctx);
};

// The property-sheet framework.
struct UiSheetJoin {
  // DlgRunCommonPropertySheet: runs a sheet through the common property-sheet
  // service with `callback` and the header as its initial parameter; the
  // result the sheet set, or -1 when no sheet could be shown. Null: no sheet
  // can be shown (-1).
  LONG (*runSheet)(HWND parent, LONG(WINAPI* callback)(void* info, LPARAM param), void* header);
  // The job-text table of a starting document, sent to the rendering library
  // (UiResSendJobTexts). Null: nothing is sent.
  void (*sendJobTexts)(HANDLE printer, HDC dc);
};

struct UiJoins {
  UiInstallJoin install;
  UiJobControlJoin jobControl;
  UiServerSyncJoin serverSync;
  UiEngineJoin engine;
  UiListJoin lists;
  UiSheetJoin sheets;
  // Called with each context a body is about to release, with the body that
  // used it (tests read the context's kind, flags and merge flags). Null: none.
  void (*leaving)(UiBody body, DriverContext* ctx);
};

// The process-wide table.
UiJoins& UiJoinsInUse();
// The table as this build fills it.
UiJoins UiDefaultJoins();
