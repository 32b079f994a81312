// The job module (module 9) as far as it works without a user interface,
// the same in the three driver libraries: the built-in function 901 and the
// answers to the events that the common code sends (the default of an option
// for an incoming print quality that is not valid, and the region's standard
// paper). Its page hooks and dialog events belong to the user-interface library.
#pragma once

#include "platform/win32.h"

struct DriverContext;

inline constexpr WORD kUcfActionCopiesToSheetCycle = 901;

// Action 901: when dmCopies (signed 16-bit) is above 0, kdmSeparationSheetCycle
// := dmCopies. Answers 1 for 901, 0 for any other action.
int UcfJobActionHandler(DriverContext* ctx, WORD action, void* privateBlock);
// Event 32 (block DmOptionDefaultEvent): the value becomes the description
// default of the key's option, in its stored form for a PickOne option;
// event 54 (block {value}): value := 1. Answers 1 for those, else 0.
int UcfJobEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);
