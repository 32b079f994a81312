// Small answers about option values that the checks and their callers share:
// predefined print qualities, N-up classes, and the watermark and user macro
// in use.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Whether a value read as a signed number lies within low and high (both included).
inline bool ValInRange(DWORD value, LONG low, LONG high) {
  const auto v = static_cast<LONG>(value);
  return v >= low && v <= high;
}
// Stores the option's description default as a user-interface choice.
void DmResetOptionToDefault(DriverContext* ctx, WORD id);

// Whether the key's static value set holds the value.
bool ValInKeySet(WORD optionId, DWORD value);

// The paper sources the driver knows without a description: 1-15 and the
// values of dmDefaultSource's static set.
bool ValIsKnownPaperSource(DWORD value);

// A preset number as kdmPresetNo keeps it: 0-127, or none (low byte 255).
bool ValIsPresetNumber(DWORD value);

// 1 for the predefined qualities -4 to -1.
int ValIsPredefinedQuality(LONG value);
// 1 for every value.
int ValAcceptAny(DWORD value);
// The class of an N-up page order: 1-3 -> 1; 33, 34, 37, 38 -> 2; 65, 66, 69,
// 70 -> 3; 97, 98, 101, 102 -> 4; 129, 130 -> 11; 161-164 -> 10; 32769-32771
// -> 9; any other -> 0. `variant` (when given) receives 2 for order 3, else 1.
int ValGetNupClass(DWORD nupType, int* variant);
// Raw kdmWmID while watermarks are on, else -1.
LONG ValGetWatermarkIndex(DriverContext* ctx);
// The user macro (kdmUserPrintMacro's choice - 135) while kdmUseUserMacro is 1, else -1.
LONG ValGetUserMacroIndex(DriverContext* ctx);
