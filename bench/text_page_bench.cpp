// A text-heavy page through DrvTextOut in the vector mode: N glyphs in lines
// of 50 by each route (characters, outlines, downloaded glyph runs, glyphs one
// by one with the glyph cache), the page end included (cache emptied, display
// list written). Glyphs per second should not fall as N grows. Baseline in the
// same run: copying the bytes of N glyph-run entries line by line.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "gr64/draw/draw_state.h"
#include "gr64/hooks/hooks.h"
#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"
#include "gr64/stream/out_stream.h"
#include "gr64/text/glyph_cache.h"
#include "platform/gdi_engine.h"

namespace {

BYTE g_sink[4096];
BOOL WINAPI Sink(HANDLE, LPVOID bytes, DWORD n, LPDWORD written) {
  std::memcpy(g_sink, bytes, n);
  *written = n;
  return TRUE;
}

constexpr int kLine = 50;

struct Page {
  MemPool* pool = PoolCreate();
  PdevRecord* p = nullptr;
  SURFOBJ so{};
  BRUSHOBJ black{};
  FONTOBJ* font = nullptr;
  std::vector<STROBJ*> lines;

  Page(int route, int glyphs) {
    p = static_cast<PdevRecord*>(PoolAlloc(pool, sizeof(PdevRecord)));
    std::memset(p, 0, sizeof *p);
    p->headMagic = p->tailMagic = kPdevMagic;
    p->pool = pool;
    p->out.pdev = p;
    p->out.module = reinterpret_cast<HMODULE>(1);
    p->out.hook = Sink;
    DlReset(&p->out);
    p->clipCache = DrawClipCacheNew(p);
    p->systemVersion.dwMajorVersion = 10;
    p->textAsBitmap = route >= 2 ? 1 : 0;
    so.dhpdev = reinterpret_cast<DHPDEV>(p);
    so.iType = STYPE_DEVICE;
    kelp::gdi::FontSpec spec;
    spec.face = route == 1 ? u"1234" : u"Sans";
    spec.height = 40;
    spec.escapement = route == 3 ? 900 : 0;
    font = kelp::gdi::CreateFont(spec);
    const std::u16string text = u"The quick brown fox jumps over the lazy dog 0123456789";
    for (int n = 0, row = 0; n < glyphs; n += kLine, ++row) {
      std::u16string line;
      std::vector<POINTL> pos;
      for (int k = 0; k < kLine; ++k) {
        line.push_back(text[(row * 7 + k) % text.size()]);
        pos.push_back(route == 3 ? POINTL{100 + row * 45, 4000 - k * 22}
                                 : POINTL{100 + k * 22, 100 + row * 45});
      }
      RECTL bk = route == 3 ? RECTL{70 + row * 45, 2900, 115 + row * 45, 4000}
                            : RECTL{100, 70 + row * 45, 100 + kLine * 22, 115 + row * 45};
      lines.push_back(kelp::gdi::CreateString(font, line, pos, bk, route == 3 ? 0 : SO_HORIZONTAL));
    }
  }
  ~Page() {
    for (STROBJ* s : lines) kelp::gdi::DeleteString(s);
    kelp::gdi::DeleteFont(font);
    PoolDestroy(pool);
  }
  bool Print() {
    bool ok = true;
    for (STROBJ* s : lines)
      ok = DrvTextOut(&so, s, font, nullptr, nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D) && ok;
    GlyphCacheReset(p);
    DrawStateForget(p);
    return DlFlush(&p->out) && ok;
  }
};

void BM_TextPage(benchmark::State& state) {
  const int route = static_cast<int>(state.range(0)), glyphs = static_cast<int>(state.range(1));
  Page page(route, glyphs);
  for (auto _ : state)
    if (!page.Print()) state.SkipWithError("a text call failed");
  state.SetItemsProcessed(state.iterations() * glyphs);
  static const char* kNames[] = {"characters", "outlines", "downloaded runs", "glyph by glyph"};
  state.SetLabel(kNames[route]);
}
BENCHMARK(BM_TextPage)->ArgsProduct({{0, 1, 2, 3}, {1000, 4000, 16000}})->Unit(benchmark::kMicrosecond);

// Baseline: the bytes of the glyph-run entries of the same page, copied line
// by line into a buffer.
void BM_CopyRunBytes(benchmark::State& state) {
  const int glyphs = static_cast<int>(state.range(0));
  std::vector<BYTE> entries(36 + 6 * kLine, 0x5A);
  std::vector<BYTE> out(static_cast<size_t>(glyphs / kLine + 1) * entries.size());
  for (auto _ : state) {
    size_t at = 0;
    for (int n = 0; n < glyphs; n += kLine, at += entries.size())
      std::memcpy(out.data() + at, entries.data(), entries.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * glyphs);
}
BENCHMARK(BM_CopyRunBytes)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace
