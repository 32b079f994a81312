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

uint32_t VmapToValue(const ValuePair* list, uint16_t optionId, uint32_t choice, const AltChoiceRow* alt) {
  if (list == nullptr) return choice;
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
    if (static_cast<int16_t>(p->choice) == static_cast<int16_t>(choice)) return p->value;
  }
  return choice;
}
