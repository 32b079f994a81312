// The pass that runs every option's first transact of the sample model (once
// per constraint pass and per settings merge), against a pass that only finds
// each key's description node.
#include <benchmark/benchmark.h>

#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_nodes.h"
#include "common/rules/rule_transacts.h"
#include "tests/support/rule_context.h"

namespace {

void BM_RunAllOptionTransacts(benchmark::State& state) {
  kelptest::RuleContext ctx;
  for (auto _ : state) RuleRunAllOptionTransacts(ctx);
  state.SetItemsProcessed(state.iterations() * ctx.get()->keys->count);
}
BENCHMARK(BM_RunAllOptionTransacts);

void BM_FindEveryNode(benchmark::State& state) {
  kelptest::RuleContext ctx;
  const OptionKeyTable* table = ctx.get()->keys;
  for (auto _ : state)
    for (UINT i = 0; i < table->count; ++i)
      benchmark::DoNotOptimize(DescFindOptionNodeVariant(static_cast<WORD>(table->keys[i].id), ctx));
  state.SetItemsProcessed(state.iterations() * table->count);
}
BENCHMARK(BM_FindEveryNode);

}  // namespace
