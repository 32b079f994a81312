// Constraint sessions of the sample model through the exports: one PJL line
// applied (with the rules, the change list and the new base), and a whole
// command base set; against the plain parse of the same text in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/assembly/context_cache.h"
#include "common/context/context_seams.h"
#include "common/description/description_cache.h"
#include "common/modules/noninterface_table.h"
#include "common/sys/locks.h"
#include "exclude/exc_exports.h"
#include "exclude/library_forms.h"
#include "exclude/pjl/command_text.h"
#include "platform/sandbox.h"
#include "tests/support/build_paths.h"

namespace {

constexpr char kBase[] =
    "@PJL SET APLPAGESIZE = A4 \r\n@PJL SET APLPAGELAYOUT = PORTRAIT \r\n@PJL SET PAPER = A4 \r\n"
    "@PJL SET TRAY = ALL \r\n@PJL SET DUPLEX = OFF \r\n@PJL SET BINDING = LEFT \r\n@PJL SET NUP = OFF \r\n"
    "@PJL SET COLLATE = OFF \r\n@PJL SET STAPLE = OFF \r\n@PJL SET PUNCH = OFF \r\n@PJL SET COPIES = 1 \r\n"
    "@PJL SET DSTRESOLUTIONW = 600 \r\n@PJL SET OUTBIN = UPPER \r\n@PJL SET MEDIATYPE = PLAIN \r\n";
constexpr int kBaseLines = 14;

// The sample printer on a machine of the run's own.
struct Machine {
  std::string root;
  Machine() {
    namespace fs = std::filesystem;
    std::string t = (std::filesystem::temp_directory_path() / "kelp-exc-bench-XXXXXX").string();
    if (!mkdtemp(t.data()) || !kelp::sandbox::SetRoot(t)) return;
    root = t;
    const fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::copy_file(fs::path(kelptest::SourceDir()) / "models" / "KC52M311.KDS", dir / "KC52M311.KDS",
                  fs::copy_options::overwrite_existing, ec);
    kelp::sandbox::DriverSetup driver;
    driver.name = u"KELP 4520";
    driver.data_file = u"KC52M311.KDS";
    kelp::sandbox::PrinterSetup printer;
    printer.name = u"Office";
    printer.driver = driver.name;
    kelp::sandbox::InstallDriver(driver);
    kelp::sandbox::InstallPrinter(printer);
    CtxCacheInit();
    SysInitLocks();
    ExcInstallLibraryForms();
  }
  ~Machine() {
    CtxCacheExpire(TRUE);
    DescCacheFreeAll();
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }
};

Machine& TheMachine() {
  static Machine m;
  return m;
}

void BM_ParseBase(benchmark::State& state) {
  char name[kExcTokenSize], value[kExcTokenSize];
  for (auto _ : state) {
    int lines = 0;
    for (const char* p = kBase;;) {
      const int used = ExcParseSetLine(p, name, value);
      if (used <= 0) break;
      p += used;
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * kBaseLines);
  state.SetLabel("baseline: lines parsed");
}
BENCHMARK(BM_ParseBase);

void BM_SetCommandBase(benchmark::State& state) {
  TheMachine();
  HANDLE s = ExcGetExclusive("Office");
  if (!s) {
    state.SkipWithError("no session");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ExcSetCommandBase(s, kBase, nullptr));
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("bases set (a fresh context each)");
  ExcFreeExclusive(s);
}
BENCHMARK(BM_SetCommandBase);

void BM_UpdateOneLine(benchmark::State& state) {
  TheMachine();
  HANDLE s = ExcGetExclusive("Office");
  if (!s || ExcSetCommandBase(s, kBase, nullptr) < 0) {
    state.SkipWithError("no session");
    return;
  }
  const char* lines[] = {"@PJL SET NUP = 4IN1P1 \r\n", "@PJL SET NUP = OFF \r\n"};
  int i = 0;
  char change[4096];
  DWORD n = 0;
  for (auto _ : state) {
    if (ExcUpdateCommand(s, lines[i ^= 1], &n) == 1) ExcGetCommandChange(s, sizeof(change), change, &n);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("lines applied");
  ExcFreeExclusive(s);
}
BENCHMARK(BM_UpdateOneLine);

void BM_ParseOneLine(benchmark::State& state) {
  char name[kExcTokenSize], value[kExcTokenSize];
  for (auto _ : state) benchmark::DoNotOptimize(ExcParseSetLine("@PJL SET NUP = 4IN1P1 \r\n", name, value));
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("baseline: line parsed");
}
BENCHMARK(BM_ParseOneLine);

}  // namespace
