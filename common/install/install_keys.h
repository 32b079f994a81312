// The install keys of a printer's section of the model INI: defaults of job
// merging and preview and the chapter limits that the driver INI gives per
// language (kind 0), the settings file of the default package (1), the
// preset-refresh mark (2) and the settings file of a batch install (3, 4).
// The chapter limits only fill what the printer lacks: a printer's own value
// stays in every mode, and a driver INI without them writes nothing.
#pragma once

#include "platform/win32.h"

struct DriverContext;

enum InstKeyMode : int {
  kInstKeysDefaults = 0,      // kind 0 from the driver INI, "PresetRefresh" from printer data
  kInstKeysPackage = 1,       // kind 1 := the file
  kInstKeysFillDefaults = 2,  // kind 0 only where the printer has none; "PresetRefresh" := 1
  kInstKeysBatch = 3,         // kind 3 := the file (null removes them)
  kInstKeysNoBatch = 4,       // kind 4 := the file (null removes it)
};

// The keys of the mode; 1, or 0 when the model INI, the printer name or (modes
// 0 and 2) the language code is missing.
int InstWriteInstallKeys(DriverContext* ctx, int mode, const WCHAR* file);
