// The options that the setting locks protect against a settings-file load.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// dmDefaultSource, kdmMediaType, kdmFuncSelectNup, kdmNUPPOSTKind,
// kdmPrnMethod, kdmFuncSelectDuplex, dmColor, kdmDstResolutionBoth,
// kdmDstResolutionW, kdmDstResolutionH, in the order of the check.
const WORD* SetFileLockedOptions(int* count);
// Whether the option is locked now (a failing resolution kind counts as locked).
BOOL SetFileOptionLocked(WORD id, DriverContext* ctx);
// The option's value as a settings file carries it (decimal text): signed
// types sign-extended, the others as unsigned 32-bit numbers.
LONGLONG SetFileOptionValue(WORD id, DriverContext* ctx);
