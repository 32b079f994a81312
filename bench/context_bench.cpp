// Context creation: a build while the description is already listed, and a
// cache hit, each against its plain baseline in the same run: the copies a
// build makes (the context record, the key table, the constants, the work
// area and every settings block it owns), and one block copy of a settings
// block and a work area. And what a printer that was not renamed costs: the
// sheets' test for a rename against the design's test of the name mark, and
// the step that puts a printer's sections under its name, which every build
// runs, against the build.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/sample_printer_session.h"
#include "common/assembly/context_factory.h"
#include "common/assembly/context_tables.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/install/install_markers.h"
#include "common/install/printer_rename.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/settings_block.h"
#include "common/paths/ini_profile.h"
#include "common/storage/fixed_printer_values.h"
#include "common/sys/path_join.h"
#include "common/tables/driver_constants.h"
#include "common/tables/option_key.h"
#include "common/tables/size_constants.h"
#include "common/tables/table_root.h"

namespace {

using Session = kelpbench::SamplePrinterSession;

// One machine for every benchmark of the program: a session sets the
// sandbox's root, so a second one would pull the machine from under the
// first (the runs interleave at random).
Session& SharedSession() {
  static Session s(true);
  // The printer has its identity and its name mark, and its section carries
  // the identity, as an install leaves them.
  static const bool identified = [] {
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(TEXT("Bench printer")), &admin, &all)) return false;
    WCHAR id[kPrinterIdChars];
    const bool made = StoreMakePrinterId(admin, id) && StoreWritePrinterNameMark(admin);
    CtxReleaseAs(CtxBuild(admin, admin, 0, kCtxKindUi, 0, s.info), kCtxReleaseDestroy);
    ClosePrinter(admin);
    return made;
  }();
  (void)identified;
  return s;
}

