#include "common/description/desc_symbols.h"

#include "common/tables/symbol_tables.h"

bool DescFindName(const char* name, DescName* out) {
  const NameRecord* r = name ? TblFindNameByText(nullptr, name) : nullptr;
  if (!r) return false;
  out->optionId = r->optionId;
  out->symbol = r->symbol;
  return true;
}

bool DescFindValue(const char* name, uint16_t* number) {
  const SymbolRecord* r = name ? TblFindSymbolByName(nullptr, name) : nullptr;
  if (!r) return false;
  *number = r->choice;
  return true;
}
