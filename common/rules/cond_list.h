// Condition lists of the PJL vocabulary: alternatives of AND-joined terms,
// grouped in clauses that all must hold, each term comparing an option's
// stored value for equality.
#pragma once

#include "common/tables/pjl_variables.h"
#include "platform/win32.h"

struct DriverContext;

// 1 when the list holds for the context's settings, else 0; an empty list holds.
int RuleEvalCondList(const DriverContext* ctx, const CondTerm* list);
// The same with each term's option id remapped from the printer-configuration
// ids 10014-10077, 10078-10109, 10290-10353 to the device-mode copies of the
// installed-option flags (244-339, 412-443, 479-510); a term whose id lies in
// no row is passed over as if absent.
int RuleEvalCondListMapped(const DriverContext* ctx, const CondTerm* list);
// The remapped id of a condition term, 0 when the id lies in no row.
DWORD RuleRemapCondOptionId(DWORD id);
