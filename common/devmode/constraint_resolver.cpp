/*
 * Settles the settings in a fixed order: resolution first, then the two paper sizes, and last the
 * transacts, which so run on values already synchronised. A null context or missing settings also
 * answer 0, so the result does not tell whether anything was done.
 */
#include "common/devmode/constraint_resolver.h"

#include "common/conditions/fallback_resolution.h"
#include "common/context/driver_context.h"
#include "common/devmode/option_sync.h"
#include "common/devmode/paper_sync.h"
#include "common/devmode/public_fields.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_transacts.h"

int RuleResolveConstraints(DriverContext* ctx) {
  if (!ctx || !ctx->settings) return 0;
  if (CondGetFallbackResolution(ctx) == kFallbackResolution)
    OptSetRaw(ctx, opt::dmPrintQuality, kFallbackResolution);
  // In a Windows device mode dmFields tells which members are valid, so the quality is declared
  // valid even without the fallback; the other bits are kept.
  OptSetRaw(ctx, opt::dmFields, OptGetRaw(ctx, opt::dmFields) | dm::kFieldPrintQuality);
  DmSyncResolutionFromQuality(ctx->settings, ctx);
  DmApplyPaperSize(static_cast<DWORD>(OptGetRaw(ctx, opt::dmPaperSize)), opt::dmPaperSize, ctx,
                   ctx->settings);
  DmApplyOutPaperSize(static_cast<DWORD>(OptGetRaw(ctx, opt::kdmOutPaperSize)), opt::kdmOutPaperSize, ctx,
                      ctx->settings);
  RuleRunAllOptionTransacts(ctx);
  return 0;
}
