// Saving and loading a settings file (SetFileSave, then SetFileLoad) with a
// context of the sample printer: both hold the machine-wide mutex all the
// way, so every driver call of every process waits for them. Baselines in the
// same run: writing and reading back the same bytes with plain file calls,
// through the sandbox's file functions and through POSIX calls on the host.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "bench/bench_ratio.h"
#include "bench/sample_printer_session.h"
#include "common/assembly/context_factory.h"
#include "common/optionkeys/option_keys.h"
#include "common/settingsfiles/settings_file.h"
#include "common/tables/option_ids.h"

namespace {

constexpr WCHAR kFile[] = TEXT("C:\\bench.kst");
constexpr WCHAR kPlain[] = TEXT("C:\\plain.kst");

struct Fixture {
  kelpbench::SamplePrinterSession session;
  DriverContext* ctx = nullptr;
  std::string bytes;  // what SetFileSave writes
  Fixture() {
    // The machine data folder, as an installed driver has it: a save also
    // writes the printer's settings dump there.
    CreateDirectoryW(TEXT("C:\\_kelp"), nullptr);
    ctx = CtxBuild(session.printer, session.printer, 0, kCtxKindUi, 0, session.info);
    if (ctx && SetFileSave(kFile, 0, ctx)) {
      HANDLE h = CreateFileW(kFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      bytes.resize(GetFileSize(h, nullptr));
      DWORD read = 0;
      ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
      CloseHandle(h);
    }
  }
  ~Fixture() { CtxReleaseAs(ctx, kCtxReleaseDestroy); }
};

void BM_SetFileSaveLoad(benchmark::State& state) {
  Fixture f;
  if (f.bytes.empty()) {
    state.SkipWithError("no settings file");
    return;
  }
  for (auto _ : state) {
    if (!SetFileSave(kFile, 0, f.ctx) || !SetFileLoad(kFile, 0, f.ctx)) state.SkipWithError("refused");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.bytes.size()));
  state.counters["file_bytes"] = static_cast<double>(f.bytes.size());
}
BENCHMARK(BM_SetFileSaveLoad)->Unit(benchmark::kMicrosecond);

// The same after a change of one setting each time (the copies), so that
// every save has a file to rewrite: a sheet closed after a change.
void BM_SetFileSaveLoadChanged(benchmark::State& state) {
  Fixture f;
  if (f.bytes.empty()) {
    state.SkipWithError("no settings file");
    return;
  }
  UINT64 copies = 1;
  for (auto _ : state) {
    copies = copies % 9 + 1;
    OptSetRaw(f.ctx, opt::dmCopies, copies);
    if (!SetFileSave(kFile, 0, f.ctx) || !SetFileLoad(kFile, 0, f.ctx)) state.SkipWithError("refused");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.bytes.size()));
}
BENCHMARK(BM_SetFileSaveLoadChanged)->Unit(benchmark::kMicrosecond);

void BM_PlainSandboxWriteRead(benchmark::State& state) {
  Fixture f;
  std::string back(f.bytes.size(), '\0');
  for (auto _ : state) {
    HANDLE h = CreateFileW(kPlain, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD done = 0;
    WriteFile(h, f.bytes.data(), static_cast<DWORD>(f.bytes.size()), &done, nullptr);
    CloseHandle(h);
    h = CreateFileW(kPlain, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ReadFile(h, back.data(), static_cast<DWORD>(back.size()), &done, nullptr);
    CloseHandle(h);
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.bytes.size()));
}
BENCHMARK(BM_PlainSandboxWriteRead)->Unit(benchmark::kMicrosecond);

void BM_PlainPosixWriteRead(benchmark::State& state) {
  Fixture f;
  const std::string host = f.session.root + "/plain-posix.kst";
  std::string back(f.bytes.size(), '\0');
  for (auto _ : state) {
    int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(::write(fd, f.bytes.data(), f.bytes.size()));
    ::close(fd);
    fd = ::open(host.c_str(), O_RDONLY);
    benchmark::DoNotOptimize(::read(fd, back.data(), back.size()));
    ::close(fd);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.bytes.size()));
}
BENCHMARK(BM_PlainPosixWriteRead)->Unit(benchmark::kMicrosecond);

KELP_BENCH_RATIO(kSaveLoad, "settings-file save + load, nothing changed", "BM_SetFileSaveLoad",
                 "BM_PlainPosixWriteRead", 30);
KELP_BENCH_RATIO(kSaveLoadChanged, "settings-file save + load after a change", "BM_SetFileSaveLoadChanged",
                 "BM_PlainPosixWriteRead", 30);
KELP_BENCH_RATIO(kSaveLoadSandbox, "settings-file save + load against the sandbox file calls",
                 "BM_SetFileSaveLoad", "BM_PlainSandboxWriteRead", 0);

}  // namespace
