/*
 * Reads the supported-model list from the driver constants and finds an entry by position or by
 * driver name.
 */
#include "common/tables/supported_models.h"

#include "common/tables/driver_constants.h"

namespace {

bool SameName(const WCHAR* a, const WCHAR* b) {
  // A null name equals nothing, not even another null, so a missing driver name finds no model.
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (!*a) return true;
  }
}

}  // namespace

WORD CtxGetModelCount(const DriverContext* ctx) {
  const SupportedModelList* list = TblGetSupportedModels(ctx);
  return list ? static_cast<WORD>(list->count) : 0;
}

const SupportedModel* CtxGetModelEntry(const DriverContext* ctx, WORD i) {
  const SupportedModelList* list = TblGetSupportedModels(ctx);
  // Covers both a missing list and a position past its end.
  return list && i < list->count ? &list->entries[i] : nullptr;
}

const SupportedModel* CtxFindModelEntry(const DriverContext* ctx, const WCHAR* driverName) {
  for (WORD i = 0, n = CtxGetModelCount(ctx); i < n; ++i) {
    const SupportedModel* model = CtxGetModelEntry(ctx, i);
    // The entry needs no null check, since i stays below the count.
    if (SameName(model->driverName, driverName)) return model;
  }
  return nullptr;
}

DWORD TblModelEntryFlags(const SupportedModel* model) { return model ? model->flags : 0; }

const WCHAR* TblFallbackDriverName(const DriverContext* ctx) {
  return TblGetConstantText(ctx, kDcFallbackDriverName);
}
