/*
 * Folds the static key, name, symbol and message tables into one 64-bit number, so that a change
 * in a hashed field or in the order of records almost surely changes it. Compute walks the tables
 * from the root in a fixed order and passes one running hash through Word for numbers and Text for
 * names. TblBuildStamp runs it on the first call and returns the stored result afterwards.
 */
#include "common/tables/table_stamp.h"

#include <cstring>
#include <initializer_list>

#include "common/tables/option_key.h"
#include "common/tables/symbol_tables.h"
#include "common/tables/table_root.h"

namespace {

uint64_t Word(uint64_t h, uint64_t w) {
  h ^= w;
  h *= 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

// The length goes in before the bytes, so neighbouring names cannot run together; a null name
// hashes like an empty one.
uint64_t Text(uint64_t h, const char* text) {
  const size_t n = text ? std::strlen(text) : 0;
  return TblHash(Word(h, n), text, n);
}

uint64_t Compute() {
  const TableRoot* root = TblGetRoot();
  uint64_t h = kTblHashSeed;
  const auto* keys = TblRecords<StaticOptionKey>(root->keys);
  for (UINT64 i = 0; i < root->keys->count; ++i)
    h = Word(Word(Word(Word(h, keys[i].id), keys[i].symbolId), keys[i].typeCode), keys[i].offset);
  const auto* names = TblRecords<NameRecord>(root->names);
  for (UINT64 i = 0; i < root->names->count; ++i)
    h = Text(Word(h, uint64_t{names[i].optionId} << 16 | names[i].symbol), names[i].name);
  for (const TableDescriptor* table : {root->valueSymbols, root->resourceSymbols}) {
    const auto* symbols = TblRecords<SymbolRecord>(table);
    for (UINT64 i = 0; i < table->count; ++i) {
      const SymbolRecord& s = symbols[i];
      h = Text(
          Word(h, uint64_t{s.optionId} << 48 | uint64_t{s.optionSymbol} << 32 | uint64_t{s.choice} << 16),
          s.name);
      h = Word(h, s.value);
    }
  }
  const auto* messages = TblRecords<MessageRecord>(root->messages);
  for (UINT64 i = 0; i < root->messages->count; ++i) h = Text(Word(h, messages[i].id), messages[i].name);
  return h;
}

}  // namespace

uint64_t TblHash(uint64_t h, const void* bytes, size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (; size >= 8; p += 8, size -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = Word(h, w);
  }
  // The 0 to 7 left-over bytes go in below their count: AB CD gives 0x800000000002ABCD.
  uint64_t tail = size;
  for (size_t i = 0; i < size; ++i) tail = tail << 8 | p[i];
  return Word(h, tail | uint64_t{0x80} << 56);
}

uint64_t TblBuildStamp() {
  static const uint64_t stamp = Compute();
  return stamp;
}
