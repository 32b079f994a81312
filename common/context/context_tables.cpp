// The context's view of the static tables and the option-key model.
#include "common/context/context_tables.h"

#include <cstring>
#include <initializer_list>

#include "common/context/context_factory.h"
#include "common/context/context_seams.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/memory.h"
#include "common/tables/driver_constants.h"
#include "common/tables/size_constants.h"
#include "common/tables/table_root.h"

static_assert(kWorkAreaSize == sizeof(ContextWorkArea), "the work-area template fits the work area");

// Resets the whole record before filling it, so it must run before the keys, dialogs and constants
// are cloned; run later, it would drop those copies without freeing them.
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

// A missing clone entry counts as success and leaves ctx->dialogs as it was. After a failure,
// CtxFreeDialogs still has to run to release a partial copy.
bool CtxCloneDialogs(DriverContext* ctx) {
  auto clone = CtxSeams().sheets.cloneDialogs;
  return !clone || clone(ctx);
}

void CtxFreeDialogs(DriverContext* ctx) {
  if (auto free = CtxSeams().sheets.freeDialogs) free(ctx);
  // Cleared here too, so the lookups find no table even when there is no free entry.
  ctx->dialogs = nullptr;
}

bool CtxCloneConstants(DriverContext* ctx) {
  auto* copy = static_cast<DriverConstants*>(SysAllocZero(sizeof(DriverConstants)));
  if (!copy) return false;
  // The context gets a copy of its own, which CtxFreeConstants releases; the root's constants are
  // never handed out for freeing.
  std::memcpy(copy, TblGetRoot()->constants, sizeof(DriverConstants));
  ctx->constants = copy;
  return true;
}

void CtxFreeConstants(DriverContext* ctx) {
  SysFree(ctx->constants);
  ctx->constants = nullptr;
}

// A context without keys gives count 0 along with null records, so loops bounded by the count
// never touch the null pointer.
WORD CtxKeyCount(const DriverContext* ctx) { return ctx->keys ? ctx->keys->count : 0; }

OptionKey* CtxKeyRecords(DriverContext* ctx) { return ctx->keys ? ctx->keys->keys : nullptr; }

SIZE_T CtxKeyRecordSize() { return sizeof(OptionKey); }

void CtxClearChangeMarks(DriverContext* ctx) {
  OptionKey* keys = CtxKeyRecords(ctx);
  // The mask is widened before it is inverted: inverted as an unsigned 32-bit value, it would also
  // clear the upper half of a 64-bit state.
  for (WORD i = 0, n = CtxKeyCount(ctx); i < n; ++i) keys[i].state &= ~UINT64{kStateChangeMask};
}

SIZE_T CtxSettingsBlockSize() { return OptSettingsBlockSize(); }

void CtxInitSectionStarts(BYTE* block) {
  const WORD starts[3] = {kDevmodeSectionStart, kPrinterSectionStart, kWorkSectionStart};
  // Copied as bytes, so the offsets in the block need not be aligned for a WORD.
  std::memcpy(block + kSectionStartWord1, &starts[0], sizeof(WORD));
  std::memcpy(block + kSectionStartWord2, &starts[1], sizeof(WORD));
  std::memcpy(block + kSectionStartWord3, &starts[2], sizeof(WORD));
}

void CtxClearBaselineFontListRefs(DriverContext* ctx) {
  // Each list has a number key and a list key; both go to 0, so no count is left standing without
  // its list.
  for (WORD id : {opt::kdmFontTableNum, opt::kdmFontTable, opt::kdmDeviceFontNum, opt::kdmDeviceFont,
                  opt::kdmOptionFontNum, opt::kdmOptionFont})
    OptSetBaselineRaw(ctx, id, 0);
}

bool CtxIsJobBindingContext(const DriverContext* ctx) { return (OptGetRaw(ctx, opt::kdmJobWeaver) & 1) != 0; }

const WCHAR* CtxFallbackDriverName(const DriverContext* ctx) {
  return CtxGetConstantText(ctx, kDcFallbackDriverName);
}

DWORD CtxModelEntryFlags(const SupportedModel* model) { return model ? model->flags : 0; }

namespace {

// Exact comparison, case included. A null name matches nothing, not even another null. A prefix
// fails at the terminator: "AB" against "ABC" differs at the third character, 0 against C.
bool SameName(const WCHAR* a, const WCHAR* b) {
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (!*a) return true;
  }
}

}  // namespace

WORD CtxGetModelCount(const DriverContext* ctx) {
  const SupportedModelList* list = CtxGetSupportedModels(ctx);
  return list ? static_cast<WORD>(list->count) : 0;
}

const SupportedModel* CtxGetModelEntry(const DriverContext* ctx, WORD i) {
  const SupportedModelList* list = CtxGetSupportedModels(ctx);
  return list && i < list->count ? &list->entries[i] : nullptr;
}

const SupportedModel* CtxFindModelEntry(const DriverContext* ctx, const WCHAR* driverName) {
  for (WORD i = 0, n = CtxGetModelCount(ctx); i < n; ++i) {
    const SupportedModel* model = CtxGetModelEntry(ctx, i);
    // The entry is not null because i stays below the count. With duplicate names the first entry
    // wins.
    if (SameName(model->driverName, driverName)) return model;
  }
  return nullptr;
}
