// Which stored values each option key may take, and the thirteen indexed
// value lists. Both are static records {option id, count, ascending values},
// each table ended by an all-zero record.
#pragma once

#include <cstdint>

struct KeyValueSet {
  uint16_t optionId;  // 0xFFFF in the indexed value lists
  int32_t count;
  const int32_t* values;  // ascending
};

// The per-key sets, sorted by option id, ended by a zero record.
const KeyValueSet* TblGetKeyValueSets();
// Number of per-key records (without the end record).
int LkpKeyValueSetCount();
// The record of an option id, or null when the key has no set.
const KeyValueSet* TblFindKeyValueSet(uint16_t optionId);
// Whether a set (null allowed: false) holds the value.
bool TblValueSetHas(const KeyValueSet* set, int32_t value);
// Whether the key may take the value; a key without a set allows nothing.
bool TblKeyAllowsValue(uint16_t optionId, int32_t value);

// Number of indexed value lists.
inline constexpr unsigned kTblValueListCount = 13;
// The indexed lists; count (when given) receives the number of records
// including the end record.
const KeyValueSet* TblGetValueLists(int* count);
// List i, or null for i of 13 and above.
const KeyValueSet* TblGetValueListByIndex(unsigned index);
// Whether list i holds the value (false for a missing list).
bool TblListHasValue(unsigned index, int32_t value);

// Indexed lists by use.
enum : unsigned {
  kValueListDuplexFirstDirection = 0,   // kdmDuplexType values bound on the first edge
  kValueListDuplexSecondDirection = 1,  // values bound on the second edge
  kValueListFontKeys = 2,               // font-list keys, skipped by writers and defaults
  kValueListHeaderKeysInstall = 3,      // device-mode header ids left out of install-default files
  kValueListHeaderKeysFile = 4,         // the same ids, left out of plain settings files
  kValueListConfigKeysExcluded = 5,     // printer-configuration keys left out in mode 0x100
  kValueListInputOptionKeys = 6,        // keys filled from the device's configuration answer
  kValueListOutputOptionKeys = 7,
  kValueListTrayKeys = 8,
  kValueListSecondToFirst17 = 9,   // second-direction values that become 17
  kValueListSecondToFirst20 = 10,  // second-direction values that become 20
  kValueListFirstToSecond19 = 11,  // first-direction value that becomes 19
  kValueListFirstToSecond22 = 12,  // first-direction value that becomes 22
};
