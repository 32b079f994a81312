// The constraint resolver: one pass that brings the whole of a context's
// settings into line with the model's rules.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// One pass, no repetition until stable: falls back to 600 dpi when the page
// is beyond the device's dot limits at the chosen resolution, pushes the
// resolution and the paper into the device mode's derived items, then runs
// every option's first transact once in key-table order. Answers 0.
int RuleResolveConstraints(DriverContext* ctx);
