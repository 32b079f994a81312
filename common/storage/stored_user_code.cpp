#include "common/storage/stored_user_code.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/user_code_ini.h"
#include "common/sys/memory.h"
#include "common/sys/printer_facts.h"
#include "common/tables/job_items.h"
#include "common/tables/option_ids.h"

namespace {

// A connection whose user code its server manages keeps none of its own here.
bool ServerManaged(DriverContext* ctx) {
  return CtxIsRemotePrinter(ctx) == 1 && OptGetRaw(ctx, opt::kdmServerLogCode) != 0;
}

void GetCode(DriverContext* ctx, WCHAR (&code)[kPathCodeChars]) {
  code[0] = 0;
  if (OptionKey* k = OptFindKey(ctx, opt::kdmLogCode)) OptGetString(ctx, k, code, kPathCodeChars);
}

}  // namespace

void StoreLoadUserCode(DriverContext* ctx) {
  if (!ctx || !ctx->settings || ServerManaged(ctx)) return;
  WCHAR code[kPathCodeChars];
  if (PathUserCodeIni(ctx).ReadCode(code))
    if (OptionKey* k = OptFindKey(ctx, opt::kdmLogCode)) OptSetString(ctx, k, code);
  SysWipe(code, sizeof code);
}

int StoreSaveUserCode(DriverContext* ctx) {
  if (!ctx || !ctx->settings || ServerManaged(ctx)) return 1;
  const PathUserCodeIni ini(ctx);
  WCHAR code[kPathCodeChars];
  GetCode(ctx, code);
  ini.WriteFlag(kPathUserCodeFlag, static_cast<int>(OptGetRaw(ctx, opt::kdmLogCodeUse)));
  const bool kept = ini.WriteCode(code);
  OptSetRaw(ctx, opt::kdmUserCodeFIX, code[0] ? 1 : 0);
  ini.WriteFlag(kPathUserCodeFixed, code[0] ? 1 : 0);
  ini.WriteMru(code);
  SysWipe(code, sizeof code);
  if (kept) return 1;
  if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
  return 0;
}

bool StoreUserCodeChanged(DriverContext* ctx) {
  if (!ctx || !ctx->settings || !ctx->work || !ctx->work->baseline) return false;
  OptionKey* code = OptFindKey(ctx, opt::kdmLogCode);
  OptionKey* use = OptFindKey(ctx, opt::kdmLogCodeUse);
  if (!code || !use) return false;
  const BYTE* now = OptGetValuePtr(ctx, code);
  const BYTE* base = OptGetBaselineValuePtr(ctx, code);
  if (now && base && std::memcmp(now, base, TblTypeSize(code->typeCode)) != 0) return true;
  return OptLoadRaw(ctx, use) != OptLoadBaselineRaw(ctx, use);
}

bool StoreUserCodeForJob(DriverContext* ctx, WCHAR (&code)[9]) {
  code[0] = 0;
  if (!ctx || !ctx->settings || OptGetRaw(ctx, opt::kdmLogCodeUse) == 0) return false;
  GetCode(ctx, code);
  for (const WCHAR* c = code; *c; ++c) {
    if (TblIsJobTextControl(*c)) {
      SysWipe(code, sizeof code);
      return false;
    }
  }
  return code[0] != 0;
}
