/*
 * Finds an option's fixed control by scanning the pair table in order; the context argument is
 * ignored.
 */
#include "common/lookup/key_controls.h"

const OptionControlPair* TblFindKeyControl(const DriverContext*, WORD optionId) {
  const OptionControlPair* rows = TblGetOptionControlPairs();
  const int count = TblOptionControlPairCount();
  for (int i = 0; i < count; ++i) {
    if (rows[i].optionId == optionId) return &rows[i];
  }
  return nullptr;
}
