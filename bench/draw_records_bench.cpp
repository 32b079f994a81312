// Drawing calls through the rendering library's hooks into display-list
// records, against cairo's recording surface on the same operations in the
// same run: rectangle fills in two alternating colours, one-pixel lines, and
// ellipses of four Bezier curves filled. Items are drawing calls.
#include <benchmark/benchmark.h>
#include <cairo/cairo.h>

#include <cstring>

#include "gr64/draw/draw_state.h"
#include "gr64/hooks/hooks.h"
#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"
#include "gr64/stream/out_stream.h"
#include "platform/gdi_engine.h"

namespace {

// The output library's side: it takes each piece into its own buffer.
BYTE g_sink[4096];
BOOL WINAPI Sink(HANDLE, LPVOID bytes, DWORD n, LPDWORD written) {
  std::memcpy(g_sink, bytes, n);
  *written = n;
  return TRUE;
}

// A PDEV in vector mode on a device surface of the host's engine.
struct Device {
  MemPool* pool = PoolCreate();
  PdevRecord* p = nullptr;
  DRVENABLEDATA ded{};
  HDEV hdev = nullptr;
  SURFOBJ surface{};
  CLIPOBJ* clip = nullptr;
  BRUSHOBJ* brushes[2] = {};
  Device() {
    p = static_cast<PdevRecord*>(PoolAlloc(pool, sizeof(PdevRecord)));
    std::memset(p, 0, sizeof *p);
    p->headMagic = p->tailMagic = kPdevMagic;
    p->pool = pool;
    p->out.pdev = p;
    p->out.module = reinterpret_cast<HMODULE>(1);
    p->out.hook = Sink;
    p->resolution = 600;
    p->drawState.resolution = 600;
    DlReset(&p->out);
    PdevFillEnableData(0x30101, sizeof ded, &ded);
    hdev = kelp::gdi::CreateDevice(ded);
    p->engineDevice = hdev;
    p->clipCache = DrawClipCacheNew(p);
    surface.dhpdev = reinterpret_cast<DHPDEV>(p);
    surface.iType = STYPE_DEVICE;
    surface.iBitmapFormat = BMF_24BPP;
    surface.sizlBitmap = SIZEL{4960, 7016};
    clip = kelp::gdi::CreateClip(RECTL{0, 0, 4960, 7016}, {});
    brushes[0] = kelp::gdi::CreateSolidBrush(hdev, &surface, 0x0000FF);
    brushes[1] = kelp::gdi::CreateSolidBrush(hdev, &surface, 0xFF8000);
  }
  ~Device() {
    kelp::gdi::DeleteBrush(brushes[0]);
    kelp::gdi::DeleteBrush(brushes[1]);
    kelp::gdi::DeleteClip(clip);
    kelp::gdi::DeleteDevice(hdev);
    PoolDestroy(pool);
  }
  void Drain() {
    if (p->out.queued > 900000) DlFlush(&p->out);
  }
};

POINTFIX Fx(double x, double y) { return POINTFIX{static_cast<FIX>(x * 16), static_cast<FIX>(y * 16)}; }

PATHOBJ* EllipsePath() {
  const double k = 0.5522847498 * 100;
  PATHOBJ* e = kelp::gdi::CreatePath();
  kelp::gdi::PathMoveTo(e, Fx(300, 200));
  kelp::gdi::PathBezierTo(e, Fx(300, 200 + k), Fx(200 + k, 300), Fx(200, 300));
  kelp::gdi::PathBezierTo(e, Fx(200 - k, 300), Fx(100, 200 + k), Fx(100, 200));
  kelp::gdi::PathBezierTo(e, Fx(100, 200 - k), Fx(200 - k, 100), Fx(200, 100));
  kelp::gdi::PathBezierTo(e, Fx(200 + k, 100), Fx(300, 200 - k), Fx(300, 200));
  kelp::gdi::PathClose(e);
  return e;
}

void BM_DriverRectFills(benchmark::State& state) {
  Device d;
  POINTL org{0, 0};
  LONG i = 0;
  for (auto _ : state) {
    RECTL r{10 + (i & 255), 10, 200 + (i & 255), 200};
    DrvBitBlt(&d.surface, nullptr, nullptr, d.clip, nullptr, &r, nullptr, nullptr, d.brushes[i & 1], &org,
              0xF0F0);
    ++i;
    d.Drain();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DriverRectFills);

void BM_CairoRectFills(benchmark::State& state) {
  cairo_surface_t* s = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr);
  cairo_t* cr = cairo_create(s);
  long i = 0;
  for (auto _ : state) {
    if (i & 1)
      cairo_set_source_rgb(cr, 0, 0.5, 1);
    else
      cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 10 + (i & 255), 10, 190, 190);
    cairo_fill(cr);
    ++i;
    if ((i & 0x3FFF) == 0) {
      // A recording grows without end; start a fresh one as the driver
      // starts a fresh queue after each flush.
      cairo_destroy(cr);
      cairo_surface_destroy(s);
      s = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr);
      cr = cairo_create(s);
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CairoRectFills);

void BM_DriverLines(benchmark::State& state) {
  Device d;
  POINTL org{0, 0};
  LINEATTRS la{};
  la.elWidth.l = 1;
  PATHOBJ* line = kelp::gdi::CreatePath();
  kelp::gdi::PathMoveTo(line, Fx(10, 10));
  kelp::gdi::PathLineTo(line, Fx(500, 300));
  for (auto _ : state) {
    DrvStrokePath(&d.surface, line, d.clip, nullptr, d.brushes[0], &org, &la, 0x0D0D);
    d.Drain();
  }
  EngDeletePath(line);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DriverLines);

void BM_CairoLines(benchmark::State& state) {
  cairo_surface_t* s = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr);
  cairo_t* cr = cairo_create(s);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgb(cr, 1, 0, 0);
  long i = 0;
  for (auto _ : state) {
    cairo_move_to(cr, 10, 10);
    cairo_line_to(cr, 500, 300);
    cairo_stroke(cr);
    if ((++i & 0x3FFF) == 0) {
      cairo_destroy(cr);
      cairo_surface_destroy(s);
      s = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr);
      cr = cairo_create(s);
      cairo_set_line_width(cr, 1);
      cairo_set_source_rgb(cr, 1, 0, 0);
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CairoLines);

void BM_DriverEllipseFills(benchmark::State& state) {
  Device d;
  POINTL org{0, 0};
  PATHOBJ* e = EllipsePath();
  for (auto _ : state) {
    DrvFillPath(&d.surface, e, d.clip, d.brushes[0], &org, 0x0D0D, FP_ALTERNATEMODE);
    d.Drain();
  }
  EngDeletePath(e);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DriverEllipseFills);

void BM_CairoEllipseFills(benchmark::State& state) {
  cairo_surface_t* s = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 0, 0);
  const double k = 0.5522847498 * 100;
  long i = 0;
  for (auto _ : state) {
    cairo_move_to(cr, 300, 200);
    cairo_curve_to(cr, 300, 200 + k, 200 + k, 300, 200, 300);
    cairo_curve_to(cr, 200 - k, 300, 100, 200 + k, 100, 200);
    cairo_curve_to(cr, 100, 200 - k, 200 - k, 100, 200, 100);
    cairo_curve_to(cr, 200 + k, 100, 300, 200 - k, 300, 200);
    cairo_close_path(cr);
    cairo_fill(cr);
    if ((++i & 0x3FFF) == 0) {
      cairo_destroy(cr);
      cairo_surface_destroy(s);
      s = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr);
      cr = cairo_create(s);
      cairo_set_source_rgb(cr, 1, 0, 0);
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CairoEllipseFills);

}  // namespace
