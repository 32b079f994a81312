// The trays' presence flags (kdmTrayField<n>) as the printer's configuration
// says: a tray of the tray list that the rules leave selectable is present,
// one they disable is not.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DescOptionNode;

// The presence flag of each tray of `node` (the tray list's option; null:
// the tray list of the options page, as the description binds it): a flag
// of 1 whose value the rules disable becomes 0, a flag of 0 whose value they
// leave selectable becomes 1. The values' walk ends at the first value id
// of 0.
void RuleSyncTrayPresence(DriverContext* ctx, const DescOptionNode* node);
