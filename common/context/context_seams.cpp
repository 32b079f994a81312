/*
 * Holds the process-wide function tables, filled from CtxDefaultSeams on first use, and wraps some
 * optional entries so that callers need no null test: a missing entry gives FALSE, an empty string
 * or no action.
 */
#include "common/context/context_seams.h"

#include "common/context/driver_context.h"

ContextSeams& CtxSeams() {
  static ContextSeams seams = CtxDefaultSeams();
  return seams;
}

BOOL UcfFeatureEnabled(const DriverContext* ctx, WORD number, ULONG_PTR ignored) {
  auto f = CtxSeams().modules.featureEnabled;
  return f ? f(ctx, number, ignored) : FALSE;
}

void UiResFree(DriverContext* ctx) {
  if (auto f = CtxSeams().sheets.uiResFree) f(ctx);
}

void UiResLoadString(DriverContext* ctx, UINT id, WCHAR* buffer, DWORD capacity, BOOL decorate) {
  // Emptied first, so the caller gets a terminated string even without a loadString entry.
  if (buffer && capacity) buffer[0] = 0;
  if (auto f = CtxSeams().sheets.loadString) f(ctx, id, buffer, capacity, decorate);
}

BOOL UcfPaperTableLookup(DriverContext* ctx, LONG tray, LONG orientation, LONG* largest, LONG* smallest,
                         int dimension) {
  auto f = CtxSeams().modules.paperTableLookup;
  return f ? f(ctx, tray, orientation, largest, smallest, dimension) : FALSE;
}
