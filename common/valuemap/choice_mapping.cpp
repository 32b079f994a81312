// Value-map lookups in both directions.
#include "common/valuemap/choice_mapping.h"

#include <new>
#include <vector>

#include "common/tables/option_ids.h"
#include "common/tables/static_key_table.h"
#include "common/tables/table_root.h"

const ValuePair* VmapStaticValueMap(uint16_t optionId) {
  if (!TblStaticKeyIdValid(optionId)) return nullptr;
  return TblRecords<StaticOptionKey>(TblGetRoot()->keys)[TblStaticKeyPosition(optionId)].valueMap;
}

const ValuePair* VmapSelectList(const ValuePair* map, bool second) {
  if (map == nullptr || !second) return map;
  const ValuePair* p = map;
  while (p->choice != 0) ++p;
  return p + 1;  // the second list follows the end pair of the first
}

namespace {

const ValuePair* WalkForVisiblePair(const ValuePair* list, uint32_t value) {
  for (const ValuePair* p = list; p->choice != 0; ++p)
    if (p->value == value && p->choice != kChoiceHidden) return p;
  return nullptr;
}

// The static maps' lists (both lists of the four keys with a second one), for
// the lookups from stored value to choice that every read of a mapped option
// makes: a table of (list, value) -> the first visible pair, and the set of
// lists it holds. Lists shorter than kIndexedLength are walked.
class PairIndex {
 public:
  // Without the memory for it the index holds no list.
  PairIndex() {
    try {
      Build();
    } catch (const std::bad_alloc&) {
      listSlots_.clear();
      pairSlots_.clear();
    }
  }
  // 1: the pair (null for none) of an indexed list; 0: not indexed.
  int Find(const ValuePair* list, uint32_t value, const ValuePair** pair) const {
    if (listSlots_.empty() || !HoldsList(list)) return 0;
    const Slot& s = pairSlots_[ProbePair(list, value)];
    *pair = s.list ? s.pair : nullptr;
    return 1;
  }

 private:
  void Build() {
    const TableDescriptor* table = TblGetRoot()->keys;
    const auto* keys = TblRecords<StaticOptionKey>(table);
    std::vector<const ValuePair*> lists;
    for (UINT64 i = 0; i < table->count; ++i) {
      const ValuePair* map = keys[i].valueMap;
      if (!map) continue;
      lists.push_back(map);
      const auto id = static_cast<uint16_t>(keys[i].id);
      if (id == opt::kdmNUPType || id == opt::kdmDuplexType || id == opt::kdmPunchType ||
          id == opt::kdmStapleType)
        lists.push_back(VmapSelectList(map, true));
    }
    size_t pairs = 0;
    for (const ValuePair* l : lists) pairs += Length(l);
    listSlots_.assign(Capacity(lists.size()), nullptr);
    pairSlots_.assign(Capacity(pairs), Slot{});
    for (const ValuePair* l : lists) {
      if (Length(l) < kIndexedLength || HoldsList(l)) continue;
      listSlots_[Probe(listSlots_, Hash(l, 0), [&](const ValuePair* e) { return !e || e == l; })] = l;
      for (const ValuePair* p = l; p->choice != 0; ++p) {
        if (p->choice == kChoiceHidden) continue;
        Slot& s = pairSlots_[ProbePair(l, p->value)];
        if (!s.list) s = Slot{l, p->value, p};  // the first visible pair of the value
      }
    }
  }

  static constexpr size_t kIndexedLength = 8;
  struct Slot {
    const ValuePair* list = nullptr;
    uint32_t value = 0;
    const ValuePair* pair = nullptr;
  };
  static size_t Length(const ValuePair* l) {
    size_t n = 0;
    while (l[n].choice != 0) ++n;
    return n;
  }
  static size_t Capacity(size_t n) {
    size_t c = 16;
    while (c < 2 * n) c *= 2;
    return c;
  }
  static size_t Hash(const ValuePair* l, uint32_t value) {
    const uint64_t h =
        ((reinterpret_cast<uintptr_t>(l) >> 3) ^ (uint64_t{value} << 20)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32);
  }
  template <typename Stop>
  static size_t Probe(const std::vector<const ValuePair*>& slots, size_t h, Stop stop) {
    const size_t mask = slots.size() - 1;
    size_t i = h & mask;
    while (!stop(slots[i])) i = (i + 1) & mask;
    return i;
  }
  bool HoldsList(const ValuePair* l) const {
    const ValuePair* found =
        listSlots_[Probe(listSlots_, Hash(l, 0), [&](const ValuePair* e) { return !e || e == l; })];
    return found == l;
  }
  size_t ProbePair(const ValuePair* l, uint32_t value) const {
    const size_t mask = pairSlots_.size() - 1;
    size_t i = Hash(l, value) & mask;
    while (pairSlots_[i].list && (pairSlots_[i].list != l || pairSlots_[i].value != value))
      i = (i + 1) & mask;
    return i;
  }

  std::vector<const ValuePair*> listSlots_;
  std::vector<Slot> pairSlots_;
};

const PairIndex& Index() {
  static const PairIndex index;  // made once, on first use
  return index;
}

}  // namespace

const ValuePair* VmapFindVisiblePair(const ValuePair* list, uint32_t value) {
  if (list == nullptr) return nullptr;
  const ValuePair* pair = nullptr;
  if (Index().Find(list, value, &pair)) return pair;
  return WalkForVisiblePair(list, value);
}

bool VmapHasChoice(const ValuePair* list, uint32_t value) {
  return VmapFindVisiblePair(list, value) != nullptr;
}

bool VmapTrayLockDecides(uint16_t optionId) {
  return optionId == 13 || optionId == 918 || optionId == 342 || optionId == 346;
}

namespace {

// The stored value of the list's pair for the choice (an alternative of a
// tray key first turned back into its choice); false when no pair gives the
// choice, with `choice` then the choice as turned back.
bool FindPair(const ValuePair* list, uint16_t optionId, uint32_t& choice, const AltChoiceRow* alt,
              uint32_t* value) {
  if (alt == nullptr) alt = TblGetPaperGateList();
  if (alt[0].choice != 0 && OptIsTrayKey(optionId)) {
    for (const AltChoiceRow* r = alt; r->choice != 0; ++r) {
      if (r->alternative == choice) {
        choice = r->choice;
        break;
      }
    }
  }
  for (const ValuePair* p = list; p->choice != 0; ++p) {
    // A stored value without a choice cannot be reached through a choice.
    if (p->choice == kChoiceHidden) continue;
    if (static_cast<int16_t>(p->choice) == static_cast<int16_t>(choice)) {
      *value = p->value;
      return true;
    }
  }
  return false;
}

}  // namespace

bool VmapFindValue(const ValuePair* list, uint16_t optionId, uint32_t choice, const AltChoiceRow* alt,
                   uint32_t* value) {
  return list != nullptr && FindPair(list, optionId, choice, alt, value);
}

uint32_t VmapToValue(const ValuePair* list, uint16_t optionId, uint32_t choice, const AltChoiceRow* alt) {
  if (list == nullptr) return choice;
  uint32_t value = 0;
  return FindPair(list, optionId, choice, alt, &value) ? value : choice;
}

bool VmapHasValue(const ValuePair* list, uint32_t value) {
  if (list == nullptr) return false;
  for (const ValuePair* p = list; p->choice != 0; ++p)
    if (p->value == value) return true;
  return false;
}
