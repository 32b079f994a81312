// Finding option keys by id, by symbol and by name.
#include <atomic>

#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/symbol_tables.h"

namespace {

// Position of the first key of the printer-configuration range: the first
// position whose id is not one more than its predecessor's. Found once per
// process; every context's table has the same shape.
std::atomic<UINT> g_breakIndex{0};

UINT BreakIndex(const OptionKeyTable* table) {
  UINT b = g_breakIndex.load(std::memory_order_relaxed);
  if (b) return b;
  b = table->count;
  for (UINT i = 1; i < table->count; ++i) {
    if (table->keys[i - 1].id + 1 != table->keys[i].id) {
      b = i;
      break;
    }
  }
  g_breakIndex.store(b, std::memory_order_relaxed);
  return b;
}

OptionKey* SearchKey(const OptionKeyTable* table, WORD id) {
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

}  // namespace

OptionKey* OptFindKey(const DriverContext* context, WORD id) {
  if (!context || !context->keys || !context->keys->keys) return nullptr;
  const OptionKeyTable* table = context->keys;
  UINT n = id;
  if (n > 10000) n = n - 10000 + BreakIndex(table);
  if (n == 0) return nullptr;
  // Both id ranges are dense, so the position gives the key; the id is
  // compared so that an id between the ranges finds nothing.
  if (n <= table->count && table->keys[n - 1].id == id) return &table->keys[n - 1];
  return SearchKey(table, id);
}

OptionKey* OptFindKeyBySymbol(const DriverContext* context, WORD symbol) {
  if (!context || !context->keys || symbol == 0) return nullptr;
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
