// The sample description: compiling it from its text, loading it from its
// cache file (one mapped read, one copy, the checked relocation), and, as the
// baseline, a plain read of a file of the same size, in one run. Then reading
// descriptions of growing size, against a plain scan of the same bytes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/bench_ratio.h"
#include "common/description/compiled_image.h"
#include "common/description/desc_parse.h"
#include "common/description/description_cache.h"
#include "platform/sandbox.h"
#include "tests/support/build_paths.h"

namespace {

const WCHAR kVersion[] = TEXT("7.62");  // the sample's FileVersion

// A sandbox machine holding the sample description and its cache file.
struct Machine {
  std::filesystem::path root;
  std::u16string dataFile = u"C:\\Drivers\\KC52M311.KDS";
  std::u16string cacheFile = u"C:\\Drivers\\KC52M311.BCS";
  std::u16string plainFile = u"C:\\Drivers\\plain.bin";
  uint32_t cacheSize = 0;

  Machine() {
    root = std::filesystem::temp_directory_path() / ("kelp-description-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    kelp::sandbox::SetRoot(root.string());
    CreateDirectoryW(W(u"C:\\Drivers"), nullptr);
    std::ifstream in(kelptest::SourceDir() + "/models/KC52M311.KDS", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Write(dataFile, text);
    // The driver version is the description's own, so the cache file is kept.
    CompiledDescription* block = DescCompile(W(dataFile), TRUE, kVersion);
    if (block) {
      cacheSize = block->header.size;
      DescFreeBlock(block);
    }
    Write(plainFile, std::string(cacheSize, 'x'));
  }
  ~Machine() { std::filesystem::remove_all(root); }

  static LPCWSTR W(const std::u16string& s) { return reinterpret_cast<LPCWSTR>(s.c_str()); }
  static void Write(const std::u16string& path, const std::string& bytes) {
    HANDLE h = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
  }
};

Machine& TheMachine() {
  static Machine m;
  return m;
}

void CompileSample(benchmark::State& state) {
  Machine& m = TheMachine();
  for (auto _ : state) {
    CompiledDescription* block = DescCompile(Machine::W(m.dataFile), FALSE, kVersion);
    if (!block) state.SkipWithError("the sample does not compile");
    DescFreeBlock(block);
  }
  state.SetBytesProcessed(state.iterations() * m.cacheSize);
}
BENCHMARK(CompileSample);

void LoadFromCacheFile(benchmark::State& state) {
  Machine& m = TheMachine();
  for (auto _ : state) {
    CompiledDescription* block = DescReadCacheFile(Machine::W(m.dataFile));
    if (!block || !DescRelocate(block, block->header.size)) state.SkipWithError("the cache file is not used");
    DescFreeBlock(block);
  }
  state.SetBytesProcessed(state.iterations() * m.cacheSize);
}
BENCHMARK(LoadFromCacheFile);

// What a process does the first time a context needs the description: the
// data file read once for its version and fingerprint, the cache file read,
// checked and relocated.
void LoadAsANewProcess(benchmark::State& state) {
  Machine& m = TheMachine();
  for (auto _ : state) {
    if (!DescLoadFile(Machine::W(m.dataFile), kVersion)) state.SkipWithError("no description");
    DescCacheFreeAll();
  }
  state.SetBytesProcessed(state.iterations() * m.cacheSize);
}
BENCHMARK(LoadAsANewProcess);

// The part of the load that is not file work: copying the block and the
// checked relocation.
void RelocateCopy(benchmark::State& state) {
  Machine& m = TheMachine();
  CompiledDescription* file = DescReadCacheFile(Machine::W(m.dataFile));
  if (!file) {
    state.SkipWithError("no cache file");
    return;
  }
  for (auto _ : state) {
    auto* block = static_cast<CompiledDescription*>(GlobalAlloc(GMEM_FIXED, m.cacheSize));
    std::memcpy(block, file, m.cacheSize);
    if (!DescRelocate(block, m.cacheSize)) state.SkipWithError("refused");
    DescFreeBlock(block);
  }
  DescFreeBlock(file);
  state.SetBytesProcessed(state.iterations() * m.cacheSize);
}
BENCHMARK(RelocateCopy);

// Baseline: reading a file of the cache file's size into a new block.
void PlainReadSameSize(benchmark::State& state) {
  Machine& m = TheMachine();
  for (auto _ : state) {
    HANDLE h = CreateFileW(Machine::W(m.plainFile), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    void* block = GlobalAlloc(GPTR, m.cacheSize);
    DWORD read = 0;
    ReadFile(h, block, m.cacheSize, &read, nullptr);
    CloseHandle(h);
    benchmark::DoNotOptimize(block);
    GlobalFree(block);
  }
  state.SetBytesProcessed(state.iterations() * m.cacheSize);
}
BENCHMARK(PlainReadSameSize);

// Reading a description costs time in proportion to its size: one statement
// of n bytes (a command string) and n bytes of short Judge statements, each
// against the baseline of a plain scan of the same bytes for line ends.
std::string LongStatement(size_t n) {
  const std::string head = "*FileVersion: 7.62\n*CommandString 1: \"";
  return head + std::string(n - head.size() - 2, 'x') + "\"\n";
}
std::string ManyJudges(size_t n) {
  std::string text = "*FileVersion: 7.62\n";
  for (int i = 1; text.size() < n; ++i)
    text += "*Judge " + std::to_string(i) + "=J" + std::to_string(i) + ": KPD_dmCopies == 1\n";
  return text;
}

void Parse(benchmark::State& state, std::string (*make)(size_t)) {
  const std::string text = make(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    DescParseState* parsed = DescParseWhole(text.data(), static_cast<uint32_t>(text.size()));
    if (!parsed) state.SkipWithError("refused");
    DescFreeParseState(parsed);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetComplexityN(state.range(0));
}
void ParseOneLongStatement(benchmark::State& state) { Parse(state, LongStatement); }
BENCHMARK(ParseOneLongStatement)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity();
void ParseManyJudges(benchmark::State& state) { Parse(state, ManyJudges); }
BENCHMARK(ParseManyJudges)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity();

// Baseline: counting the line ends of the same bytes.
void ScanLineEndsSameSize(benchmark::State& state) {
  const std::string text = ManyJudges(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    size_t lines = 0;
    for (const char* p = text.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p))); ++p)
      ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ScanLineEndsSameSize)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity();

KELP_BENCH_RATIO(kCompile, "description compile from its file", "CompileSample", "PlainReadSameSize", 0);
KELP_BENCH_RATIO(kLoad, "description cache-file load", "LoadAsANewProcess", "PlainReadSameSize", 2);

}  // namespace