void ColdBuild(benchmark::State& state) {
  Session& s = SharedSession();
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
  Session& s = SharedSession();
  for (auto _ : state) {
    DriverContext* ctx = CtxBuild(s.printer, s.printer, 0, kCtxKindUi, 0, s.info);
    if (!ctx) state.SkipWithError("no context");
    benchmark::DoNotOptimize(ctx);
    CtxRelease(ctx);
  }
  // The other benchmarks build anew: nothing of this one stays in the cache.
  CtxCacheExpire(TRUE);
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

// Baseline of a build: allocating and filling what a context owns, copied
// from blocks of the same sizes: the record, the key table with its infos,
// the driver constants, the work area, the current settings block, its three
// snapshots, the baseline and the lock-defaults copy.
void PlainContextCopies(benchmark::State& state) {
  const size_t keys = TblGetRoot()->keys->count;
  const size_t sizes[] = {sizeof(DriverContext),   keys * sizeof(OptionKey), keys * sizeof(OptionKeyInfo),
                          sizeof(DriverConstants), sizeof(ContextWorkArea),  OptSettingsBlockSize(),
                          OptSettingsBlockSize(),  OptSettingsBlockSize(),   OptSettingsBlockSize(),
                          OptSettingsBlockSize(),  OptSettingsBlockSize()};
  std::vector<std::vector<char>> from;
  for (size_t n : sizes) from.emplace_back(n, 1);
  void* made[sizeof sizes / sizeof sizes[0]];
  for (auto _ : state) {
    for (size_t i = 0; i < from.size(); ++i) {
      made[i] = std::malloc(from[i].size());
      std::memcpy(made[i], from[i].data(), from[i].size());
    }
    benchmark::DoNotOptimize(made);
    benchmark::ClobberMemory();
    for (void* p : made) std::free(p);
  }
}
BENCHMARK(PlainContextCopies);

// Builds at once, as a print server builds a context for every user's job:
// each thread its own printer handle, each build a new context that is
// destroyed again. Wall-clock time per build over all threads, so the ratio
// of one thread to eight is how far the builds run side by side.

template <WORD kFlags>
void Builds(benchmark::State& state) {
  Session& s = SharedSession();
  HANDLE printer = nullptr;
  OpenPrinterW(const_cast<LPWSTR>(TEXT("Bench printer")), &printer, nullptr);
  if (state.thread_index() == 0)
    CtxReleaseAs(CtxBuild(printer, printer, kFlags, kCtxKindUi, 0, s.info), kCtxReleaseDestroy);
  for (auto _ : state) {
    DriverContext* ctx = CtxBuild(printer, printer, kFlags, kCtxKindUi, 0, s.info);
    if (!ctx) state.SkipWithError("no context");
    benchmark::DoNotOptimize(ctx);
    CtxReleaseAs(ctx, kCtxReleaseDestroy);
  }
  ClosePrinter(printer);
  state.SetItemsProcessed(state.iterations());
}
void ParallelBuilds(benchmark::State& state) { Builds<0>(state); }
BENCHMARK(ParallelBuilds)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();
// The same builds with contexts that take no global mutex at all (creation
// flag 0x100, as the install's contexts are made): how far builds scale on
// this machine at its present load when nothing of the mutex is in the way.
void ParallelBuildsWithoutMutex(benchmark::State& state) { Builds<0x100>(state); }
BENCHMARK(ParallelBuildsWithoutMutex)->Threads(1)->Threads(8)->UseRealTime();

KELP_BENCH_SCALING(kParallel, "context builds, 8 threads / 1 thread", "ParallelBuilds/real_time/threads:8",
                   "ParallelBuilds/real_time/threads:1", 5);
KELP_BENCH_SCALING(kParallelFree, "context builds without the mutex, 8 threads / 1 thread",
                   "ParallelBuildsWithoutMutex/real_time/threads:8",
                   "ParallelBuildsWithoutMutex/real_time/threads:1", 0);

// The sheets' test for a renamed printer: by the identity (one printer-data
// read, and one value of the model INI's section), against the test the
// build before made (the design's test of the name mark, that is the client
// name and the mark, two printer-data reads, and whether the name's section
// of the model INI is there with no unfinished move, two values).
void RenameCheckByIdentity(benchmark::State& state) {
  Session& s = SharedSession();
  for (auto _ : state) {
    const BOOL renamed = InstIsPrinterRenamed(s.printer, s.info);
    if (renamed) state.SkipWithError("the printer counts as renamed");
    benchmark::DoNotOptimize(renamed);
  }
}
BENCHMARK(RenameCheckByIdentity);

void RenameCheckByNameMark(benchmark::State& state) {
  Session& s = SharedSession();
  for (auto _ : state) {
    BOOL renamed = StoreIsPrinterRenamed(s.printer, s.info);
    WCHAR model[kPathBuffer] = {}, from[MAX_PATH + 1] = {};
    if (!renamed && SysBuildModelIniPathFromInfo(model, nullptr, 0, s.printer, s.info) &&
        SysIniHasSection(s.info->pPrinterName, model)) {
      SysIniReadString(s.info->pPrinterName, TEXT("CarryFrom"), TEXT(""), from, MAX_PATH + 1, model);
      renamed = from[0] != 0;
    }
    if (renamed) state.SkipWithError("the printer counts as renamed");
    benchmark::DoNotOptimize(renamed);
  }
}
BENCHMARK(RenameCheckByNameMark);

// What every build of a printer whose sections are in place now adds (a
// print's, device capabilities', the query library's): the same reads.
void SettleInPlace(benchmark::State& state) {
  Session& s = SharedSession();
  DriverContext* ctx = CtxBuild(s.printer, s.printer, 0, kCtxKindUi, 0, s.info);
  if (!ctx) state.SkipWithError("no context");
  for (auto _ : state) {
    if (!ctx) break;
    const int carried = InstSettleSections(ctx, s.info, nullptr);
    if (carried != kInstCarryNone) state.SkipWithError("the sections were not in place");
    benchmark::DoNotOptimize(carried);
  }
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}
BENCHMARK(SettleInPlace);

KELP_BENCH_RATIO(kHit, "context cache hit", "CacheHit", "PlainBlockCopy", 0);
KELP_BENCH_RATIO(kRenameCheck, "rename test by identity / the build before's", "RenameCheckByIdentity",
                 "RenameCheckByNameMark", 1);
KELP_BENCH_RATIO(kSettle, "sections found in place / a context build", "SettleInPlace", "ColdBuild", 0);
KELP_BENCH_RATIO(kBuild, "context build", "ColdBuild", "PlainContextCopies", 10);

}  // namespace
