// The trays of the options page's tray list: the slot of the per-tray
// options, the tray option's value id and the tray's name string.
#pragma once

#include "platform/win32.h"

struct UcfTrayRow {
  DWORD slot;
  WORD valueId;
  WORD nameString;
};
// The rows in order, ended by a row of zeros.
const UcfTrayRow* UcfTrayRows();
// The first row with the value id, else the end row (all zero).
const UcfTrayRow* UcfTrayRowOfValue(WORD value);
// The slot of that row, 0 when there is none.
DWORD UcfTrayIndexOfValue(WORD value);
// Slots of the per-tray options; a slot of this or more names none.
inline constexpr DWORD kUcfTraySlots = 32;
