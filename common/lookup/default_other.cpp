// Default device code string of kdmOther.
#include "common/lookup/default_other.h"

#include <cstring>

namespace {

constexpr char kOtherCodeType0[] = "1A0300C0000000";
constexpr char kOtherCodeOther[] = "1A0300C1100000";
// Both codes must be exactly 14 digits, because the copy below takes that many and the terminator.
static_assert(sizeof(kOtherCodeType0) == kOtherCodeLength + 1);
static_assert(sizeof(kOtherCodeOther) == kOtherCodeLength + 1);

}  // namespace

const char* TblGetOtherCode(uint32_t driverType) {
  return driverType == 0 ? kOtherCodeType0 : kOtherCodeOther;
}

void LkpBuildDefaultOtherCode(char* buffer, int size, uint32_t driverType, uint32_t printerMemory) {
  if (buffer == nullptr || size <= 0) return;
  std::memset(buffer, 0, static_cast<size_t>(size));
  char code[kOtherCodeLength + 1];
  std::memcpy(code, TblGetOtherCode(driverType), sizeof(code));
  if (printerMemory >= kOtherLargeMemory) {
    // Offsets 6 and 12 are digits 7-8 and 13-14, so digit 9 still differs between the driver
    // types.
    std::memcpy(code + 6, kOtherLargeMemoryDigits78, 2);
    std::memcpy(code + 12, kOtherLargeMemoryDigits1314, 2);
  }
  // A size of 10 gets 9 digits, a size of 20 all 14; the zeros set above end the string.
  const int n = size - 1 < kOtherCodeLength ? size - 1 : kOtherCodeLength;
  std::memcpy(buffer, code, static_cast<size_t>(n));
}
