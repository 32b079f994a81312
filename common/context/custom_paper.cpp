/*
 * Maps custom paper codes to slots and back, and converts the size units.
 */
#include "common/context/custom_paper.h"

BOOL OptIsStoredPaperCode(DWORD code) { return code >= kPaperStoredFirst && code <= kPaperStoredLast; }

int OptCustomPaperSlotCount(const DriverContext*) { return kStoredCustomSizes + 2; }

DWORD OptCustomPaperCode(int slot, int count, const DriverContext*) {
  if (slot < 0 || slot >= count) return 0;
  if (slot < kStoredCustomSizes) return kPaperStoredFirst + slot;
  if (slot == kStoredCustomSizes) return kPaperCustom;
  if (slot == kStoredCustomSizes + 1) return kPaperPrintFree;
  return 0;
}

int OptCustomPaperSlot(DWORD code, const DriverContext* ctx) {
  int count = OptCustomPaperSlotCount(ctx);
  for (int slot = 0; slot < count; ++slot)
    if (OptCustomPaperCode(slot, count, ctx) == code) return slot;
  // Slot 0 also belongs to code 384, so the result alone does not show that a code is unknown.
  return 0;
}

// For 1 the division gives 2, which converts back to 0, so the loop steps to 3, which converts
// back to 1.
DWORD OptInchToMmCeil(DWORD v) {
  // 64-bit intermediates: the 32-bit products overflow above 16,909,320.
  DWORD64 r = static_cast<DWORD64>(v) * 254 / 100;
  while (r * 100 / 254 < v) ++r;
  return static_cast<DWORD>(r);
}

DWORD OptMmToInch(DWORD v) { return static_cast<DWORD>(static_cast<DWORD64>(v) * 100 / 254); }
