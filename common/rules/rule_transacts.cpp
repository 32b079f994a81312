#include "common/rules/rule_transacts.h"

#include "common/context/driver_context.h"
#include "common/description/compiled_image.h"
#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_actions.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_nodes.h"

WORD RuleRunTransact(const BYTE* firstPair, DriverContext* ctx) {
  const void* previousJudge = nullptr;
  LONG previousResult = 1;
  for (const BYTE* pair = firstPair; pair; pair = DescRef(pair, 0)) {
    const void* judge = DescRef(pair, kPairJudge);
    LONG holds = 1;
    if (judge) {
      // The same program that just failed is not asked again; one that held
      // is, since the actions in between may have changed its answer.
      holds = judge == previousJudge && previousResult == 0 ? 0 : RuleEvalProgram(judge, ctx);
    }
    previousJudge = judge;
    previousResult = holds;
    if (!holds) continue;
    WORD dialog = 0;
    if (RuleRunActions(DescRef(pair, kPairFirstAction), ctx, &dialog)) return dialog;
  }
  return 0;
}

const BYTE* RuleFirstTransact(const RuleSet* ruleSet) {
  return ruleSet ? DescRef(ruleSet, kRuleSetFirstTransact) : nullptr;
}

WORD RuleRunOptionTransact(const DescOptionNode* node, DriverContext* ctx) {
  return node ? RuleRunTransact(RuleFirstTransact(DescNodeRuleSet(node)), ctx) : 0;
}

WORD RuleRunExclusiveTransact(WORD symbol, DriverContext* ctx) {
  return RuleRunTransact(RuleFirstTransact(DescFindExclusive(symbol, ctx)), ctx);
}

void RuleRunAllOptionTransacts(DriverContext* ctx) {
  const OptionKeyTable* table = ctx ? ctx->keys : nullptr;
  if (!table || !ctx->description) return;
  for (UINT i = 0; i < table->count; ++i) {
    const auto id = static_cast<WORD>(table->keys[i].id);
    if (id == 0) continue;
    if (const DescOptionNode* node = DescFindOptionNodeVariant(id, ctx)) RuleRunOptionTransact(node, ctx);
  }
}
