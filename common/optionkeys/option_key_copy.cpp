// The context's copy of the key table.
#include <cstdlib>

#include "common/optionkeys/option_keys.h"
#include "common/tables/table_root.h"

// The caller owns the returned table and releases it with OptFreeKeyTable. A missing or empty
// static table also gives null.
OptionKeyTable* OptCopyKeyTable(const TableRoot* root) {
  if (!root || !root->keys) return nullptr;
  const UINT64 count = root->keys->count;
  // The count is stored as a WORD below, where 65536 would turn into 0.
  if (count == 0 || count > 0xFFFF) return nullptr;
  const StaticOptionKey* from = TblRecords<StaticOptionKey>(root->keys);

  // Zeroed memory leaves both array pointers null, so OptFreeKeyTable can release a table whose
  // later allocations failed.
  auto* table = static_cast<OptionKeyTable*>(std::calloc(1, sizeof(OptionKeyTable)));
  if (!table) return nullptr;
  table->keys = static_cast<OptionKey*>(std::calloc(count, sizeof(OptionKey)));
  table->infos = static_cast<OptionKeyInfo*>(std::calloc(count, sizeof(OptionKeyInfo)));
  if (!table->keys || !table->infos) {
    OptFreeKeyTable(table);
    return nullptr;
  }
  table->count = static_cast<WORD>(count);
  for (UINT64 i = 0; i < count; ++i) {
    const StaticOptionKey& s = from[i];
    OptionKey& k = table->keys[i];
    k.id = s.id;
    k.symbolId = s.symbolId;
    k.typeCode = s.typeCode;
    k.offset = s.offset;
    k.storageKind = s.storageKind;
    k.iniSection = s.iniSection;
    k.valueName = s.valueName;
    k.specialCode = s.specialCode;
    k.state = s.marks & kStateStaticMask;
    table->infos[i] = {s.valueMap, s.name};
    // Points into this table's own infos array, so the keys must not be used after the table is
    // freed.
    k.info = &table->infos[i];
    k.uiFlags = 0;
  }
  return table;
}

void OptFreeKeyTable(OptionKeyTable* table) {
  if (!table) return;
  std::free(table->keys);
  std::free(table->infos);
  std::free(table);
}
