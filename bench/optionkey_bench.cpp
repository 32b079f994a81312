// Option access by id against a plain array access in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_ratio.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/option_typed.h"
#include "tests/support/option_context.h"

namespace {

// A mix of keys from the three sections and of the common value types.
const WORD kIds[] = {
    opt::dmPaperSize,      opt::kdmDuplexType, opt::kdmFuncSelectStaple, opt::kdmScaleV,
    opt::wdmFreeSizeWidth, opt::wdmWmPosiTile, opt::kdmTray1Paper,       opt::kdmLockInfoLockSmallPaperTray,
};
constexpr size_t kIdCount = sizeof(kIds) / sizeof(kIds[0]);

void BM_OptGetRaw(benchmark::State& state) {
  kelptest::OptionContext ctx;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OptGetRaw(ctx, kIds[i]));
    i = (i + 1) % kIdCount;
  }
}
BENCHMARK(BM_OptGetRaw);

void BM_OptSetRaw(benchmark::State& state) {
  kelptest::OptionContext ctx;
  size_t i = 0;
  UINT64 v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OptSetRaw(ctx, kIds[i], v & 1));
    i = (i + 1) % kIdCount;
    ++v;
  }
}
BENCHMARK(BM_OptSetRaw);

// The same eight keys through the typed accessors, as the hot paths read and
// write them: the field's place and type are known at compile time.
void BM_OptGetTyped(benchmark::State& state) {
  kelptest::OptionContext ctx;
  size_t i = 0;
  for (auto _ : state) {
    switch (i) {
      case 0:
        benchmark::DoNotOptimize(OptGet(ctx, keyfield::dmPaperSize));
        break;
      case 1:
        benchmark::DoNotOptimize(OptGet(ctx, keyfield::kdmDuplexType));
        break;
      case 2:
        benchmark::DoNotOptimize(OptGet(ctx, keyfield::kdmFuncSelectStaple));
        break;
      case 3:
        benchmark::DoNotOptimize(OptGet(ctx, keyfield::kdmScaleV));
        break;
      case 4:
        benchmark::DoNotOptimize(OptGet(ctx, keyfield::wdmFreeSizeWidth));
        break;
      case 5:
        benchmark::DoNotOptimize(OptGet(ctx, keyfield::wdmWmPosiTile));
        break;
      case 6:
        benchmark::DoNotOptimize(OptGet(ctx, keyfield::kdmTray1Paper));
        break;
      default:
        benchmark::DoNotOptimize(OptGet(ctx, keyfield::kdmLockInfoLockSmallPaperTray));
        break;
    }
    i = (i + 1) % kIdCount;
  }
}
BENCHMARK(BM_OptGetTyped);

void BM_OptSetTyped(benchmark::State& state) {
  kelptest::OptionContext ctx;
  size_t i = 0;
  UINT64 v = 0;
  for (auto _ : state) {
    const bool on = v & 1;
    switch (i) {
      case 0:
        benchmark::DoNotOptimize(OptSet(ctx, keyfield::dmPaperSize, static_cast<SHORT>(on)));
        break;
      case 1:
        benchmark::DoNotOptimize(OptSet(ctx, keyfield::kdmDuplexType, static_cast<BYTE>(on)));
        break;
      case 2:
        benchmark::DoNotOptimize(OptSet(ctx, keyfield::kdmFuncSelectStaple, on));
        break;
      case 3:
        benchmark::DoNotOptimize(OptSet(ctx, keyfield::kdmScaleV, static_cast<WORD>(on)));
        break;
      case 4:
        benchmark::DoNotOptimize(OptSet(ctx, keyfield::wdmFreeSizeWidth, static_cast<DWORD>(on)));
        break;
      case 5:
        benchmark::DoNotOptimize(OptSet(ctx, keyfield::wdmWmPosiTile, on));
        break;
      case 6:
        benchmark::DoNotOptimize(OptSet(ctx, keyfield::kdmTray1Paper, static_cast<WORD>(on)));
        break;
      default:
        benchmark::DoNotOptimize(OptSet(ctx, keyfield::kdmLockInfoLockSmallPaperTray, on));
        break;
    }
    i = (i + 1) % kIdCount;
    ++v;
  }
}
BENCHMARK(BM_OptSetTyped);

// The baseline: the same number of reads and writes of 16-bit values at fixed
// places of a plain array of the block's size.
void BM_PlainArrayRead(benchmark::State& state) {
  std::vector<BYTE> block(kSettingsBlockSize);
  const size_t places[kIdCount] = {78, 451, 437, 444, 6500 + 60, 6500 + 1333, 1236 + 76, 1236 + 336};
  size_t i = 0;
  for (auto _ : state) {
    WORD w;
    std::memcpy(&w, block.data() + places[i], sizeof w);
    benchmark::DoNotOptimize(w);
    i = (i + 1) % kIdCount;
  }
}
BENCHMARK(BM_PlainArrayRead);

void BM_PlainArrayWrite(benchmark::State& state) {
  std::vector<BYTE> block(kSettingsBlockSize);
  const size_t places[kIdCount] = {78, 451, 437, 444, 6500 + 60, 6500 + 1333, 1236 + 76, 1236 + 336};
  size_t i = 0;
  WORD v = 0;
  for (auto _ : state) {
    std::memcpy(block.data() + places[i], &v, sizeof v);
    benchmark::ClobberMemory();
    i = (i + 1) % kIdCount;
    ++v;
  }
}
BENCHMARK(BM_PlainArrayWrite);

void BM_OptFindKey(benchmark::State& state) {
  kelptest::OptionContext ctx;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OptFindKey(ctx, kIds[i]));
    i = (i + 1) % kIdCount;
  }
}
BENCHMARK(BM_OptFindKey);

KELP_BENCH_RATIO(kGet, "option get by id", "BM_OptGetRaw", "BM_PlainArrayRead", 2);
KELP_BENCH_RATIO(kSet, "option set by id", "BM_OptSetRaw", "BM_PlainArrayWrite", 2);
KELP_BENCH_RATIO(kGetTyped, "option get, typed", "BM_OptGetTyped", "BM_PlainArrayRead", 2);
KELP_BENCH_RATIO(kSetTyped, "option set, typed", "BM_OptSetTyped", "BM_PlainArrayWrite", 2);

}  // namespace
