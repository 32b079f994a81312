// The image filters on a page-sized image (A4 at 600 dpi, 4960 x 7016 pixels)
// against plain baselines in the same run: a memcpy of the same bytes, and for
// gray conversion, threshold and error diffusion the same arithmetic as a
// plain C loop over blocks that already exist. The filters take the caller's
// block over, so each iteration hands in a fresh copy made while the clock is
// paused; the block a filter hands back is freed while paused too.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_ratio.h"
#include "scanner/filters/filter_params.h"
#include "scanner/filters/filter_tables.h"
#include "scanner/filters/sip_exports.h"

namespace {

constexpr DWORD kWidth = 4960;
constexpr DWORD kLines = 7016;

std::vector<BYTE> Page(DWORD type) {
  std::vector<BYTE> page(ScnImageLineBytes(type, kWidth) * static_cast<size_t>(kLines));
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<BYTE>((i * 2654435761u) >> 13);
  return page;
}

ScnImageInfo Hand(const std::vector<BYTE>& page, DWORD type) {
  const DWORD bpl = ScnImageLineBytes(type, kWidth);
  ScnImageInfo img{kScnStripWhole, 0, type, 600, 600, kWidth, kLines, bpl, static_cast<DWORD>(page.size()),
                   nullptr};
  img.block = GlobalAlloc(GHND, page.size());
  std::memcpy(GlobalLock(img.block), page.data(), page.size());
  GlobalUnlock(img.block);
  return img;
}

template <typename Run>
void Filter(benchmark::State& state, DWORD type, Run run) {
  const std::vector<BYTE> page = Page(type);
  for (auto _ : state) {
    state.PauseTiming();
    ScnImageInfo img = Hand(page, type);
    state.ResumeTiming();
    if (run(&img) != 0) state.SkipWithError("filter failed");
    state.PauseTiming();
    GlobalFree(img.block);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

// A plain loop over a page and an output of `out_bytes` that both exist
// before the clock runs.
template <typename Run>
void Plain(benchmark::State& state, DWORD type, size_t out_bytes, Run run) {
  const std::vector<BYTE> page = Page(type);
  std::vector<BYTE> out(out_bytes, 1);
  for (auto _ : state) {
    run(page.data(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

// The baseline: a plain copy of a gray page (argument 2) or a colour page (7).
void BM_MemcpyPage(benchmark::State& state) {
  const std::vector<BYTE> page = Page(static_cast<DWORD>(state.range(0)));
  std::vector<BYTE> copy(page.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), page.data(), page.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_MemcpyPage)->Arg(kScnImageGray)->Arg(kScnImageColour)->Unit(benchmark::kMillisecond);

// What a new gray page-sized output block costs before a filter writes a
// byte of it: the allocation and the page faults of its first write.
void BM_NewPageBlock(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(kWidth) * kLines;
  for (auto _ : state) {
    HGLOBAL h = GlobalAlloc(GHND, bytes);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    for (size_t i = 0; i < bytes; i += 4096) p[i] = 1;
    benchmark::ClobberMemory();
    GlobalUnlock(h);
    GlobalFree(h);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_NewPageBlock)->Unit(benchmark::kMillisecond);

void BM_GrayConversion(benchmark::State& state) {
  const SipGrayParam p{{30, 59, 11}};
  Filter(state, kScnImageColour, [&](ScnImageInfo* i) { return sipConvGrayScale(i, &p); });
}
BENCHMARK(BM_GrayConversion)->Unit(benchmark::kMillisecond);

void BM_PlainGrayLoop(benchmark::State& state) {
  Plain(state, kScnImageColour, static_cast<size_t>(kWidth) * kLines, [](const BYTE* in, BYTE* out) {
    for (DWORD y = 0; y < kLines; ++y) {
      const BYTE* r = in + static_cast<size_t>(y) * 3 * kWidth;
      const BYTE* g = r + kWidth;
      const BYTE* b = g + kWidth;
      BYTE* o = out + static_cast<size_t>(y) * kWidth;
      for (DWORD x = 0; x < kWidth; ++x) o[x] = static_cast<BYTE>((r[x] * 30 + g[x] * 59 + b[x] * 11) / 100);
    }
  });
}
BENCHMARK(BM_PlainGrayLoop)->Unit(benchmark::kMillisecond);

void BM_Gamma(benchmark::State& state) {
  const SipGammaParam p{1, 0, 0};
  Filter(state, kScnImageGray, [&](ScnImageInfo* i) { return sipConvGamma(i, &p); });
}
BENCHMARK(BM_Gamma)->Unit(benchmark::kMillisecond);

void BM_Average(benchmark::State& state) {
  const SipAverageParam p{static_cast<DWORD>(state.range(0))};
  Filter(state, kScnImageGray, [&](ScnImageInfo* i) { return sipAverage(i, &p); });
}
BENCHMARK(BM_Average)->Arg(3)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_Mtf(benchmark::State& state) {
  const SipMtfParam p{9, 7, 2, 1};
  Filter(state, kScnImageGray, [&](ScnImageInfo* i) { return sipMTF(i, &p); });
}
BENCHMARK(BM_Mtf)->Unit(benchmark::kMillisecond);

void BM_Threshold(benchmark::State& state) {
  const SipThresholdParam p{128};
  Filter(state, kScnImageGray, [&](ScnImageInfo* i) { return sipThreshold(i, &p); });
}
BENCHMARK(BM_Threshold)->Unit(benchmark::kMillisecond);

constexpr size_t kBitLineBytes = (kWidth + 7) / 8;

void BM_PlainThresholdLoop(benchmark::State& state) {
  Plain(state, kScnImageGray, kBitLineBytes * kLines, [](const BYTE* in, BYTE* out) {
    for (DWORD y = 0; y < kLines; ++y) {
      const BYTE* i = in + static_cast<size_t>(y) * kWidth;
      BYTE* o = out + y * kBitLineBytes;
      for (DWORD x = 0; x < kWidth; x += 8) {
        unsigned byte = 0;
        for (DWORD k = 0; k < 8 && x + k < kWidth; ++k) byte |= (i[x + k] >= 128 ? 0x80u : 0u) >> k;
        o[x / 8] = static_cast<BYTE>(byte);
      }
    }
  });
}
BENCHMARK(BM_PlainThresholdLoop)->Unit(benchmark::kMillisecond);

void BM_Dither(benchmark::State& state) {
  const SipDitherParam p{1};
  Filter(state, kScnImageGray, [&](ScnImageInfo* i) { return sipDither(i, &p); });
}
BENCHMARK(BM_Dither)->Unit(benchmark::kMillisecond);

void BM_ErrorDiffusion(benchmark::State& state) {
  const SipDiffusionParam p{0};
  Filter(state, kScnImageGray, [&](ScnImageInfo* i) { return sipErrorDiffusion(i, &p); });
}
BENCHMARK(BM_ErrorDiffusion)->Unit(benchmark::kMillisecond);

// The same error diffusion (weights 1 2 4 2 1 / 2 4 over 16, the 8 x 8
// threshold table) as a plain loop with its two error rows made beforehand.
void BM_PlainErrorDiffusionLoop(benchmark::State& state) {
  std::vector<short> rows(2 * (kWidth + 4));
  const ScnMatrixRecord& m = kScnDiffusionTable[0];
  Plain(state, kScnImageGray, kBitLineBytes * kLines, [&](const BYTE* in, BYTE* out) {
    std::fill(rows.begin(), rows.end(), 0);
    short* a = rows.data() + 2;
    short* b = rows.data() + kWidth + 4 + 2;
    for (DWORD y = 0; y < kLines; ++y) {
      const BYTE* t = m.values + (y % m.rows) * m.columns;
      const BYTE* i = in + static_cast<size_t>(y) * kWidth;
      BYTE* o = out + y * kBitLineBytes;
      std::memset(o, 0, kBitLineBytes);
      for (int x = 0; x < static_cast<int>(kWidth); ++x) {
        const int s =
            4 * b[x - 1] + 2 * b[x - 2] + a[x - 2] + 2 * a[x - 1] + 4 * a[x] + 2 * a[x + 1] + a[x + 2];
        const int v = s / 16 + i[x];
        if (v < t[x & 7]) {
          b[x] = static_cast<short>(v);
        } else {
          b[x] = static_cast<short>(v - 255);
          o[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
        }
      }
      std::swap(a, b);
      std::fill(b - 2, b + kWidth + 2, 0);
    }
  });
}
BENCHMARK(BM_PlainErrorDiffusionLoop)->Unit(benchmark::kMillisecond);

KELP_BENCH_RATIO(kAverage3, "averaging filter, kernel 3 (5 x 5)", "BM_Average/3", "BM_MemcpyPage/2", 0);
KELP_BENCH_RATIO(kAverage7, "averaging filter, kernel 7 (a column of 5)", "BM_Average/7", "BM_MemcpyPage/2",
                 0);
KELP_BENCH_RATIO(kDiffusion, "error diffusion", "BM_ErrorDiffusion", "BM_MemcpyPage/2", 20);
KELP_BENCH_RATIO(kDiffusionLoop, "error diffusion against a plain loop", "BM_ErrorDiffusion",
                 "BM_PlainErrorDiffusionLoop", 0);

}  // namespace
