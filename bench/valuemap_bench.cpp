// Option reads in the choice domain (the value-map walk the rules do for every
// option they compare) against the raw reads of the same keys in the same run.
#include <benchmark/benchmark.h>

#include "common/optionkeys/option_keys.h"
#include "common/valuemap/option_choices.h"
#include "tests/support/option_context.h"

namespace {

// Mapped keys with short and long maps; the paper and media values stand late in theirs.
struct Setting {
  WORD id;
  DWORD value;
};
const Setting kSettings[] = {
    {opt::dmOrientation, 2},      {opt::kdmDuplexType, 22},  {opt::dmPaperSize, 517},
    {opt::kdmOutPaperSize, 1028}, {opt::kdmMediaType, 1040}, {opt::kdmStapleType, 68},
};
constexpr size_t kCount = sizeof(kSettings) / sizeof(kSettings[0]);

void Fill(DriverContext* ctx) {
  for (const Setting& s : kSettings) OptSetRaw(ctx, s.id, s.value);
}

void BM_OptGetChoice(benchmark::State& state) {
  kelptest::OptionContext ctx;
  Fill(ctx);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OptGet(ctx, kSettings[i].id));
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_OptGetChoice);

void BM_OptGetRawSameKeys(benchmark::State& state) {
  kelptest::OptionContext ctx;
  Fill(ctx);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OptGetRaw(ctx, kSettings[i].id));
    i = (i + 1) % kCount;
  }
}
BENCHMARK(BM_OptGetRawSameKeys);

}  // namespace
