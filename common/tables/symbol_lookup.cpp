// Lookups into the shared NAME, symbol and message tables: through the hash
// indexes made with the static tables, or by a walk in table order over a
// table that has none.
#include <cstring>

#include "common/context/driver_context.h"
#include "common/tables/symbol_index.h"
#include "common/tables/symbol_tables.h"
#include "common/tables/table_root.h"

namespace {

// A table that the context brings takes precedence; without a context, or with none set in it, the
// static table serves, so the result is never null.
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

// Records without a name are passed over in a walk, just as they are left out of the name indexes.
bool SameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// The first record of the table that matches, in table order: through the
// index when the table is the static one it was made for, else by a walk.
template <typename Record, typename Match>
const Record* FindFirst(const TableDescriptor* t, const TableDescriptor* indexed, const TblHashIndex& index,
                        uint32_t hash, Match match) {
  const Record* r = TblRecords<Record>(t);
  // Compares addresses, not contents: a copy of the static table under another descriptor is
  // walked.
  if (t == indexed) {
    // The hash merely picks the slot where probing starts; match decides, so two keys with equal
    // hashes are not confused.
    const ptrdiff_t at = TblProbeIndex(index, hash, [&](size_t i) { return match(r[i]); });
    return at < 0 ? nullptr : &r[at];
  }
  // The hash plays no part here, and the first match ends the walk, which gives the same record an
  // index would.
  for (UINT64 i = 0; i < t->count; ++i) {
    if (match(r[i])) return &r[i];
  }
  return nullptr;
}

// The hash and the comparison must use the same two fields as ByChoice and SameChoice in
// static_tables.cpp.
const SymbolRecord* ByChoice(const TableDescriptor* t, const TableDescriptor* indexed,
                             const TblHashIndex& index, WORD option, WORD choice) {
  return FindFirst<SymbolRecord>(
      t, indexed, index, TblHashNumber(TblChoiceKey(option, choice)),
      [&](const SymbolRecord& r) { return r.optionId == option && r.choice == choice; });
}

const SymbolRecord* ByName(const TableDescriptor* t, const TableDescriptor* indexed,
                           const TblHashIndex& index, const char* name, uint32_t hash) {
  return FindFirst<SymbolRecord>(t, indexed, index, hash,
                                 [&](const SymbolRecord& r) { return SameName(r.name, name); });
}

}  // namespace

// Several names may share a symbol number; the earliest record in the table is returned.
const NameRecord* TblFindNameBySymbol(const DriverContext* context, WORD symbol) {
  const TblStaticIndexes& x = TblGetStaticIndexes();
  return FindFirst<NameRecord>(Names(context), x.names, x.nameBySymbol, TblHashNumber(symbol),
                               [&](const NameRecord& r) { return r.symbol == symbol; });
}

const NameRecord* TblFindNameByText(const DriverContext* context, const char* name) {
  // Has to come before the hash, which reads through the pointer.
  if (!name) return nullptr;
  const TblStaticIndexes& x = TblGetStaticIndexes();
  return FindFirst<NameRecord>(Names(context), x.names, x.nameByText, TblHashText(name),
                               [&](const NameRecord& r) { return SameName(r.name, name); });
}

// Value symbols are searched first. In the static tables resource symbols carry option id 0, so
// the second search can succeed only for option 0, and a condition value with the same number
// hides the resource.
const SymbolRecord* TblFindSymbolByChoice(const DriverContext* context, WORD optionId, WORD choice) {
  const TblStaticIndexes& x = TblGetStaticIndexes();
  if (const SymbolRecord* r =
          ByChoice(ValueSymbols(context), x.valueSymbols, x.valueByChoice, optionId, choice))
    return r;
  return ByChoice(ResourceSymbols(context), x.resourceSymbols, x.resourceByChoice, optionId, choice);
}

const SymbolRecord* TblFindSymbolByName(const DriverContext* context, const char* name) {
  if (!name) return nullptr;
  const TblStaticIndexes& x = TblGetStaticIndexes();
  // Hashed once for both searches, as the two name indexes use the same hash.
  const uint32_t hash = TblHashText(name);
  if (const SymbolRecord* r = ByName(ValueSymbols(context), x.valueSymbols, x.valueByName, name, hash))
    return r;
  return ByName(ResourceSymbols(context), x.resourceSymbols, x.resourceByName, name, hash);
}

UINT TblGetMessageCount(const DriverContext* context) { return static_cast<UINT>(Messages(context)->count); }

// Takes a position from 0 to the count less one, not a message id, and gives null beyond that; use
// it with TblGetMessageCount to go through the messages.
const MessageRecord* TblGetMessage(const DriverContext* context, UINT index) {
  const TableDescriptor* t = Messages(context);
  return index < t->count ? &TblRecords<MessageRecord>(t)[index] : nullptr;
}

// Unlike TblGetMessage, this goes by the id stored in the record, and null means that no message
// has it.
const MessageRecord* TblFindMessage(const DriverContext* context, WORD id) {
  const TblStaticIndexes& x = TblGetStaticIndexes();
  return FindFirst<MessageRecord>(Messages(context), x.messages, x.messageById, TblHashNumber(id),
                                  [&](const MessageRecord& r) { return r.id == id; });
}

const MessageRecord* TblFindMessageByName(const DriverContext* context, const char* name) {
  if (!name) return nullptr;
  const TblStaticIndexes& x = TblGetStaticIndexes();
  return FindFirst<MessageRecord>(Messages(context), x.messages, x.messageByName, TblHashText(name),
                                  [&](const MessageRecord& r) { return SameName(r.name, name); });
}
