// The user print macro: a quality entry chosen as the print macro is loaded
// into the settings whenever public fields are applied to the options.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// With kdmUseUserMacro 1 and kdmUserPrintMacro 32-39 or 160, loads quality
// entry kdmUserPrintMacro - 32 (the work-section items of its settings file);
// with the merge flag 0x80000 also its name. Nothing otherwise.
void ListApplyQualityMacro(DriverContext* ctx);
