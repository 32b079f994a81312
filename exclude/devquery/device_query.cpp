/*
 * Runs the device-configuration update in one fixed mode and plugs it, with the failure recorder
 * and the client result hooks, into the shared seams through which it is called.
 */
#include "exclude/devquery/device_query.h"

#include "common/devmode/common_section.h"
#include "common/devquery/client_results.h"
#include "common/install/install_seams.h"
#include "common/storage/stored_options.h"
#include "exclude/helpers/query_helpers.h"

int BidiUpdateQuiet(DriverContext* ctx) { return BidiUpdateDeviceConfig(ctx, kBidiQueryLibrary, nullptr); }

void ExcInstallDeviceQuery() {
  BidiSeamsInUse().recordFailure = BidiRecordLastError;
  BidiFillClientResultHooks(StoreGetHooks());
  InstSeamsInUse().bidiUpdateQuiet = BidiUpdateQuiet;
  DmCommonSectionSeamsInUse().refreshFromDevice = BidiUpdateQuiet;
}
