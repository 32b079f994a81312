// The rule statements as the reader keeps them: every numbered definition
// (Judge, Item, Action, Transact, AlertAction, Alert) is registered with its
// number and name in file order, and every Exclusive entry becomes the RuleSet
// of its option. The bodies of the definitions (Judge programs and element
// lists) are compiled by the rule compiler (rule_compiler.h); a body it refuses
// refuses the statement.
#include <cstring>

#include "common/description/desc_keywords.h"
#include "common/description/desc_scan.h"
#include "common/description/desc_symbols.h"
#include "common/description/rule_compiler.h"
#include "common/description/rule_reference.h"
#include "common/description/rule_token.h"

namespace {
// Registers a definition's number and optional `=Name`; 0 when refused.
int32_t DefinitionNumber(DescParseState* state, DescStatement* st, DescRuleKind kind) {
  int32_t number = DescParseInt(st->option.bytes);
  if (!number) return 0;
  const char* eq = std::strchr(st->option.bytes, '=');
  if (eq && eq[1] && !DescAddRuleName(state, kind, eq + 1, number)) return 0;
  return number;
}

// An element statement must hold a brace group.
bool HasBraceGroup(const DescStatement* st) { return std::strchr(st->value.bytes, '{') != nullptr; }

int HandleDefinition(DescParseState* state, DescStatement* st, DescRuleKind kind) {
  int32_t number = DefinitionNumber(state, st, kind);
  if (!number || !HasBraceGroup(st)) return 0;
  auto* node = DescArenaNew<DescRuleNode>(&state->arena);
  if (!node) return 0;
  node->number = number;
  if (!DescCompileDefinition(state, kind, node, st)) return 0;
  return DescParseAppendDefinition(state, kind, node) ? 1 : 0;
}
}  // namespace

int DescHandleJudge(DescParseState* state, DescStatement* st) {
  int32_t number = DefinitionNumber(state, st, kRuleJudge);
  if (!number || !st->value.length) return 0;
  auto* node = DescArenaNew<DescJudgeNode>(&state->arena);
  if (!node) return 0;
  node->number = number;
  if (!DescCompileJudge(state, node, st)) return 0;
  return DescParseAppendJudge(state, node) ? 1 : 0;
}

int DescHandleItem(DescParseState* state, DescStatement* st) {
  return HandleDefinition(state, st, kRuleItem);
}
int DescHandleAction(DescParseState* state, DescStatement* st) {
  return HandleDefinition(state, st, kRuleAction);
}
int DescHandleTransact(DescParseState* state, DescStatement* st) {
  return HandleDefinition(state, st, kRuleTransact);
}
int DescHandleAlertAction(DescParseState* state, DescStatement* st) {
  return HandleDefinition(state, st, kRuleAlertAction);
}
int DescHandleAlert(DescParseState* state, DescStatement* st) {
  return HandleDefinition(state, st, kRuleAlert);
}

// `*Exclusive: { Option DisableJudge DisplayJudge Item Alert Transact1 Transact2 LockJudge ... }`
// Each group of eight tokens is the RuleSet of one option; the entries are
// added after those of earlier Exclusive statements once the statement is
// complete. Running out of memory keeps every entry built so far (and those of
// earlier statements) and refuses the rest of the statement.
int DescHandleExclusive(DescParseState* state, DescStatement* st) {
  DescTextBuffer* v = &st->value;
  RuleSet* first = nullptr;
  RuleSet* last = nullptr;
  RuleSet* current = nullptr;
  auto keep = [&] {
    if (!first) return;
    (state->lastRuleSet ? state->lastRuleSet->next : state->ruleSets) = first;
    state->lastRuleSet = last;
  };
  int position = 0;
  int depth = 0;
  bool opened = false;
  RuleToken token;
  for (;;) {
    if (!RuleScanToken(v, &token)) return 0;
    if (!token.length) return 0;  // the value ended before the group was closed
    if (token.type == kTokBracket && (token.text[0] == '{' || token.text[0] == '}')) {
      if (token.text[0] == '{') {
        ++depth;
        opened = true;
      } else if (--depth <= 0 && opened) {
        break;
      }
      continue;
    }
    if (position == 0) {
      current = DescArenaNew<RuleSet>(&state->arena);
      if (!current) {
        keep();
        return 0;
      }
      (last ? last->next : first) = current;
      last = current;
      DescName name;
      if (DescFindName(token.text, &name)) current->symbol = static_cast<int16_t>(name.symbol);
    } else {
      static const RuleRefKind kExpected[] = {kRefNone,  kRefJudge,    kRefJudge,    kRefItem,
                                              kRefAlert, kRefTransact, kRefTransact, kRefJudge};
      uint64_t* fields[] = {
          nullptr,         &current->disableJudge, &current->displayJudge, &current->item,
          &current->alert, &current->transact1,    &current->transact2,    &current->lockJudge};
      *fields[position] = DescReferenceOf(state, token.text, kExpected[position]);
    }
    position = (position + 1) % 8;
  }
  keep();
  return 1;
}
