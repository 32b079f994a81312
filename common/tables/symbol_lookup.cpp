// Lookups into the shared NAME, symbol and message tables.
#include <cstring>

#include "common/context/driver_context.h"
#include "common/tables/symbol_tables.h"
#include "common/tables/table_root.h"

namespace {

const TableDescriptor* Names(const DriverContext* c) { return c && c->names ? c->names : TblNameTable(); }
const TableDescriptor* ValueSymbols(const DriverContext* c) {
  return c && c->valueSymbols ? c->valueSymbols : TblValueSymbolTable();
}
const TableDescriptor* ResourceSymbols(const DriverContext* c) {
  return c && c->resourceSymbols ? c->resourceSymbols : TblResourceSymbolTable();
}
const TableDescriptor* Messages(const DriverContext* c) {
  return c && c->messages ? c->messages : TblMessageTable();
}

bool SameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// The first record of the table that matches, in table order.
template <typename Record, typename Match>
const Record* FindFirst(const TableDescriptor* t, Match match) {
  const Record* r = TblRecords<Record>(t);
  for (UINT64 i = 0; i < t->count; ++i) {
    if (match(r[i])) return &r[i];
  }
  return nullptr;
}

const SymbolRecord* ByChoice(const TableDescriptor* t, WORD option, WORD choice) {
  return FindFirst<SymbolRecord>(
      t, [&](const SymbolRecord& r) { return r.optionId == option && r.choice == choice; });
}

const SymbolRecord* ByName(const TableDescriptor* t, const char* name) {
  return FindFirst<SymbolRecord>(t, [&](const SymbolRecord& r) { return SameName(r.name, name); });
}

}  // namespace

const NameRecord* TblFindNameBySymbol(const DriverContext* context, WORD symbol) {
  return FindFirst<NameRecord>(Names(context), [&](const NameRecord& r) { return r.symbol == symbol; });
}

const NameRecord* TblFindNameByText(const DriverContext* context, const char* name) {
  if (!name) return nullptr;
  return FindFirst<NameRecord>(Names(context), [&](const NameRecord& r) { return SameName(r.name, name); });
}

const SymbolRecord* TblFindSymbolByChoice(const DriverContext* context, WORD optionId, WORD choice) {
  if (const SymbolRecord* r = ByChoice(ValueSymbols(context), optionId, choice)) return r;
  return ByChoice(ResourceSymbols(context), optionId, choice);
}

const SymbolRecord* TblFindSymbolByName(const DriverContext* context, const char* name) {
  if (!name) return nullptr;
  if (const SymbolRecord* r = ByName(ValueSymbols(context), name)) return r;
  return ByName(ResourceSymbols(context), name);
}

UINT TblGetMessageCount(const DriverContext* context) { return static_cast<UINT>(Messages(context)->count); }

const MessageRecord* TblGetMessage(const DriverContext* context, UINT index) {
  const TableDescriptor* t = Messages(context);
  return index < t->count ? &TblRecords<MessageRecord>(t)[index] : nullptr;
}

const MessageRecord* TblFindMessage(const DriverContext* context, WORD id) {
  return FindFirst<MessageRecord>(Messages(context), [&](const MessageRecord& r) { return r.id == id; });
}

const MessageRecord* TblFindMessageByName(const DriverContext* context, const char* name) {
  if (!name) return nullptr;
  return FindFirst<MessageRecord>(Messages(context),
                                  [&](const MessageRecord& r) { return SameName(r.name, name); });
}
