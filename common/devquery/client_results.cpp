/*
 * Fills four members of the stored-settings hooks with calls into the device-query state: small
 * adapters drop the integer results, and BidiRewriteFlag goes in directly as the test for write
 * access.
 */
#include "common/devquery/client_results.h"

#include "common/devquery/device_query_state.h"
#include "common/storage/stored_options.h"

namespace {

BOOL ClientResultsPending(DriverContext* ctx) { return BidiClientFlagSet(ctx); }
void LoadClientResults(DriverContext* ctx) { BidiLoadClientSection(ctx); }
void ClearClientResults(DriverContext* ctx) { BidiClearClientSection(ctx); }

}  // namespace

void BidiFillClientResultHooks(StoreHooks& hooks) {
  hooks.clientResultsPending = ClientResultsPending;
  hooks.loadClientResults = LoadClientResults;
  hooks.clearClientResults = ClearClientResults;
  hooks.mayWritePrinterData = BidiRewriteFlag;
}
