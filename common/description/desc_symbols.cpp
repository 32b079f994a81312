/*
 * Answers the reader's questions to the static tables: two lookups copy numbers out of the record
 * found by name, and a third function compares an option's kind with the value type of its key.
 * The table root must be in place before that check, which uses it without a null test.
 */
#include "common/description/desc_symbols.h"

#include "common/description/desc_records.h"
#include "common/tables/option_key.h"
#include "common/tables/static_key_table.h"
#include "common/tables/symbol_tables.h"
#include "common/tables/table_root.h"

// A null name is simply not found, and `out` is written only on success.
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

bool DescKindFitsKey(uint16_t flags, uint32_t optionId) {
  const uint16_t kind = DescLayoutKind(flags);
  // The id must be checked before its position indexes the key records. Flags of 0x2000 alone
  // leave kind 0 and fit; 0x2001 still counts as PickOne.
  if (kind == 0 || !TblStaticKeyIdValid(optionId)) return true;
  const UINT64 typeCode =
      TblRecords<StaticOptionKey>(TblGetRoot()->keys)[TblStaticKeyPosition(optionId)].typeCode;
  if (TblKeySection(typeCode) == kSectionNone) return true;
  const UINT type = TblValueType(typeCode);
  // Number and bit keys accept every kind, String included.
  if ((type >= kVtS8 && type <= kVtU32) || TblIsBitType(type)) return true;
  const bool text = TblIsAnsiType(type) || TblIsWideType(type) || TblIsKeptStringType(type);
  // A text key takes String alone, so 0x1010 fits and 0x0001 does not.
  return text && kind == kDescString;
}
