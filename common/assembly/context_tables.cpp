// The context's view of the static tables and the option-key model.
#include "common/assembly/context_tables.h"

#include <cstring>
#include <initializer_list>

#include "common/assembly/context_factory.h"
#include "common/context/context_seams.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/memory.h"
#include "common/tables/driver_constants.h"
#include "common/tables/size_constants.h"
#include "common/tables/table_root.h"

// MakeWorkArea copies sizeof(ContextWorkArea) bytes from the template, so a shorter template would
// be read past its end.
static_assert(kWorkAreaSize == sizeof(ContextWorkArea), "the work-area template fits the work area");

// Clears the whole context first, so it must run before any owned pointer is stored. The slots
// copied here are shared with the static root; keys, dialogs and constants are left for the clone
// functions.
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

// A missing seam counts as success and leaves ctx->dialogs null.
bool CtxCloneDialogs(DriverContext* ctx) {
  auto clone = CtxSeams().sheets.cloneDialogs;
  return !clone || clone(ctx);
}

void CtxFreeDialogs(DriverContext* ctx) {
  if (auto free = CtxSeams().sheets.freeDialogs) free(ctx);
  ctx->dialogs = nullptr;
}

// Makes a deep copy of the root's dialog records. On FALSE the partial copy stays attached to ctx,
// in a state CtxFreeDialogRecords can free.
BOOL CtxCloneDialogRecords(DriverContext* ctx) {
  const TableDescriptor* table = TblGetRoot()->dialogs;
  const WORD count = table ? static_cast<WORD>(table->count) : 0;
  auto* copy = static_cast<DialogTable*>(SysAllocZero(sizeof(DialogTable)));
  if (!copy) return FALSE;
  ctx->dialogs = copy;
  if (count == 0) return TRUE;
  copy->records = static_cast<DialogDesc*>(SysAllocZero(sizeof(DialogDesc) * count));
  if (!copy->records) return FALSE;
  const DialogDesc* from = TblRecords<DialogDesc>(table);
  for (WORD i = 0; i < count; ++i) {
    DialogDesc& d = copy->records[i];
    d = from[i];
    // The record copy brought the root's own items pointer along; it is cleared so that the static
    // items are never freed or changed through this context.
    d.items = nullptr;
    d.window = nullptr;
    d.modal = 0;
    // The count is signed: a negative one, or a null items pointer, gives a record without items.
    const SHORT items = from[i].items ? from[i].itemCount : 0;
    d.itemCount = 0;
    if (items > 0) {
      d.items = static_cast<DialogItem*>(SysAllocZero(sizeof(DialogItem) * static_cast<SIZE_T>(items)));
      if (!d.items) return FALSE;
      std::memcpy(d.items, from[i].items, sizeof(DialogItem) * static_cast<SIZE_T>(items));
      d.itemCount = items;
    }
    // Raised only once a record is complete. If the items of record 2 cannot be allocated, count
    // stays 2 and the free loop visits records 0 and 1.
    copy->count = static_cast<WORD>(i + 1);
  }
  return TRUE;
}

void CtxFreeDialogRecords(DriverContext* ctx) {
  DialogTable* t = ctx ? ctx->dialogs : nullptr;
  if (!t) return;
  for (WORD i = 0; t->records && i < t->count; ++i) SysFree(t->records[i].items);
  SysFree(t->records);
  SysFree(t);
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

// Tests the lowest bit only: 3 counts as job binding, 2 does not. CtxCacheReturn checks that
// settings exist before calling it.
bool CtxIsJobBindingContext(const DriverContext* ctx) { return (OptGetRaw(ctx, opt::kdmJobWeaver) & 1) != 0; }
