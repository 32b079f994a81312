#include "ui64/entry/ui_joins.h"

#include "ui64/resources/job_texts.h"
#include "ui64/serversync/server_sync.h"
#include "ui64/sheets/sheet_pages.h"

namespace {
UiJoins g_joins = UiDefaultJoins();

void ApplyServerFiles(DriverContext* ctx) { SyncApplyServerFiles(ctx); }
}  // namespace

UiJoins& UiJoinsInUse() { return g_joins; }

// The sheets run through the common property-sheet service and the
// print-server synchronisation is in the build. (The job-control client
// reaches the bodies through the install seams, as it reaches the common code.)
UiJoins UiDefaultJoins() {
  UiJoins j{};
  j.sheets.runSheet = DlgRunCommonPropertySheet;
  j.sheets.sendJobTexts = UiResSendJobTexts;
  j.serverSync.applyServerFiles = ApplyServerFiles;
  j.serverSync.fetchServerDevmode = SyncFetchServerDevmode;
  return j;
}
