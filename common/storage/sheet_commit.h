// The commit of a sheet's settings: when a property sheet closes with OK, or
// a document-properties call without a user interface finishes, the context's
// working settings reach their owners: the job strings the job-control
// library, the printer section printer data and the model INI, the work and
// device-mode sections the model INI, and the device mode the caller's
// output buffer with its collate flag set from the driver's sort setting.
//
// A commit that cannot save its settings reports it (0, the thread's last
// error) and leaves the caller's output buffer as it was: the caller's device
// mode and the stored settings are either both updated or the failure is told.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Job-control item masks of the commit.
inline constexpr DWORD kJobItemsCommit = 14495;      // every secret and identity item
inline constexpr DWORD kJobItemsNoUserCode = 14494;  // the same without the user code
inline constexpr DWORD kJobItemsDocument = 6302;
inline constexpr DWORD kJobItemNetworkKey = 8192;
inline constexpr DWORD kJobItemUserCode = 1;

// The network-key control of the advanced page.
inline constexpr WORD kNetworkKeyDialog = 4019;
inline constexpr WORD kNetworkKeyControl = 2988;

// What the commit needs of the parts outside the common code. The assembly
// fills the table (StoreDefaultCommitSeams, in
// common/assembly/default_seams.cpp); tests may swap entries and put them
// back.
struct StoreCommitSeams {
  // Opens the job-control connection of the printer, writes the items of the
  // mask, closes it. Null: no job-control library in this build; nothing is written.
  void (*jobCtlWrite)(DriverContext* ctx, DWORD mask);
  // The same, reading the items of the mask back into the options. Null:
  // nothing is read back.
  void (*jobCtlRead)(DriverContext* ctx, DWORD mask);
  // The pack install of the printer sheet's commit (the one-time preset
  // refresh after a settings package was installed). Null: the step is left out.
  void (*packInstall)(DriverContext* ctx);
  // Empties the text of a control of an open page. Null: no property pages in
  // this build; no control is touched.
  void (*clearControlText)(DriverContext* ctx, WORD dialogId, WORD controlId);
};
StoreCommitSeams& StoreCommitSeamsInUse();
StoreCommitSeams StoreDefaultCommitSeams();

// The whole sequence: commit, new baseline, job-control items read back,
// the sheet service told. The commit's result.
int StoreApplySheetChanges(DriverContext* ctx);
// Printer sheet: job control, pack install, StoreCommitPrinterSettings;
// document sheet: job control, StoreCommitDocumentSettingsMode(4).
int StoreCommitSheetSettings(DriverContext* ctx);
int StoreCommitPrinterSettings(DriverContext* ctx);
// The public fields brought in line with the options in that mode, then the
// printer section saved with its font lists.
int StoreCommitPrinterSettingsMode(DriverContext* ctx, int mode);
int StoreCommitDocumentSettings(DriverContext* ctx);
// The public fields brought in line, then StoreSaveDocumentSettings.
int StoreCommitDocumentSettingsMode(DriverContext* ctx, int mode);
// The caller's device mode and the work and device-mode sections; the
// caller's buffer is written only once the sections are saved.
int StoreSaveDocumentSettings(DriverContext* ctx);
// Writes the working device mode into the caller's buffer (with DM_COPY, or
// for the document kind without a user interface), shaped like the caller's
// input, without the job-control secrets, with its collate state. 1, or 0
// when the buffer cannot take it.
int StoreUpdateCallerDevmode(DriverContext* ctx);
// Empties the options of the job-control items of the mask (texts empty,
// numbers 0).
void JobCtlClearItems(DriverContext* ctx, DWORD mask);
