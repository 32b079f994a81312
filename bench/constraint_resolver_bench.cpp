// The constraint pass of the sample model: one resolution pass (resolution
// fallback, resolution and paper items, every option's first transact) and
// the selectable values of the PJL vocabulary's options, against plain
// baselines in the same run: a copy of the settings block and a read of
// every option's raw value.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "common/context/driver_context.h"
#include "common/description/compiled_image.h"
#include "common/devmode/constraint_resolver.h"
#include "common/devmode/selectable_values.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/pjl_variables.h"
#include "tests/support/rule_context.h"

namespace {

// The rule statements of the sample model that constrain settings: its judges.
constexpr int kSampleJudges = 58;

void Prepare(kelptest::RuleContext& ctx) {
  OptSetRaw(ctx, opt::dmPaperSize, 9);
  OptSetRaw(ctx, opt::kdmOutPaperSize, 1024);
  OptSetRaw(ctx, opt::dmPrintQuality, 600);
  OptSetRaw(ctx, opt::kdmDstResolutionW, 600);
  OptSetRaw(ctx, opt::dmOrientation, 1);
  OptSetRaw(ctx, opt::kdmSourceOptionTypeDuplex, 1);
  OptSetRaw(ctx, opt::kdmFuncSelectDuplex, 1);
  OptSetRaw(ctx, opt::kdmPrinterMemory, 256);
}

void BM_ResolveConstraints(benchmark::State& state) {
  kelptest::RuleContext ctx;
  Prepare(ctx);
  for (auto _ : state) benchmark::DoNotOptimize(RuleResolveConstraints(ctx));
  state.SetItemsProcessed(state.iterations() * kSampleJudges);
  state.SetLabel("items: judges of the sample model");
}
BENCHMARK(BM_ResolveConstraints);

void BM_SelectableValuesOfTheVocabulary(benchmark::State& state) {
  kelptest::RuleContext ctx;
  Prepare(ctx);
  const TableDescriptor* table = TblGetPjlVarTable();
  const auto* vars = TblRecords<PjlVariable>(table);
  std::vector<DWORD> values(64);
  UINT64 tested = 0;
  for (UINT64 i = 0; i < table->count; ++i)
    if ((vars[i].access & kPjlJobCommand) && TblPjlValuesOf(vars[i]))
      tested += TblPjlValuesOf(vars[i])->count;
  for (auto _ : state) {
    for (UINT64 i = 0; i < table->count; ++i) {
      UINT n = 0;
      benchmark::DoNotOptimize(
          ValGetSelectableValues(ctx, static_cast<WORD>(vars[i].optionId), 64, values.data(), &n));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tested));
  state.SetLabel("items: values tested");
}
BENCHMARK(BM_SelectableValuesOfTheVocabulary);

// Baselines: the settings block copied, every option's raw value read.
void BM_BaselineCopySettingsBlock(benchmark::State& state) {
  kelptest::RuleContext ctx;
  std::vector<BYTE> copy(kSettingsBlockSize);
  for (auto _ : state) {
    std::memcpy(copy.data(), ctx.get()->settings, kSettingsBlockSize);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BaselineCopySettingsBlock);

void BM_BaselineReadEveryOption(benchmark::State& state) {
  kelptest::RuleContext ctx;
  const OptionKeyTable* table = ctx.get()->keys;
  for (auto _ : state) {
    UINT64 sum = 0;
    for (UINT i = 0; i < table->count; ++i) sum += OptGetRaw(ctx, static_cast<WORD>(table->keys[i].id));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * table->count);
}
BENCHMARK(BM_BaselineReadEveryOption);

}  // namespace
