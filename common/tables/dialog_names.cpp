/*
 * Finds dialogs and dialog items by symbolic name, using linear scans that return the first match.
 * The records come from the context when it has its own, else from the static table. An item
 * lookup can take two passes through Search, which is handed a matcher: one compares the items'
 * own symbols, and only if that finds nothing does the other turn the name into a symbol number
 * and compare UI ids.
 */
#include "common/tables/dialog_names.h"

#include "common/context/driver_context.h"
#include "common/tables/dialog_table.h"
#include "common/tables/symbol_index.h"
#include "common/tables/symbol_tables.h"
#include "common/tables/table_root.h"

namespace {

struct Records {
  const DialogDesc* first;
  WORD count;
};

// Falls back to the static table unless the context, its dialog table and the record pointer are
// all set, so callers can pass a null context.
Records RecordsOf(const DriverContext* ctx) {
  if (ctx && ctx->dialogs && ctx->dialogs->records) return {ctx->dialogs->records, ctx->dialogs->count};
  const TableDescriptor* t = TblDialogTable();
  return {TblRecords<DialogDesc>(t), static_cast<WORD>(t->count)};
}

bool SameText(const char* a, const char* b) { return TblSameText(a, b); }

// The item of `d` whose own name is `name`.
const DialogItem* ByOwnName(const DialogDesc& d, const char* name) {
  // Items are matched by position, not by a stored name: item j of the dialog takes the symbol at
  // base + j of the static item table. The items of `d` must therefore stand in the static order,
  // also in a context's copy.
  const UINT base = TblDialogFirstItemIndex(d.id);
  for (SHORT j = 0; d.items && j < d.itemCount; ++j)
    if (SameText(TblDialogItemSymbol(base + static_cast<UINT>(j)), name)) return &d.items[j];
  return nullptr;
}

const DialogItem* ByNumber(const DialogDesc& d, WORD number) {
  for (SHORT j = 0; d.items && j < d.itemCount; ++j)
    if (d.items[j].uiId == number) return &d.items[j];
  return nullptr;
}

template <typename Find>
const DialogItem* Search(const DriverContext* ctx, const DialogDesc* dialog, Find find) {
  if (dialog) return find(*dialog);
  const Records r = RecordsOf(ctx);
  for (WORD i = 0; r.first && i < r.count; ++i)
    if (const DialogItem* item = find(r.first[i])) return item;
  return nullptr;
}

}  // namespace

const DialogDesc* TblFindDialogByName(const DriverContext* ctx, const char* name) {
  if (!name || !*name) return nullptr;
  const Records r = RecordsOf(ctx);
  for (WORD i = 0; r.first && i < r.count; ++i)
    if (SameText(r.first[i].name, name)) return &r.first[i];
  return nullptr;
}

const DialogItem* TblFindDialogItemByName(const DriverContext* ctx, const DialogDesc* dialog,
                                          const char* name) {
  if (!name || !*name) return nullptr;
  if (const DialogItem* own = Search(ctx, dialog, [name](const DialogDesc& d) { return ByOwnName(d, name); }))
    return own;
  const NameRecord* record = TblFindNameByText(ctx, name);
  // Symbol number 0 counts as no match; passed on, it would select the first item whose uiId is 0.
  if (!record || record->symbol == 0) return nullptr;
  const WORD number = record->symbol;
  return Search(ctx, dialog, [number](const DialogDesc& d) { return ByNumber(d, number); });
}
