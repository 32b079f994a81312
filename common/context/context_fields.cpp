/*
 * Reads and writes two work-area fields; the error pair accepts a null context or work area, the
 * flag test needs both.
 */
#include "common/context/context_fields.h"

#include "common/context/driver_context.h"

DWORD CtxTestModelFlags(const DriverContext* ctx, DWORD mask) { return mask & ctx->work->modelFlags; }

void CtxSetLastError(DriverContext* context, INT code) {
  if (context && context->work) context->work->lastError = code;
}

INT CtxGetLastError(const DriverContext* context) {
  return context && context->work ? context->work->lastError : 0;
}
