// Strings shown for user-interface choices that are control ids rather than
// string ids.
#pragma once

#include <cstdint>

struct ChoiceTextRow {
  uint16_t choice;
  uint16_t stringId;
};

// 57 rows and a zero row, in the order they apply.
const ChoiceTextRow* LkpGetChoiceTextTable();

// The string id to show for a choice: every row whose choice equals the value
// replaces it, in table order (a replaced value can be replaced again); a
// choice without a row is its own string id.
uint32_t LkpChoiceTextStringId(uint32_t choice);
