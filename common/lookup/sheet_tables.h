// Small static tables of the property sheets and device queries: custom media
// slots, lock actions, resolutions, N-up counts and the keys shown on fixed
// controls.
#pragma once

#include <cstdint>

// Device-reported custom media: slot n (1-16) with its caption string and its keys.
struct CustomMediaRow {
  uint16_t slot;
  uint16_t stringId;    // 13708-13723
  uint16_t quotKey;     // wdmCustomMedia<n>Quot (1496-1511)
  uint16_t nameKey;     // wdmCustomMedia<n>Name (1512-1527)
  uint16_t charsetKey;  // wdmMedia<n>NameCharSet (1528-1543)
};
// 16 rows and a zero row.
const CustomMediaRow* TblGetCustomMediaTable();

// The settings-lock module's action ids and the options they lock.
struct LockActionRow {
  uint16_t actionId;
  uint16_t optionId;
};
// 1,976 rows, action ids ascending from 10000 to 11976 (11922 has none), and a zero row.
const LockActionRow* TblGetLockActionMap();

// Resolution codes of kdmDstResolutionBoth and their dots per inch.
struct ResolutionRow {
  uint16_t code;
  uint16_t xDpi;
  uint16_t yDpi;
};
// 15 rows and a zero row.
const ResolutionRow* TblGetResolutionTable();
// The row of a resolution code; null for code 0 or a code no row has.
const ResolutionRow* CapsFindResolution(uint16_t code);
// The code of the first row with both resolutions, 0 when none or either is 0.
uint16_t CapsResolutionByDpi(uint16_t xDpi, uint16_t yDpi);
// The code of the first row with that horizontal resolution, 0 when none.
uint16_t CapsResolutionByXDpi(uint16_t xDpi);
// The code of the first row after the row of `code` with that horizontal
// resolution; 0 when none follows or when no row has the code.
uint16_t CapsResolutionByXDpiAfter(uint16_t xDpi, uint16_t code);

// Pages per sheet of the N-up choices.
struct NupRow {
  uint32_t index;
  uint32_t pagesPerSheet;
};
// Five rows (1, 2, 4, 9, 16); count (when given) receives 5.
const NupRow* TblGetNupList(int* count);

// Keys shown on fixed controls of fixed dialogs.
struct OptionControlPair {
  uint16_t optionId;
  uint16_t dialogId;
  uint16_t controlId;
};
const OptionControlPair* TblGetOptionControlPairs();
int TblOptionControlPairCount();

// Whether a closed sub-dialog posts its refresh message to its parent
// (every dialog but 1020 and 1025).
bool TblDialogNotifiesParent(uint16_t dialogId);
