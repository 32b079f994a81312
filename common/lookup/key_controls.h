// The fixed control that shows an option on a fixed dialog.
#pragma once

#include "common/lookup/sheet_tables.h"
#include "platform/win32.h"

struct DriverContext;

// The row {option id, dialog id, control id} of the option, or null.
const OptionControlPair* TblFindKeyControl(const DriverContext* context, WORD optionId);
