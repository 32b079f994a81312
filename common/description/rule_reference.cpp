/*
 * Splits a reference word into a kind and a number packed in 32 bits, then gives the number if the
 * kind is the wanted one, or looks up a plain name among the definitions of that kind.
 */
#include "common/description/rule_reference.h"

#include <cstring>

#include "common/description/desc_scan.h"

namespace {
struct RefWord {
  const char* prefix;
  RuleRefKind kind;
};
// The first matching prefix wins, so AlertAction must stand before Alert.
const RefWord kRefWords[] = {
    {"Judge", kRefJudge},
    {"Item", kRefItem},
    {"Action", kRefAction},
    {"Transact", kRefTransact},
    {"AlertAction", kRefAlertAction},
    {"Alert", kRefAlert},
    {"NULL", kRefNone},
};

DescRuleKind NameListOf(RuleRefKind kind) {
  switch (kind) {
    case kRefItem:
      return kRuleItem;
    case kRefAction:
      return kRuleAction;
    case kRefTransact:
      return kRuleTransact;
    case kRefAlert:
      return kRuleAlert;
    case kRefAlertAction:
      return kRuleAlertAction;
    default:
      return kRuleJudge;
  }
}
}  // namespace

uint32_t RuleParseReference(const char* word) {
  if (!word) return 0;
  RuleRefKind kind = kRefName;
  for (const RefWord& w : kRefWords) {
    if (std::strncmp(word, w.prefix, std::strlen(w.prefix)) == 0) {
      kind = w.kind;
      break;
    }
  }
  if (kind == kRefNone) return 0;
  // Cut to 16 bits so that the number cannot reach the kind above it: `Judge12` gives 1 x 65,536 +
  // 12 = 65,548.
  uint32_t number = kind == kRefName ? 0 : static_cast<uint16_t>(DescParseInt(word));
  return static_cast<uint32_t>(kind) << 16 | number;
}

uint16_t DescReferenceOf(const DescParseState* state, const char* word, RuleRefKind expected) {
  uint32_t ref = RuleParseReference(word);
  RuleRefKind kind = static_cast<RuleRefKind>(ref >> 16);
  if (kind == expected) return static_cast<uint16_t>(ref);
  // Only a word that begins with none of the prefixes is looked up as a name.
  if (kind == kRefName) return static_cast<uint16_t>(DescLookupRuleName(state, NameListOf(expected), word));
  return 0;
}
