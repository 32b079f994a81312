// Stored value <-> user-interface choice through a key's value map, with the
// alternative choices of the input-tray keys. The functions here work on a
// map and a reader of raw option values, so that they serve any context.
#pragma once

#include <cstdint>

#include "common/lookup/input_tray_keys.h"
#include "common/lookup/paper_tables.h"
#include "common/tables/option_key.h"

// Lock keys the alternative choices of the trays consult.
inline constexpr uint16_t kKeyLockSmallPaperTray = 10417;  // kdmLockInfoLockSmallPaperTray
inline constexpr uint16_t kKeyLockTrayBit = 10419;         // kdmLock000InfoBitTray

// The static value map of a key (null for keys without one or unknown ids).
const ValuePair* VmapStaticValueMap(uint16_t optionId);

// The list of a map to use: the second one (behind the first end pair) when
// `second` holds, else the first. Null for no map. Only the maps of the four
// orientation-dependent keys have a second list; callers ask for it only there.
const ValuePair* VmapSelectList(const ValuePair* map, bool second);

// Whether the list gives the value a choice other than kChoiceHidden.
bool VmapHasChoice(const ValuePair* list, uint32_t value);
// The list's first pair of the value with a choice other than kChoiceHidden;
// null when there is none. The lists of the static key table are looked up
// in an index made on first use, others walked.
const ValuePair* VmapFindVisiblePair(const ValuePair* list, uint32_t value);

// Whether the keys of the tray lock decide the alternative (dmDefaultSource,
// the free-size trays).
bool VmapTrayLockDecides(uint16_t optionId);

// Stored value -> choice. `list` is the selected list (null: no map, the value
// is its own choice); `alt` the alternative-choice table (null: the shipped
// one); readRaw(optionId) gives a key's raw value.
template <typename ReadRaw>
uint32_t VmapToChoice(const ValuePair* list, uint16_t optionId, uint32_t value, const AltChoiceRow* alt,
                      ReadRaw&& readRaw) {
  if (list == nullptr) return value;
  const ValuePair* p = VmapFindVisiblePair(list, value);
  if (p == nullptr) return value;
  const uint32_t c = p->choice;
  if (alt == nullptr) alt = TblGetPaperGateList();
  if (alt[0].choice == 0 || !OptIsTrayKey(optionId)) return c;
  for (const AltChoiceRow* r = alt; r->choice != 0; ++r) {
    if (r->choice != c || r->gatingOptionId == 0) continue;
    if (VmapTrayLockDecides(optionId) && readRaw(kKeyLockTrayBit) != 0) {
      return readRaw(kKeyLockSmallPaperTray) != 0 ? r->alternative : c;
    }
    if (readRaw(r->gatingOptionId) != 0) return r->alternative;
  }
  return c;
}

// Choice -> stored value: the alternative of a tray key is first turned back
// into its choice; choices compare as signed 16-bit numbers. False (and
// `value` untouched) when no pair of the list gives the choice.
bool VmapFindValue(const ValuePair* list, uint16_t optionId, uint32_t choice, const AltChoiceRow* alt,
                   uint32_t* value);
// The same, with a choice without a pair taken as its own stored value.
uint32_t VmapToValue(const ValuePair* list, uint16_t optionId, uint32_t choice, const AltChoiceRow* alt);
// Whether some pair of the list (a hidden one too) stores the value.
bool VmapHasValue(const ValuePair* list, uint32_t value);
