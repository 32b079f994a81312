// The display-list writer and the print stream against plain copies of the
// same bytes in the same run: small records per second, and the bytes of
// band images per second from the drawing code to the output's write entry.
// The page end of a text-heavy page: freeing N glyph blocks of the pool
// oldest first, against malloc and free of the same blocks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_ratio.h"
#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"
#include "gr64/records/dl_records.h"
#include "gr64/stream/out_stream.h"

namespace {

// The output library's side: it takes each piece into its own buffer.
BYTE g_sink[4096];
BOOL WINAPI Sink(HANDLE, LPVOID bytes, DWORD n, LPDWORD written) {
  std::memcpy(g_sink, bytes, n);
  *written = n;
  return TRUE;
}

struct Pdev {
  MemPool* pool = PoolCreate();
  PdevRecord* p = nullptr;
  Pdev() {
    p = static_cast<PdevRecord*>(PoolAlloc(pool, sizeof(PdevRecord)));
    std::memset(p, 0, sizeof *p);
    p->headMagic = p->tailMagic = kPdevMagic;
    p->pool = pool;
    p->out.pdev = p;
    p->out.module = reinterpret_cast<HMODULE>(1);
    p->out.hook = Sink;
    DlReset(&p->out);
  }
  ~Pdev() { PoolDestroy(pool); }
};

// A drawing call's records: raster operation, colour, clip rectangle, fill.
void BM_DisplayListRecords(benchmark::State& state) {
  Pdev d;
  OutStream* s = &d.p->out;
  RECTL r{10, 10, 200, 200};
  DWORD colour = 0;
  for (auto _ : state) {
    DlPutRop(s, 0xCC);
    DlPutColor(s, 0, colour++, 0, 0);
    DlPutRect(s, r, r, kDlRectClip);
    DlPutRect(s, r, r, kDlRectFill);
    if (s->queued > 900000) DlFlush(s);
  }
  state.SetItemsProcessed(state.iterations() * 4);
  state.SetBytesProcessed(state.iterations() * (4 + 8 + 24 + 40));
}
BENCHMARK(BM_DisplayListRecords);

// Baseline: the same 76 bytes of four records copied into an array.
void BM_PlainRecordCopy(benchmark::State& state) {
  std::vector<BYTE> out(1 << 20);
  BYTE records[76] = {0x31, 0xCC};
  size_t at = 0;
  for (auto _ : state) {
    std::memcpy(out.data() + at, records, 4);
    std::memcpy(out.data() + at + 4, records, 8);
    std::memcpy(out.data() + at + 12, records, 24);
    std::memcpy(out.data() + at + 36, records, 40);
    at = at + 76 > out.size() - 76 ? 0 : at + 76;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 4);
  state.SetBytesProcessed(state.iterations() * 76);
}
BENCHMARK(BM_PlainRecordCopy);

// A 1-bit band of an A4 page at 600 dpi (4,763 x 544 pixels): queued as an
// image record and written through the output's write entry.
constexpr LONG kWidth = 4763, kRows = 544;
constexpr DWORD kRowBytes = (kWidth + 31) / 32 * 4;

void BM_StreamBandImage(benchmark::State& state) {
  Pdev d;
  std::vector<BYTE> band(static_cast<size_t>(kRowBytes) * kRows, 0x5A);
  DlImageSource src{band.data(), static_cast<LONG>(kRowBytes), false, nullptr};
  for (auto _ : state) {
    DlPutImage(&d.p->out, 0, 0, kWidth, kRows, 0, 0, kWidth, kRows, kDlImage1, src);
    DlFlush(&d.p->out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(band.size()));
}
BENCHMARK(BM_StreamBandImage);

// The same band as the raster page sends it: its rows leave from the band
// itself, with no copy into the queue.
void BM_StreamBandImageSentNow(benchmark::State& state) {
  Pdev d;
  std::vector<BYTE> band(static_cast<size_t>(kRowBytes) * kRows, 0x5A);
  DlImageSource src{band.data(), static_cast<LONG>(kRowBytes), false, nullptr};
  for (auto _ : state) {
    if (!DlPutImageConverted(d.p, 0, 0, kWidth, kRows, 0, 0, kWidth, kRows, kDlImage1, src, true))
      state.SkipWithError("refused");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(band.size()));
}
BENCHMARK(BM_StreamBandImageSentNow);

// Baseline: memcpy of the same bytes.
void BM_MemcpyBand(benchmark::State& state) {
  std::vector<BYTE> band(static_cast<size_t>(kRowBytes) * kRows, 0x5A), copy(band.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), band.data(), band.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(band.size()));
}
BENCHMARK(BM_MemcpyBand);

}  // namespace

namespace {

// N glyph-sized blocks made during a page and freed at its end, oldest first.
void BM_PoolPageEndFrees(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<void*> blocks(n);
  MemPool* pool = PoolCreate();
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) blocks[i] = PoolAlloc(pool, 96);
    for (size_t i = 0; i < n; ++i) PoolFree(pool, blocks[i]);
  }
  PoolDestroy(pool);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
  state.SetComplexityN(static_cast<int64_t>(n));
}
BENCHMARK(BM_PoolPageEndFrees)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);

// The same blocks through malloc and free.
void BM_MallocPageEndFrees(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<void*> blocks(n);
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) blocks[i] = std::malloc(96);
    benchmark::DoNotOptimize(blocks.data());
    for (size_t i = 0; i < n; ++i) std::free(blocks[i]);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
  state.SetComplexityN(static_cast<int64_t>(n));
}
BENCHMARK(BM_MallocPageEndFrees)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);

}  // namespace

KELP_BENCH_RATIO(kBandQueued, "raster band, rows copied into the queue and written", "BM_StreamBandImage",
                 "BM_MemcpyBand", 0);
KELP_BENCH_RATIO(kBandSent, "raster band, rows written from the band", "BM_StreamBandImageSentNow",
                 "BM_MemcpyBand", 0);
