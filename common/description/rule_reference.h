// References between rule definitions: a word such as `Judge12`, `Action3`,
// `NULL`, or a name given to a definition with `=Name`.
#pragma once

#include <cstdint>

#include "common/description/desc_parse_state.h"

enum RuleRefKind : uint32_t {
  kRefNone = 0,  // NULL
  kRefJudge = 1,
  kRefItem = 2,
  kRefAction = 3,
  kRefTransact = 4,
  kRefAlert = 5,
  kRefAlertAction = 6,
  kRefName = 7,  // any other word
};

// kind x 65,536 + number: the kind is the first of Judge, Item, Action,
// Transact, AlertAction, Alert, NULL whose letters begin the word, the number
// the word's digits (as DescParseInt reads them).
uint32_t RuleParseReference(const char* word);

// The definition number that a word gives where a reference of `expected` is
// wanted: its number for a word of that kind, the number registered for a
// name of that kind (0 when unknown), 0 for any other word.
uint16_t DescReferenceOf(const DescParseState* state, const char* word, RuleRefKind expected);
