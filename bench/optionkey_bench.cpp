// Option access by id against a plain array access in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "common/optionkeys/option_keys.h"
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

}  // namespace
