// A printer renamed on this machine keeps what it stored under its old name.
// The model INI's section of the printer (its install markers, preset and
// quality lists and the options kept there) and the section of each settings
// file those lists name are named after the printer; where the new name has
// no section yet, the old name's is taken over. The old sections stay as they
// are: the old name may come back, or name another printer.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The old name's section of the context's model INI becomes the printer's
// (the context's printer name) when the printer has none there; then, for
// every preset and quality entry of the printer's lists, the old name's
// section of its settings file becomes the printer's where that file has none.
// TRUE when the model INI's section was taken over.
BOOL InstCarryRenamedSections(DriverContext* ctx, const WCHAR* oldName);
