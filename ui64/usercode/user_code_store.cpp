/*
 * Keeps the printer's own code and the provider's side by side in ctx->work->userCode, each cut to
 * eight characters and a terminator.
 */
#include "ui64/usercode/user_code_store.h"

#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"

void UcodeRememberOwnCode(DriverContext* ctx) {
  // Emptied first, so that a missing kdmLogCode key leaves no earlier code behind.
  ctx->work->userCode.ownCode[0] = 0;
  if (OptionKey* k = OptFindKey(ctx, opt::kdmLogCode)) OptGetString(ctx, k, ctx->work->userCode.ownCode, 9);
}
void UcodeOwnCode(DriverContext* ctx, WCHAR (&code)[9]) { lstrcpynW(code, ctx->work->userCode.ownCode, 9); }
void UcodeSetProviderCode(DriverContext* ctx, const WCHAR* code) {
  lstrcpynW(ctx->work->userCode.providerCode, code, 9);
}
void UcodeProviderCode(DriverContext* ctx, WCHAR (&code)[9]) {
  lstrcpynW(code, ctx->work->userCode.providerCode, 9);
}
