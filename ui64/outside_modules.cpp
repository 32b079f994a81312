/*
 * Connects the common code to the device query, server synchronisation, user code and job control
 * clients by writing their functions into shared seam tables. Installing sets entries one by one,
 * while removal assigns whole default tables and so also drops entries set elsewhere.
 */
#include "ui64/outside_modules.h"

#include "common/devmode/common_section.h"
#include "common/devmode/devmode_seams.h"
#include "common/devquery/client_results.h"
#include "common/install/install_seams.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/storage/sheet_commit.h"
#include "common/storage/stored_options.h"
#include "ui64/devquery/device_query.h"
#include "ui64/jobctl/job_control.h"
#include "ui64/serversync/server_sync.h"
#include "ui64/usercode/user_code.h"

namespace {

void RefreshUserCode(DriverContext* ctx) { UcodeRefreshFromProvider(ctx); }

}  // namespace

void UiInstallOutsideModules() {
  InstSeams& inst = InstSeamsInUse();
  inst.serverState = SyncServerState;
  inst.runServerModule = SyncRunServerModule;
  inst.testServerReachable = SyncClearServerInfo;
  inst.serverConnectionKind = SyncQueryServerType;
  inst.bidiUpdateQuiet = BidiUpdateQuiet;
  DmCommonSectionSeamsInUse().refreshFromDevice = BidiUpdateQuiet;
  StoreHooks& store = StoreGetHooks();
  store.serverRead = SyncCopyServerPrinterData;
  BidiFillClientResultHooks(store);
  BidiInstallUiSeams();
  DevmodeSeams& dm = DmSeams();
  dm.userCodeSetFlags = UcodeSetFlags;
  dm.userCodeRefresh = RefreshUserCode;
  JobCtlInstallSeams();
}

void UiRemoveOutsideModules() {
  // InstSeamsInUse returns a reference, so this assignment replaces the live table itself, and a
  // reference taken earlier sees the defaults.
  InstSeamsInUse() = InstDefaultSeams();
  DmCommonSectionSeamsInUse() = DmDefaultCommonSectionSeams();
  StoreGetHooks() = StoreDefaultHooks();
  DmSeams() = DmDefaultSeams();
  StoreCommitSeamsInUse() = StoreDefaultCommitSeams();
  SetFileSeamsInUse() = SetFileDefaultSeams();
  BidiSeamsInUse() = BidiDefaultSeams();
}
