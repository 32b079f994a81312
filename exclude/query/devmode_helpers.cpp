// The device-mode helpers of a driver-query session.
#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "exclude/query/query_devmode.h"
#include "exclude/query/query_support.h"

void QryResetShiftOptions(DriverContext* ctx) {
  if (!ctx || !ctx->settings) return;
  if (QryNumericRange(opt::kdmShiftMarginY, nullptr, nullptr, ctx)) return;
  OptSetRaw(ctx, opt::kdmShiftDir, static_cast<UINT64>(DescGetDefaultValue(opt::kdmShiftDir, ctx)));
  OptSetRaw(ctx, opt::kdmShiftMarginX, static_cast<UINT64>(DescGetDefaultValue(opt::kdmShiftMarginX, ctx)));
}
