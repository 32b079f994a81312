// The static value maps: for each option key that has one, the pairs
// {stored value, user-interface choice}. A map is a list of pairs ended by a
// pair whose choice is 0; the four keys whose choices depend on the page or
// sheet orientation (kdmNUPType, kdmDuplexType, kdmPunchType, kdmStapleType)
// carry the landscape list directly behind the end pair
// of the portrait list, with the same stored values in the same order. Their
// work copies (wdmNUPType ... wdmStapleType) have the portrait list alone.
#pragma once

#include <cstdint>

// A stored value with this choice is valid but not offered in the user interface.
inline constexpr uint32_t kNoChoice = 0xFFFF;

struct ValueMapPair {
  uint32_t value;
  uint32_t choice;  // 0 ends the list; kNoChoice: no choice
};

// One row of a value map as it is written down: with the name of the value
// symbol that the model description and the value-symbol table use for it
// (null for kNoChoice rows).
struct ValueMapRow {
  uint32_t value;
  uint32_t choice;
  const char* symbol;
};

// A key's value map: its rows and the pairs built from them.
struct ValueMapSource {
  uint16_t optionId;
  const ValueMapRow* rows;  // portrait list (or the only one)
  int rowCount;
  const ValueMapRow* landscapeRows;  // null unless the key has a landscape list
  int landscapeRowCount;
  const ValueMapPair* pairs;  // the map the option key points to
};

// The keys with value maps, sorted by option id.
const ValueMapSource* TblGetValueMapSources(int* count);
// The value map of a key, or null when the key has none.
const ValueMapPair* TblFindValueMap(uint16_t optionId);
// Whether the key's map carries a second (landscape) list.
bool TblValueMapHasLandscapeList(uint16_t optionId);
