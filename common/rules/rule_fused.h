// The rule programs of a compiled description in the form the evaluator walks
// fastest, made once per description (common/description/desc_derived.h):
// each program's records without the items the evaluator skips, the common
// runs joined into one step each (an option or a constant with the operator
// that takes it; an option compared with a constant, and the operator that
// joins that comparison to the value before it). A program in this form
// evaluates exactly as its records do: the same result, the same ends at the
// stack's bounds, and every condition and hook asked in the same order with
// the same one-entry operand cache (common/rules/rule_eval.cpp).

#pragma once

#include <cstdint>

#include "platform/win32.h"

struct DriverContext;

enum RuleStepCode : uint8_t {
  kStepConstant,          // push `constant`
  kStepOption,            // push option `id`
  kStepOperator,          // apply the two-operand operator `op`
  kStepNot,               // logical not of the top entry
  kStepEnd,               // the result: the top entry (0 on an empty stack)
  kStepStop,              // the records ran out before an end: 0
  kStepOptionConstant,    // push (option `id` op `constant`)
  kStepOptionJoin,        // top := top op2 (option `id` op `constant`)
  kStepOptionOperator,    // top := top op (option `id`)
  kStepConstantOperator,  // top := top op `constant`
  kStepOptionEquals,      // kStepOptionConstant with op ==
  kStepOptionEqualsOr,    // kStepOptionJoin with op == and op2 ||
  kStepOptionEqualsAnd,   // kStepOptionJoin with op == and op2 &&
};

struct RuleStep {
  uint8_t code;
  uint8_t op;
  uint8_t op2;
  uint8_t unused;
  uint16_t id;
  uint16_t constant;
};

// The steps of a program of the context's description, or null when the
// description's form does not hold it (a program elsewhere, a description
// whose form could not be made): the records are then walked as they are.
const RuleStep* RuleFindSteps(DriverContext* ctx, const void* program);
