// Finding option keys by id, by symbol and by name.
#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/symbol_tables.h"

// The key of an id in a table of another shape than the static one: a
// binary search over the ids, then a walk.
OptionKey* OptSearchKey(const OptionKeyTable* table, WORD id) {
  OptionKey* keys = table->keys;
  const UINT n = table->count;
  if (n == 0 || id < keys[0].id || id > keys[n - 1].id) return nullptr;
  UINT lo = 0, hi = n - 1;
  while (lo <= hi) {
    const UINT mid = lo + (hi - lo) / 2;
    if (keys[mid].id == id) return &keys[mid];
    if (keys[mid].id < id) {
      lo = mid + 1;
    } else {
      if (mid == 0) break;
      hi = mid - 1;
    }
  }
  for (UINT i = n; i-- > 0;) {
    if (keys[i].id == id) return &keys[i];
  }
  return nullptr;
}

OptionKey* OptFindKeyBySymbol(const DriverContext* context, WORD symbol) {
  if (!context || !context->keys || symbol == 0) return nullptr;
  // A key named in the NAME table carries the symbol of its own id, which no
  // other key carries: the key of that id answers at once.
  if (OptionKey* own = OptFindKey(context, TblSymbolOption(symbol)); own && own->symbolId == symbol)
    return own;
  const OptionKeyTable* table = context->keys;
  for (UINT i = 0; i < table->count; ++i) {
    if (static_cast<WORD>(table->keys[i].symbolId) == symbol) return &table->keys[i];
  }
  const NameRecord* name = TblFindNameBySymbol(context, symbol);
  if (!name || name->optionId == 0) return nullptr;
  return OptFindKey(context, name->optionId);
}

const WCHAR* OptGetKeyName(const DriverContext* context, WORD id) {
  const OptionKey* key = OptFindKey(context, id);
  return key && key->info ? key->info->name : nullptr;
}
