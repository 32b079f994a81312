// The context's view of the static tables and the option-key model.
#include "common/assembly/context_tables.h"

#include <cstring>
#include <initializer_list>

#include "common/assembly/context_factory.h"
#include "common/context/context_seams.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/memory.h"
#include "common/tables/driver_constants.h"
#include "common/tables/size_constants.h"
#include "common/tables/table_root.h"

static_assert(kWorkAreaSize == sizeof(ContextWorkArea), "the work-area template fits the work area");

void CtxCopyRootImage(DriverContext* ctx) {
  const TableRoot* root = TblGetRoot();
  *ctx = DriverContext{};
  ctx->dialogId = root->dialogId;
  ctx->names = root->names;
  ctx->valueSymbols = root->valueSymbols;
  ctx->resourceSymbols = root->resourceSymbols;
  ctx->messages = root->messages;
}

const ContextWorkArea* CtxWorkAreaTemplate() {
  return reinterpret_cast<const ContextWorkArea*>(TblGetRoot()->workArea);
}

bool CtxCloneKeys(DriverContext* ctx) {
  ctx->keys = OptCopyKeyTable(TblGetRoot());
  return ctx->keys != nullptr;
}

void CtxFreeKeys(DriverContext* ctx) {
  OptFreeKeyTable(ctx->keys);
  ctx->keys = nullptr;
}

bool CtxCloneDialogs(DriverContext* ctx) {
  auto clone = CtxSeams().sheets.cloneDialogs;
  return !clone || clone(ctx);
}

void CtxFreeDialogs(DriverContext* ctx) {
  if (auto free = CtxSeams().sheets.freeDialogs) free(ctx);
  ctx->dialogs = nullptr;
}

bool CtxCloneConstants(DriverContext* ctx) {
  auto* copy = static_cast<DriverConstants*>(SysAllocZero(sizeof(DriverConstants)));
  if (!copy) return false;
  std::memcpy(copy, TblGetRoot()->constants, sizeof(DriverConstants));
  ctx->constants = copy;
  return true;
}

void CtxFreeConstants(DriverContext* ctx) {
  SysFree(ctx->constants);
  ctx->constants = nullptr;
}

bool CtxIsJobBindingContext(const DriverContext* ctx) { return (OptGetRaw(ctx, opt::kdmJobWeaver) & 1) != 0; }
