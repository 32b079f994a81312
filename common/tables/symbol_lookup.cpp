// Lookups into the shared NAME, symbol and message tables.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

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

// The records of a static table sorted by name (and by position among equal
// names), so that a lookup by name is a binary search that still finds the
// first record of that name in table order. Built once per process; without
// memory for it the lookups walk the table.
template <typename Record>
class NameIndex {
 public:
  explicit NameIndex(const TableDescriptor* t) : table_(t) {
    const Record* r = TblRecords<Record>(t);
    try {
      order_.reserve(static_cast<size_t>(t->count));
      for (UINT64 i = 0; i < t->count; ++i)
        if (r[i].name) order_.push_back(static_cast<UINT>(i));
      std::stable_sort(order_.begin(), order_.end(),
                       [r](UINT a, UINT b) { return std::strcmp(r[a].name, r[b].name) < 0; });
      built_ = true;
    } catch (const std::bad_alloc&) {
      order_.clear();
    }
  }
  const Record* Find(const char* name) const {
    const Record* r = TblRecords<Record>(table_);
    if (!built_) return FindFirst<Record>(table_, [name](const Record& x) { return SameName(x.name, name); });
    auto it = std::lower_bound(order_.begin(), order_.end(), name,
                               [r](UINT a, const char* n) { return std::strcmp(r[a].name, n) < 0; });
    return it != order_.end() && std::strcmp(r[*it].name, name) == 0 ? &r[*it] : nullptr;
  }

 private:
  const TableDescriptor* table_;
  std::vector<UINT> order_;
  bool built_ = false;
};

// A table's name lookup: through the index when it is the static table.
template <typename Record>
const Record* ByNameIndexed(const TableDescriptor* t, const TableDescriptor* staticTable,
                            const NameIndex<Record>& (*index)(), const char* name) {
  if (t == staticTable) return index().Find(name);
  return FindFirst<Record>(t, [name](const Record& x) { return SameName(x.name, name); });
}

const NameIndex<NameRecord>& NameTableIndex() {
  static const NameIndex<NameRecord> index(TblNameTable());
  return index;
}
const NameIndex<SymbolRecord>& ValueSymbolIndex() {
  static const NameIndex<SymbolRecord> index(TblValueSymbolTable());
  return index;
}
const NameIndex<SymbolRecord>& ResourceSymbolIndex() {
  static const NameIndex<SymbolRecord> index(TblResourceSymbolTable());
  return index;
}

const SymbolRecord* ByChoice(const TableDescriptor* t, WORD option, WORD choice) {
  return FindFirst<SymbolRecord>(
      t, [&](const SymbolRecord& r) { return r.optionId == option && r.choice == choice; });
}

}  // namespace

const NameRecord* TblFindNameBySymbol(const DriverContext* context, WORD symbol) {
  return FindFirst<NameRecord>(Names(context), [&](const NameRecord& r) { return r.symbol == symbol; });
}

const NameRecord* TblFindNameByText(const DriverContext* context, const char* name) {
  if (!name) return nullptr;
  return ByNameIndexed(Names(context), TblNameTable(), NameTableIndex, name);
}

const SymbolRecord* TblFindSymbolByChoice(const DriverContext* context, WORD optionId, WORD choice) {
  if (const SymbolRecord* r = ByChoice(ValueSymbols(context), optionId, choice)) return r;
  return ByChoice(ResourceSymbols(context), optionId, choice);
}

const SymbolRecord* TblFindSymbolByName(const DriverContext* context, const char* name) {
  if (!name) return nullptr;
  if (const SymbolRecord* r =
          ByNameIndexed(ValueSymbols(context), TblValueSymbolTable(), ValueSymbolIndex, name))
    return r;
  return ByNameIndexed(ResourceSymbols(context), TblResourceSymbolTable(), ResourceSymbolIndex, name);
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
