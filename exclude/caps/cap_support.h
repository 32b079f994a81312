// Text of the capability answers: names travel as ANSI text in fixed slots.
#pragma once

#include "platform/win32.h"

// The text as ANSI in a slot of `slotBytes` bytes, zero-filled and
// terminated; false (slot cleared) when it cannot be converted.
bool QryToAnsiSlot(const WCHAR* text, char* slot, DWORD slotBytes);
