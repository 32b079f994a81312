// Context creation: a cold build against a cache hit, with a plain block copy
// of the same size as the baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "common/context/context_cache.h"
#include "common/context/context_factory.h"
#include "common/context/context_tables.h"
#include "common/sys/locks.h"
#include "platform/sandbox.h"

namespace {

struct Printer {
  std::u16string name = u"Bench printer";
  std::u16string driver = u"KELP 4520";
  PRINTER_INFO_2W info{};
  HANDLE handle = reinterpret_cast<HANDLE>(0x42);
  Printer() {
    info.pPrinterName = reinterpret_cast<LPWSTR>(name.data());
    info.pDriverName = reinterpret_cast<LPWSTR>(driver.data());
  }
};

struct Session {
  Session() {
    SysInitLocks();
    kelp::sandbox::SetTickCount(1000);
  }
  ~Session() {
    CtxCacheExpire(TRUE);
    SysDeleteLocks();
  }
};

void ColdBuild(benchmark::State& state) {
  Session session;
  Printer p;
  for (auto _ : state) {
    DriverContext* ctx = CtxBuild(p.handle, p.handle, 0, kCtxKindUi, 0, &p.info);
    benchmark::DoNotOptimize(ctx);
    CtxReleaseAs(ctx, kCtxReleaseDestroy);
  }
}
BENCHMARK(ColdBuild);

void CacheHit(benchmark::State& state) {
  Session session;
  Printer p;
  for (auto _ : state) {
    DriverContext* ctx = CtxBuild(p.handle, p.handle, 0, kCtxKindUi, 0, &p.info);
    benchmark::DoNotOptimize(ctx);
    CtxRelease(ctx);
  }
}
BENCHMARK(CacheHit);

// Baseline: copying the settings block and the work area once, as any build
// must at least do.
void PlainBlockCopy(benchmark::State& state) {
  std::vector<char> from(CtxSettingsBlockSize() + sizeof(ContextWorkArea), 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(PlainBlockCopy);

}  // namespace
