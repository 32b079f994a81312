// Condition lists of the PJL vocabulary: alternatives of AND-joined terms,
// grouped in clauses that all must hold, each term comparing an option's
// stored value for equality.
#pragma once

#include "common/tables/pjl_variables.h"
#include "platform/win32.h"

struct DriverContext;

// 1 when the list holds for the context's settings, else 0; an empty list holds.
int RuleEvalCondList(const DriverContext* ctx, const CondTerm* list);
