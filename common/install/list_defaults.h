// Whole stored lists moved at once at install and upgrade time: the lists of
// a printer rebuilt from the package defaults, the locked default settings
// stored again, and the default files that the package ships as one
// container of sections split into their parts.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Saves the printer section (not for a connection), fills the install keys
// the printer lacks, and rewrites the presets, quality entries, stamps and
// custom sizes from the defaults. 1.
int InstApplyListDefaults(HANDLE printer, DriverContext* ctx);
// Stores the locked default settings ("LockDefaultData" and the default
// section of the model INI) again; the settings in use are as before. 0
// when memory runs out.
int InstSaveLockDefaults(DriverContext* ctx);
// The locked defaults are kept: the setting locks are on, the lock
// information is set and the "default" lock is on.
bool InstLockDefaultsWanted(DriverContext* ctx);
// Writes the sections of the package's container ("condition<f>",
// "disable<f>", "<code><f>") into each listed default file f. FALSE when
// memory runs out.
BOOL InstSplitDefaultSections(DriverContext* ctx);
