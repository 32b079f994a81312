/*
 * Converts millimetres to dots, multiplying before dividing: 210 at 300 gives 630000 / 254 = 2480.
 */
#include "scanner/common/scan_units.h"

#include <cstdint>

DWORD ScnMmToDots(DWORD value, DWORD resolution) {
  return static_cast<DWORD>(uint64_t{value} * resolution * 10 / 254);
}
