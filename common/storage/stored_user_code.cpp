#include "common/storage/stored_user_code.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/user_code_ini.h"
#include "common/sys/administrator.h"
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

// The context's code differs from its baseline (without one: from nothing).
bool CodeChanged(DriverContext* ctx) {
  OptionKey* code = OptFindKey(ctx, opt::kdmLogCode);
  if (!code) return false;
  const BYTE* now = OptGetValuePtr(ctx, code);
  const BYTE* base = ctx->work && ctx->work->baseline ? OptGetBaselineValuePtr(ctx, code) : nullptr;
  if (!base) return true;
  return now && std::memcmp(now, base, TblTypeSize(code->typeCode)) != 0;
}

}  // namespace

void StoreLoadUserCode(DriverContext* ctx) {
  if (!ctx || !ctx->settings || ServerManaged(ctx)) return;
  const PathUserCodeIni ini(ctx);
  WCHAR code[kPathCodeChars];
  const PathCodeForm form = ini.ReadCodeForm(code);
  if (code[0])
    if (OptionKey* k = OptFindKey(ctx, opt::kdmLogCode)) OptSetString(ctx, k, code);
  // An earlier build's code, kept for the user who set it: kept for the
  // machine once a user who may change the printer's settings reads it, so
  // that every user's jobs carry it.
  if (form == PathCodeForm::kUser && SysMayManagePrinter(ctx)) ini.WriteCode(code);
  SysWipe(code, sizeof code);
}

int StoreSaveUserCode(DriverContext* ctx) {
  if (!ctx || !ctx->settings || ServerManaged(ctx)) return 1;
  if (!SysMayManagePrinter(ctx)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  const PathUserCodeIni ini(ctx);
  WCHAR code[kPathCodeChars];
  GetCode(ctx, code);
  ini.WriteFlag(kPathUserCodeFlag, static_cast<int>(OptGetRaw(ctx, opt::kdmLogCodeUse)));
  // A stored code this user cannot read is not written over with the empty
  // code he was left with; a code he gave takes its place.
  bool kept = true;
  WCHAR stored[kPathCodeChars] = {};
  if (CodeChanged(ctx) || ini.ReadCodeForm(stored) != PathCodeForm::kUnreadable) {
    kept = ini.WriteCode(code);
    OptSetRaw(ctx, opt::kdmUserCodeFIX, code[0] ? 1 : 0);
    ini.WriteFlag(kPathUserCodeFixed, code[0] ? 1 : 0);
    ini.WriteMru(code);
  }
  SysWipe(stored, sizeof stored);
  SysWipe(code, sizeof code);
  if (kept) return 1;
  if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
  return 0;
}

bool StoreUserCodeChanged(DriverContext* ctx) {
  if (!ctx || !ctx->settings || !ctx->work || !ctx->work->baseline) return false;
  OptionKey* use = OptFindKey(ctx, opt::kdmLogCodeUse);
  if (!use) return false;
  return CodeChanged(ctx) || OptLoadRaw(ctx, use) != OptLoadBaselineRaw(ctx, use);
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
