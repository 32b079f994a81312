// A scanned page (A4 at 300 dpi, 2480 x 3508 pixels) through the job's
// conversions: colour planes interleaved into pixels (full colour and eight
// colours), full-colour lines realigned, a page delivered to memory in blocks
// of lines, against a plain memcpy of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "scanner/common/global_block.h"
#include "scanner/common/handle_word.h"
#include "scanner/common/line_geometry.h"
#include "scanner/jobs/job.h"

namespace {

constexpr DWORD kWidth = 2480, kLines = 3508;

// A job with its records open to the benchmark.
class BenchJob : public ScnFlatbedJob {
 public:
  explicit BenchJob(DWORD type) {
    scan_ = &scan;
    process_ = &process;
    scan.w[scnscan::kImageType] = type;
    scan.w[scnscan::kWidth] = kWidth;
    scan.w[scnscan::kLength] = kLines;
    image_.w[scnproc::kType] = type;
    image_.w[scnproc::kWidth] = kWidth - 1;  // a page one pixel narrower than the device's lines
  }
  ScnScanParam scan{};
  ScnProcessParam process{};
};

HGLOBAL Fill(size_t bytes) {
  ScnLockedBlock b = ScnAllocLocked(bytes);
  for (size_t i = 0; i < bytes; ++i) b.data[i] = static_cast<BYTE>((i * 2654435761u) >> 13);
  GlobalUnlock(b.handle);
  return b.handle;
}

void BM_MemcpyPage(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(kWidth) * 3 * kLines;
  std::vector<BYTE> page(bytes, 1), copy(bytes);
  for (auto _ : state) {
    std::memcpy(copy.data(), page.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpyPage)->Unit(benchmark::kMillisecond);

// Three 8-bit planes (type 7) or three 1-bit planes (type 3) into pixels.
void BM_InterleavePlanes(benchmark::State& state) {
  const DWORD type = static_cast<DWORD>(state.range(0));
  BenchJob job(type);
  const DWORD plane = ScnBytesPerLine(kWidth, type == 7 ? 8 : 1, 32, FALSE);
  const DWORD staged = plane * 3 * kLines;
  HGLOBAL staging = Fill(staged);
  const DWORD bpl = ScnBytesPerLineEx(kWidth, type == 7 ? 24 : 4, 32, FALSE);
  ScnLockedBlock page = ScnAllocLocked(static_cast<unsigned long long>(bpl) * kLines);
  GlobalUnlock(page.handle);
  ScnBandInfo band{5, 0, 0, bpl, 0, ScnHandleWord(page.handle), kLines, bpl * kLines};
  ScnLibImage image{};
  image.w[scnproc::kWidth] = kWidth;
  DWORD word = 0;
  for (auto _ : state) {
    const DWORD rc = type == 7 ? job.InterleavePlanes(&image, &band, staged, plane, staging, &word)
                               : job.InterleaveBitPlanes(&image, &band, staged, plane, staging, &word);
    if (rc) state.SkipWithError("interleave failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * staged);
  GlobalFree(staging);
  GlobalFree(page.handle);
}
BENCHMARK(BM_InterleavePlanes)->Arg(7)->Arg(3)->Unit(benchmark::kMillisecond);

// Full-colour device lines one pixel wider than the page, realigned.
void BM_AlignColourLines(benchmark::State& state) {
  BenchJob job(7);
  const DWORD line = kWidth * 3, bytes = line * kLines;
  for (auto _ : state) {
    state.PauseTiming();
    HGLOBAL block = Fill(bytes);
    DWORD l = line, alignment = 0, length = bytes;
    state.ResumeTiming();
    if (job.AlignColourLines(&l, &alignment, &length, &block)) state.SkipWithError("align failed");
    state.PauseTiming();
    GlobalFree(block);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_AlignColourLines)->Unit(benchmark::kMillisecond);

}  // namespace
