// The built-in judge conditions: option ids 723-914, which the rule
// evaluator hands here instead of reading stored bits.
#pragma once

#include <cstddef>

#include "platform/win32.h"

struct DriverContext;

// One condition: its option id and how it is computed (0 or 1).
struct CondEntry {
  WORD id;
  LONG (*eval)(DriverContext* ctx);
};

// The table of defined conditions, ascending by id.
const CondEntry* CondGetTable(size_t* count);

// The value of condition id: 0 or 1; 0 for every id the table lacks.
LONG CondEvalBuiltin(DriverContext* ctx, WORD optionId);
