// Keeping the N-up post kind and page order in line with an incoming page
// order while the N-up function is on.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DescOptionNode;

// Whether a function switch is on: it has a node whose option-level disable
// and display judges do not hold, and its raw value is non-zero.
bool ValFunctionSwitchOn(WORD switchId, DriverContext* ctx);

// `node` is kdmNUPType's node and `listValue` the incoming value as its list
// holds it. Nothing happens while the N-up function is off.
void ValReconcileNup(DriverContext* ctx, const DescOptionNode* node, DWORD rawValue, WORD listValue);
