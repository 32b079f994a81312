// The stored settings as the user-interface and query libraries load them:
// every section, then the device-configuration results a client left, merged
// once into the printer's data. The rendering library links its own build,
// which only reads.
#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/storage/stored_options.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"

int StoreLoadSettings(DriverContext* ctx) {
  if (!ctx) return 0;
  StoreLoadSections(ctx->printer, kStoreAllSections, ctx);
  // Device-configuration results that a client left for this printer are
  // merged once by a caller who may write the printer's data.
  const StoreHooks& hooks = StoreGetHooks();
  if (OptGetRaw(ctx, opt::kdmServerClientMode) != 1 && hooks.clientResultsPending &&
      hooks.clientResultsPending(ctx)) {
    if (hooks.loadClientResults) hooks.loadClientResults(ctx);
    if (hooks.mayWritePrinterData && hooks.mayWritePrinterData(ctx)) {
      StoreSaveKeys(ctx->printer, ctx, kSectionPrinter, 0x80000001u);
      if (hooks.clearClientResults) hooks.clearClientResults(ctx);
    }
  }
  return 1;
}
