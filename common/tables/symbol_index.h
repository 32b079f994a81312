// Hash indexes over the static name, symbol and message tables, made at
// compile time next to the tables themselves (static_tables.cpp), so that a
// lookup by name or number costs one hash and a probe or two instead of a walk
// over thousands of records.
//
// An index is an open-addressing table of record positions (position + 1; 0
// is an empty slot), a power of two in size and at most half full. Records
// are entered in table order and a record whose key is already there is left
// out, so a lookup finds the first record of the table with that key, as a
// walk in table order would.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct TableDescriptor;

// FNV-1a over the bytes of a name.
constexpr uint32_t TblHashText(const char* s) {
  uint32_t h = 2166136261u;
  for (; *s; ++s) h = (h ^ static_cast<unsigned char>(*s)) * 16777619u;
  return h;
}

// A number's hash: multiply-shift mixing of up to 32 bits.
constexpr uint32_t TblHashNumber(uint32_t k) {
  uint64_t x = static_cast<uint64_t>(k) * 0x9E3779B97F4A7C15ull;
  return static_cast<uint32_t>(x >> 32);
}

constexpr bool TblSameText(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

// The slot count of an index of n records: a power of two of at least 2 n.
constexpr size_t TblIndexSlots(size_t n) {
  size_t s = 16;
  while (s < 2 * n) s *= 2;
  return s;
}

// An index as the lookups see it.
struct TblHashIndex {
  const uint16_t* slots;  // record position + 1; 0 is empty
  uint32_t mask;          // slot count - 1
};

// Builds an index of the `n` records at `r`; `hash(record)` gives a record's
// hash, `same(a, b)` whether two records have equal keys, `keyed(record)`
// whether the record takes part (a record without a name does not).
template <size_t Slots, typename Record, typename Hash, typename Same, typename Keyed>
constexpr std::array<uint16_t, Slots> TblBuildIndex(const Record* r, size_t n, Hash hash, Same same,
                                                    Keyed keyed) {
  static_assert((Slots & (Slots - 1)) == 0, "a power of two");
  std::array<uint16_t, Slots> slots{};
  for (size_t i = 0; i < n; ++i) {
    if (!keyed(r[i])) continue;
    size_t s = hash(r[i]) & (Slots - 1);
    bool known = false;
    while (slots[s] != 0) {
      if (same(r[slots[s] - 1], r[i])) {
        known = true;
        break;
      }
      s = (s + 1) & (Slots - 1);
    }
    if (!known) slots[s] = static_cast<uint16_t>(i + 1);
  }
  return slots;
}

// Probes an index for a key with hash `h`; `match(position)` tells whether the
// record at that position has the key. The position, or -1.
template <typename Match>
inline ptrdiff_t TblProbeIndex(const TblHashIndex& index, uint32_t h, Match match) {
  for (uint32_t s = h & index.mask;; s = (s + 1) & index.mask) {
    const uint16_t slot = index.slots[s];
    if (slot == 0) return -1;
    if (match(static_cast<size_t>(slot - 1))) return static_cast<ptrdiff_t>(slot - 1);
  }
}

// The indexes of the static tables. A table that a context brings of its own
// (any other descriptor) has none and is walked.
struct TblStaticIndexes {
  const TableDescriptor* names;
  TblHashIndex nameByText;
  TblHashIndex nameBySymbol;
  const TableDescriptor* valueSymbols;
  TblHashIndex valueByName;
  TblHashIndex valueByChoice;
  const TableDescriptor* resourceSymbols;
  TblHashIndex resourceByName;
  TblHashIndex resourceByChoice;
  const TableDescriptor* messages;
  TblHashIndex messageById;
  TblHashIndex messageByName;
};
const TblStaticIndexes& TblGetStaticIndexes();

// The key of a symbol record by choice: option id and choice in one number.
constexpr uint32_t TblChoiceKey(uint32_t optionId, uint32_t choice) {
  return (optionId << 16) | (choice & 0xFFFF);
}
