// Compiling a model description against the CUPS library reading a PostScript
// printer description of about the same size (ppdOpenFile and
// ppdMarkDefaults), per kilobyte of description text, in one run; the plain
// baseline of each is reading its file's bytes. The PPD is a real one of
// another maker from the packaged OpenPrinting collection (or the file that
// KELP_BENCH_PPD names); it is copied out of the collection when the
// benchmark starts and never kept in the repository. Without it the PPD
// benchmarks are skipped. Built only where the CUPS library is installed.
#include <benchmark/benchmark.h>
#include <cups/ppd.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/bench_ratio.h"
#include "common/description/compiled_image.h"
#include "common/description/description_cache.h"
#include "platform/sandbox.h"
#include "tests/support/build_paths.h"

namespace {

constexpr char kDriver[] = "/usr/lib/cups/driver/openprinting-ppds";
// A colour laser printer's description of 42 kB (the sample's is 44 kB).
constexpr char kPpd[] = "openprinting-ppds:0/ppd/openprinting/Brother/BR3450CN_GPL.ppd";

std::string FindPpd() {
  if (const char* env = std::getenv("KELP_BENCH_PPD")) return env;
  const std::string out = "/tmp/kelp_bench_reader.ppd";
  const std::string cmd = std::string(kDriver) + " cat " + kPpd + " > " + out + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return "";
  std::error_code ec;
  return std::filesystem::file_size(out, ec) > 0 && !ec ? out : "";
}

const std::string& PpdPath() {
  static const std::string path = FindPpd();
  return path;
}

double Kilobytes(const std::string& host) {
  std::error_code ec;
  return static_cast<double>(std::filesystem::file_size(host, ec)) / 1024.0;
}

void PerKilobyte(benchmark::State& state, double kb) {
  state.counters["kB"] = kb;
  state.counters["per_kB"] = benchmark::Counter(static_cast<double>(state.iterations()) * kb,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                benchmark::Counter::OneK::kIs1000);
}

// The plain baseline: the file's bytes into memory.
void ReadBytes(const std::string& host) {
  int fd = ::open(host.c_str(), O_RDONLY);
  char buf[65536];
  ssize_t n;
  size_t total = 0;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) total += static_cast<size_t>(n);
  ::close(fd);
  benchmark::DoNotOptimize(total);
}

void BM_CupsPpdOpenMarkDefaults(benchmark::State& state) {
  const std::string& path = PpdPath();
  if (path.empty()) {
    state.SkipWithError("no PPD on this machine");
    return;
  }
  for (auto _ : state) {
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    if (!ppd) {
      state.SkipWithError("the PPD does not open");
      break;
    }
    ppdMarkDefaults(ppd);
    ppdClose(ppd);
  }
  PerKilobyte(state, Kilobytes(path));
}
BENCHMARK(BM_CupsPpdOpenMarkDefaults)->Unit(benchmark::kMicrosecond);

void BM_PlainReadPpd(benchmark::State& state) {
  const std::string& path = PpdPath();
  if (path.empty()) {
    state.SkipWithError("no PPD on this machine");
    return;
  }
  for (auto _ : state) ReadBytes(path);
  PerKilobyte(state, Kilobytes(path));
}
BENCHMARK(BM_PlainReadPpd)->Unit(benchmark::kMicrosecond);

// The sample description in a sandbox's driver folder.
struct Sample {
  std::filesystem::path root;
  std::string host;
  Sample() {
    root = std::filesystem::temp_directory_path() / ("kelp-ppd-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "C" / "Drivers");
    kelp::sandbox::SetRoot(root.string());
    host = (root / "C" / "Drivers" / "KC52M311.KDS").string();
    std::filesystem::copy_file(std::filesystem::path(kelptest::SourceDir()) / "models" / "KC52M311.KDS", host,
                               std::filesystem::copy_options::overwrite_existing);
  }
  ~Sample() { std::filesystem::remove_all(root); }
};

Sample& TheSample() {
  static Sample s;
  return s;
}

void BM_DescCompileSample(benchmark::State& state) {
  Sample& s = TheSample();
  for (auto _ : state) {
    CompiledDescription* block = DescCompile(TEXT("C:\\Drivers\\KC52M311.KDS"), FALSE, TEXT("7.62"));
    if (!block) state.SkipWithError("the sample does not compile");
    DescFreeBlock(block);
  }
  PerKilobyte(state, Kilobytes(s.host));
}
BENCHMARK(BM_DescCompileSample)->Unit(benchmark::kMicrosecond);

void BM_PlainReadSample(benchmark::State& state) {
  Sample& s = TheSample();
  for (auto _ : state) ReadBytes(s.host);
  PerKilobyte(state, Kilobytes(s.host));
}
BENCHMARK(BM_PlainReadSample)->Unit(benchmark::kMicrosecond);

KELP_BENCH_RATIO(kCompile, "description compile from its file, per kB", "BM_DescCompileSample",
                 "BM_CupsPpdOpenMarkDefaults", 1);

}  // namespace
