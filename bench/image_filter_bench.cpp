// The image filters on a page-sized image (A4 at 300 dpi, 2480 x 3508 pixels)
// against a plain memcpy of the same bytes in the same run. The filters take
// the caller's block over, so each iteration hands in a fresh copy made while
// the clock is paused.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "scanner/filters/filter_params.h"
#include "scanner/filters/sip_exports.h"

namespace {

constexpr DWORD kWidth = 2480;
constexpr DWORD kLines = 3508;

std::vector<BYTE> Page(DWORD type) {
  std::vector<BYTE> page(ScnImageLineBytes(type, kWidth) * static_cast<size_t>(kLines));
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<BYTE>((i * 2654435761u) >> 13);
  return page;
}

ScnImageInfo Hand(const std::vector<BYTE>& page, DWORD type) {
  const DWORD bpl = ScnImageLineBytes(type, kWidth);
  ScnImageInfo img{kScnStripWhole, 0, type, 300, 300, kWidth, kLines, bpl, static_cast<DWORD>(page.size()),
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

void BM_GrayConversion(benchmark::State& state) {
  const SipGrayParam p{{30, 59, 11}};
  Filter(state, kScnImageColour, [&](ScnImageInfo* i) { return sipConvGrayScale(i, &p); });
}
BENCHMARK(BM_GrayConversion)->Unit(benchmark::kMillisecond);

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

}  // namespace
