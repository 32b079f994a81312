// Loading the compiled sample description from its cache file (the read,
// the record checks and the relocation) against reading the same number of
// bytes, in one run: through the sandbox's file calls and through plain
// POSIX calls on the host file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/description/compiled_image.h"
#include "common/description/description_cache.h"
#include "platform/sandbox.h"
#include "tests/support/build_paths.h"

namespace {

// A sandbox machine holding the sample description, its cache file and a
// plain file of the cache file's size.
struct Machine {
  std::filesystem::path root;
  std::string plainHost;
  uint32_t cacheSize = 0;

  Machine() {
    root = std::filesystem::temp_directory_path() / ("kelp-cache-load-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "C" / "Drivers");
    kelp::sandbox::SetRoot(root.string());
    std::filesystem::copy_file(std::filesystem::path(kelptest::SourceDir()) / "models" / "KC52M311.KDS",
                               root / "C" / "Drivers" / "KC52M311.KDS");
    // The driver version is the description's own, so the cache file is kept.
    if (CompiledDescription* block = DescCompile(TEXT("C:\\Drivers\\KC52M311.KDS"), TRUE, TEXT("7.62"))) {
      cacheSize = block->header.size;
      DescFreeBlock(block);
    }
    plainHost = (root / "C" / "Drivers" / "plain.bin").string();
    std::ofstream(plainHost, std::ios::binary) << std::string(cacheSize, 'x');
  }
  ~Machine() { std::filesystem::remove_all(root); }
};

Machine& TheMachine() {
  static Machine m;
  return m;
}

void LoadFromCacheFile(benchmark::State& state) {
  Machine& m = TheMachine();
  for (auto _ : state) {
    CompiledDescription* block = DescReadCacheFile(TEXT("C:\\Drivers\\KC52M311.KDS"));
    if (!block || !DescRelocate(block, block->header.size)) state.SkipWithError("the cache file is not used");
    DescFreeBlock(block);
  }
  state.SetBytesProcessed(state.iterations() * m.cacheSize);
}
BENCHMARK(LoadFromCacheFile)->Unit(benchmark::kMicrosecond);

// Baseline: a sandbox ReadFile of the same number of bytes into a new block.
void SandboxReadSameSize(benchmark::State& state) {
  Machine& m = TheMachine();
  for (auto _ : state) {
    HANDLE h = CreateFileW(TEXT("C:\\Drivers\\plain.bin"), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    void* block = GlobalAlloc(GPTR, m.cacheSize);
    DWORD read = 0;
    ReadFile(h, block, m.cacheSize, &read, nullptr);
    CloseHandle(h);
    benchmark::DoNotOptimize(block);
    GlobalFree(block);
  }
  state.SetBytesProcessed(state.iterations() * m.cacheSize);
}
BENCHMARK(SandboxReadSameSize)->Unit(benchmark::kMicrosecond);

// Baseline: plain open, read into a new block and close of the host file.
void PlainReadSameSize(benchmark::State& state) {
  Machine& m = TheMachine();
  for (auto _ : state) {
    int fd = ::open(m.plainHost.c_str(), O_RDONLY);
    void* block = std::malloc(m.cacheSize);
    ssize_t n = ::read(fd, block, m.cacheSize);
    ::close(fd);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
  state.SetBytesProcessed(state.iterations() * m.cacheSize);
}
BENCHMARK(PlainReadSameSize)->Unit(benchmark::kMicrosecond);

}  // namespace
