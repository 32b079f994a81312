// The printer's default settings in the section "<printer name>.DefaultSection"
// of the model INI, moved with the settings-file engine.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Loads the section's items and its printer-configuration ranges into the
// context when the section holds a kdmMachineID value; FALSE when it does not
// (nothing is loaded) or the items could not be read.
BOOL CtxLoadDefaultSection(DriverContext* ctx);
// Writes the context's settings into the section; TRUE.
BOOL CtxSaveDefaultSection(DriverContext* ctx);
