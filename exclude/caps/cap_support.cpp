/*
 * Converts wide names to ANSI in fixed-size slots; a name too long for its slot fails and leaves
 * the slot zeroed, not cut.
 */
#include "exclude/caps/cap_support.h"

#include <cstring>

bool QryToAnsiSlot(const WCHAR* text, char* slot, DWORD slotBytes) {
  if (!slot || slotBytes == 0) return false;
  std::memset(slot, 0, slotBytes);
  if (!text || !text[0]) return true;
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, slot, static_cast<int>(slotBytes), nullptr, &lossy);
  if (n <= 0) {
    std::memset(slot, 0, slotBytes);
    return false;
  }
  slot[slotBytes - 1] = 0;
  return true;
}
