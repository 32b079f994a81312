// Every judge of the sample model evaluated in turn, per second, against a
// loop that only reads the same options.
#include <benchmark/benchmark.h>

#include <set>
#include <vector>

#include "common/description/rule_compiler.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/valuemap/option_choices.h"
#include "tests/support/rule_context.h"

namespace {

std::vector<const void*> Judges(const kelptest::RuleContext& ctx) {
  std::vector<const void*> out;
  for (const DescJudgeNode* j = ctx.parsed()->judges; j; j = j->next) out.push_back(j->program);
  return out;
}

void BM_EvaluateEveryJudge(benchmark::State& state) {
  kelptest::RuleContext ctx;
  const std::vector<const void*> judges = Judges(ctx);
  for (auto _ : state)
    for (const void* p : judges) benchmark::DoNotOptimize(RuleEvalProgram(p, ctx));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(judges.size()));
}
BENCHMARK(BM_EvaluateEveryJudge);

// The option operands of the same judges, each read once per judge that names it.
void BM_ReadTheSameOptions(benchmark::State& state) {
  kelptest::RuleContext ctx;
  const std::vector<const void*> judges = Judges(ctx);
  std::vector<std::vector<WORD>> operands;
  for (const void* p : judges) {
    std::vector<WORD> ids;
    for (auto* r = static_cast<const RuleInstr*>(p); !(r->kind == kRuleOpOperator && r->value == kRuleEnd);
         ++r)
      if (r->kind == kRuleOpOption && OptFindKey(ctx, r->value)) ids.push_back(r->value);
    operands.push_back(ids);
  }
  for (auto _ : state)
    for (const auto& ids : operands)
      for (WORD id : ids) benchmark::DoNotOptimize(OptGet(ctx, id));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(judges.size()));
}
BENCHMARK(BM_ReadTheSameOptions);

}  // namespace
