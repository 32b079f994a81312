// Context creation: a cold build against a cache hit, with a plain block copy
// of the same size as the baseline.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/assembly/context_tables.h"
#include "common/optionkeys/settings_block.h"
#include "common/sys/locks.h"
#include "common/sys/memory.h"
#include "common/sys/spooler_info.h"
#include "common/tables/size_constants.h"
#include "platform/sandbox.h"

namespace {

// A sandbox machine with the sample printer installed, its model description
// in the driver directory.
struct Session {
  std::string root;
  HANDLE printer = nullptr;
  PRINTER_INFO_2W* info = nullptr;

  Session() {
    char tmpl[] = "/tmp/kelp-bench-XXXXXX";
    root = mkdtemp(tmpl);
    kelp::sandbox::SetRoot(root);
    std::filesystem::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
    std::filesystem::copy_file(std::filesystem::path(KELP_SOURCE_DIR) / "models" / "KC52M311.KDS",
                               dir / "KC52M311.KDS", std::filesystem::copy_options::overwrite_existing);
    kelp::sandbox::DriverSetup driver;
    driver.name = u"KELP 4520";
    driver.data_file = u"KC52M311.KDS";
    kelp::sandbox::InstallDriver(driver);
    kelp::sandbox::PrinterSetup setup;
    setup.name = u"Bench printer";
    setup.driver = driver.name;
    kelp::sandbox::InstallPrinter(setup);
    OpenPrinterW(const_cast<LPWSTR>(TEXT("Bench printer")), &printer, nullptr);
    CtxCacheInit();
    SysInitLocks();
    kelp::sandbox::SetTickCount(1000);
    info = reinterpret_cast<PRINTER_INFO_2W*>(SysGetPrinterInfo(printer, 2));
  }
  ~Session() {
    CtxCacheExpire(TRUE);
    SysFree(info);
    ClosePrinter(printer);
    SysDeleteLocks();
    std::filesystem::remove_all(root);
  }
};

void ColdBuild(benchmark::State& state) {
  Session s;
  // The first build compiles or loads the description, which later builds share.
  CtxReleaseAs(CtxBuild(s.printer, s.printer, 0, kCtxKindUi, 0, s.info), kCtxReleaseDestroy);
  for (auto _ : state) {
    DriverContext* ctx = CtxBuild(s.printer, s.printer, 0, kCtxKindUi, 0, s.info);
    if (!ctx) state.SkipWithError("no context");
    benchmark::DoNotOptimize(ctx);
    CtxReleaseAs(ctx, kCtxReleaseDestroy);
  }
}
BENCHMARK(ColdBuild);

void CacheHit(benchmark::State& state) {
  Session s;
  for (auto _ : state) {
    DriverContext* ctx = CtxBuild(s.printer, s.printer, 0, kCtxKindUi, 0, s.info);
    if (!ctx) state.SkipWithError("no context");
    benchmark::DoNotOptimize(ctx);
    CtxRelease(ctx);
  }
}
BENCHMARK(CacheHit);

// Baseline: copying the settings block and the work area once, as any build
// must at least do.
void PlainBlockCopy(benchmark::State& state) {
  std::vector<char> from(OptSettingsBlockSize() + sizeof(ContextWorkArea), 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(PlainBlockCopy);

}  // namespace
