// Value-map lookups in both directions.
#include "common/valuemap/choice_mapping.h"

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

bool VmapHasChoice(const ValuePair* list, uint32_t value) {
  if (list == nullptr) return false;
  for (const ValuePair* p = list; p->choice != 0; ++p) {
    if (p->value == value && p->choice != kChoiceHidden) return true;
  }
  return false;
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
