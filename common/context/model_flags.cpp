/*
 * Reads the flags straight through ctx->work, so both must be non-null.
 */
#include "common/context/model_flags.h"

#include "common/context/driver_context.h"

DWORD CtxTestModelFlags(const DriverContext* ctx, DWORD mask) { return mask & ctx->work->modelFlags; }
