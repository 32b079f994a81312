// The graphics engine's per-call objects: clips, paths, brushes, colour
// translations and transforms, with the services that let a driver read them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/src/ddi_objects.h"
#include "platform/src/internal.h"

namespace kelpgdi {

// Like the registries after it, this one owns its objects. Host functions return the address of
// the DDI structure inside an object, and the services map that address back with Find, which lets
// them reach the private fields a driver never sees.
Registry<Path>& Paths() {
  static Registry<Path> r;
  return r;
}
Registry<Clip>& Clips() {
  static Registry<Clip> r;
  return r;
}
Registry<Xlate>& Xlates() {
  static Registry<Xlate> r;
  return r;
}
Registry<Xform>& Xforms() {
  static Registry<Xform> r;
  return r;
}
Registry<Brush>& Brushes() {
  static Registry<Brush> r;
  return r;
}

namespace {

std::mutex g_uniq_mutex;
ULONG g_clip_uniq = 0x100;
ULONG NextClipUniq() {
  // The counter is raised before use, so the first clip gets 0x101.
  std::lock_guard<std::mutex> g(g_uniq_mutex);
  return ++g_clip_uniq;
}

bool Empty(const RECTL& r) { return r.right <= r.left || r.bottom <= r.top; }

// Rectangles that do not overlap give an inverted result: x ranges 0 to 10 and 20 to 30 yield left
// 20, right 10. Callers therefore test the result with Empty before using it.
RECTL Intersect(const RECTL& a, const RECTL& b) {
  return RECTL{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

// The union of rectangles as disjoint rectangles in bands: cut at every top
// and bottom edge, merge the x intervals of each band.
std::vector<RECTL> Disjoint(const std::vector<RECTL>& in) {
  // Take (0,0)-(10,10) and (5,5)-(15,15). The cuts are y = 0, 5, 10 and 15, and the bands hold x
  // from 0 to 10, 0 to 15 and 5 to 15, which gives three rectangles without overlap. Empty input
  // rectangles add no cuts.
  std::vector<LONG> ys;
  for (const RECTL& r : in)
    if (!Empty(r)) ys.push_back(r.top), ys.push_back(r.bottom);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<RECTL> out;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    LONG y0 = ys[i], y1 = ys[i + 1];
    std::vector<std::pair<LONG, LONG>> xs;
    // No edge falls inside a band, so a rectangle either covers the band's full height or misses
    // it entirely.
    for (const RECTL& r : in)
      if (!Empty(r) && r.top <= y0 && r.bottom >= y1) xs.push_back({r.left, r.right});
    // Sorting by left edge lets the merge compare with just the last interval. Intervals that
    // merely touch are joined as well, because the right edge is exclusive.
    std::sort(xs.begin(), xs.end());
    std::vector<std::pair<LONG, LONG>> merged;
    for (auto& x : xs) {
      if (!merged.empty() && x.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, x.second);
      else
        merged.push_back(x);
    }
    for (auto& m : merged) {
      // Grow the rectangle above when it spans the same x interval.
      bool grown = false;
      // Walks back over the rectangles that end where this band begins and stops at the first that
      // does not. A match it misses leaves two stacked rectangles, which are still disjoint.
      for (auto it = out.rbegin(); it != out.rend() && it->bottom == y0; ++it)
        if (it->left == m.first && it->right == m.second) {
          it->bottom = y1;
          grown = true;
          break;
        }
      if (!grown) out.push_back(RECTL{m.first, y0, m.second, y1});
    }
  }
  std::sort(out.begin(), out.end(),
            [](const RECTL& a, const RECTL& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
  return out;
}

}  // namespace

// ---- the pattern of a fill

ULONG PatternSource::At(LONG x, LONG y) const {
  // A tile wins over dithering, and dithering over the solid colour. PatternOf relies on this when
  // it sets both solid and dither.
  if (!tile.empty()) {
    // The second modulo keeps the index in range left of or above the origin: with w = 8 and x -
    // ox = -3, the remainder is -3, and (-3 + 8) % 8 = 5.
    LONG tx = ((x - ox) % w + w) % w, ty = ((y - oy) % h + h) % h;
    return tile[static_cast<size_t>(ty) * static_cast<size_t>(w) + static_cast<size_t>(tx)];
  }
  if (dither) {
    // An ordered 4 x 4 dither of the grey level on a one-bit device.
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Red is in the low byte. The weights add up to 1024, so the shift by 10 brings white back to
    // exactly 255.
    ULONG grey = ((rgb & 0xFF) * 306 + ((rgb >> 8) & 0xFF) * 601 + ((rgb >> 16) & 0xFF) * 117) >> 10;
    // Grey 128 gives 128 * 16 / 255 = 8, which exceeds the thresholds 0 to 7 and sets half of each
    // 4 x 4 cell. White gives 16 and sets every pixel; black gives 0 and sets none.
    return grey * 16 / 255 > static_cast<ULONG>(kBayer[y & 3][x & 3]) ? 1 : 0;
  }
  return solid;
}

BYTE Rop3OfMix(MIX mix) {
  static const BYTE kRop3[17] = {0xCC, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
  // The low byte holds the foreground mix; the rest is ignored. A mix of 13 selects 0xF0, the
  // plain pattern copy, and values above 16 fall back to the same code.
  ULONG r2 = mix & 0xFF;
  return r2 <= 16 ? kRop3[r2] : 0xF0;
}

namespace {
// One byte per row from the top, with the leftmost pixel in the highest bit. PatternOf tests the
// bits that way and BRUSHOBJ_pvGetRbrush copies the bytes into a one-bit bitmap, so the layout has
// to suit both.
const BYTE kHatch[HS_DDI_MAX][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08}, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
};
}  // namespace

// Turns a brush into something At can read pixel by pixel, with its colours already in the
// target's format. A null brush returns the default PatternSource. Otherwise a solid colour is
// tried first, then a hatch, then a pattern surface, and a brush with none of these ends with none
// set.
PatternSource PatternOf(BRUSHOBJ* pbo, SURFOBJ* target, POINTL* origin) {
  PatternSource p;
  if (!pbo) return p;
  p.none = false;
  Brush* b = Brushes().Find(pbo);
  Surface* ts = SurfaceOf(target);
  Device* dev = ts ? ts->dev : (b ? b->dev : nullptr);
  ULONG format = target ? target->iBitmapFormat : BMF_24BPP;
  // 0xFFFFFFFF marks a brush that is not solid; the hatch and pattern constructors set it. A solid
  // colour needs no registry entry, whereas the cases further down do.
  if (pbo->iSolidColor != 0xFFFFFFFF) {
    p.solid = pbo->iSolidColor;
    // A colour that is neither black nor white is dithered on a one-bit surface.
    if (b && format == BMF_1BPP) {
      // Dithering starts from the brush's own RGB, because the device value has already been
      // reduced to one bit.
      ULONG rgb = b->rgb & 0xFFFFFF;
      if (rgb != 0 && rgb != 0xFFFFFF) p.dither = true, p.rgb = rgb;
    }
    return p;
  }
  if (!b) {
    p.none = true;
    return p;
  }
  // The origin shifts where the tile starts; solid and dithered fills return earlier and do not
  // use it.
  p.ox = origin ? origin->x : 0;
  p.oy = origin ? origin->y : 0;
  if (b->hatch >= 0 && b->hatch < HS_DDI_MAX) {
    ULONG fg = NearestDeviceColor(dev, format, b->rgb), bg = NearestDeviceColor(dev, format, b->backRgb);
    p.w = p.h = 8;
    p.tile.resize(64);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) p.tile[y * 8 + x] = (kHatch[b->hatch][y] & (0x80 >> x)) ? fg : bg;
    return p;
  }
  if (b->pattern) {
    SURFOBJ* ps = &b->pattern->so;
    p.w = ps->sizlBitmap.cx;
    p.h = ps->sizlBitmap.cy;
    // The whole pattern is translated here once, so At later does a plain array lookup and does
    // not go back to the pattern surface.
    p.tile.resize(static_cast<size_t>(p.w) * static_cast<size_t>(p.h));
    Xlate* xl = b->xlate ? Xlates().Find(b->xlate) : nullptr;
    for (LONG y = 0; y < p.h; ++y)
      for (LONG x = 0; x < p.w; ++x) p.tile[y * p.w + x] = SourceColor(ps, x, y, xl, dev, format);
    return p;
  }
  p.none = true;
  return p;
}

// Reads one source pixel as a destination colour. Indexed formats go through the translation
// table, and an index past its end, or one without a table, comes back unchanged. Direct colours
// ignore the table and are matched to the device.
ULONG SourceColor(const SURFOBJ* src, LONG x, LONG y, Xlate* xl, Device* dev, ULONG dstFormat) {
  ULONG v = GetPixel(src, x, y);
  ULONG f = src->iBitmapFormat;
  if (f == BMF_1BPP || f == BMF_4BPP || f == BMF_8BPP) {
    if (xl && v < xl->table.size()) return xl->table[v];
    if (!xl || (xl->xo.flXlate & XO_TRIVIAL)) return v;
    return v;
  }
  // Direct formats: v is 0x00RRGGBB.
  ULONG rgb = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
  // Red and blue have been swapped for the matcher, which takes red in the low byte: a pixel of
  // 0xFF8000 becomes 0x0080FF.
  return NearestDeviceColor(dev, dstFormat, rgb);
}

// Prepares a surface for the engine's own drawing. It fails when the surface is a device's or has
// no bits in memory. Success with an empty clip list is possible and means that there is nothing
// to draw.
bool MakeTarget(SURFOBJ* pso, CLIPOBJ* pco, const RECTL* bound, Target& t) {
  Surface* s = SurfaceOf(pso);
  if (!s || s->device || !pso->pvScan0) return false;
  t.so = pso;
  t.dev = s->dev;
  RECTL all{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  if (bound) all = Intersect(all, *bound);
  t.clip.clear();
  // A CLIPOBJ that is not in the registry has no rectangle list, so unless it is trivial it is
  // reduced to its bounds below.
  Clip* c = pco ? Clips().Find(pco) : nullptr;
  if (!pco || pco->iDComplexity == DC_TRIVIAL) {
    if (!Empty(all)) t.clip.push_back(all);
  } else if (pco->iDComplexity == DC_RECT || !c) {
    RECTL r = Intersect(all, pco->rclBounds);
    if (!Empty(r)) t.clip.push_back(r);
  } else {
    // The bounds are applied on top of the region, so narrowing rclBounds narrows the drawing. The
    // rectangles come from Disjoint, so a pixel lies in at most one of them, which matters for
    // raster operations that would undo themselves when applied twice.
    for (const RECTL& r0 : c->rects) {
      RECTL r = Intersect(Intersect(all, r0), pco->rclBounds);
      if (!Empty(r)) t.clip.push_back(r);
    }
  }
  return true;
}

}  // namespace kelpgdi

using namespace kelpgdi;

// ---- host control

namespace kelp::gdi {

// An empty list means no clipping within bounds, not an empty region. With a list, the bounds
// argument is ignored and the bounds are computed from the rectangles.
CLIPOBJ* CreateClip(const RECTL& bounds, const std::vector<RECTL>& rects) {
  auto c = std::make_unique<Clip>();
  c->co.iUniq = NextClipUniq();
  c->co.iMode = TC_RECTANGLES;
  if (rects.empty()) {
    c->co.rclBounds = bounds;
    c->co.iDComplexity = DC_TRIVIAL;
    c->co.iFComplexity = FC_RECT;
    c->rects.push_back(bounds);
  } else {
    c->rects = Disjoint(rects);
    // These zeros remain when the list held nothing but empty rectangles. The clip is then DC_RECT
    // with empty bounds, and MakeTarget lets nothing through.
    RECTL b{0, 0, 0, 0};
    for (size_t i = 0; i < c->rects.size(); ++i) {
      const RECTL& r = c->rects[i];
      if (i == 0)
        b = r;
      else
        b = RECTL{std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
                  std::max(b.bottom, r.bottom)};
    }
    c->co.rclBounds = b;
    c->co.iDComplexity = c->rects.size() <= 1 ? DC_RECT : DC_COMPLEX;
    c->co.iFComplexity = c->rects.size() <= 1 ? FC_RECT : (c->rects.size() <= 4 ? FC_RECT4 : FC_COMPLEX);
  }
  return &Clips().Add(std::move(c))->co;
}

void DeleteClip(CLIPOBJ* pco) { Clips().Remove(pco); }

// The path stays in the registry until EngDeletePath is called.
PATHOBJ* CreatePath() { return &Paths().Add(std::make_unique<Path>())->po; }

void PathMoveTo(PATHOBJ* ppo, POINTFIX p) {
  Path* path = Paths().Find(ppo);
  if (!path) return;
  // A subpath starts with one point and no segment flags, so points is always one longer than
  // bezier, and bezier[i - 1] tells how point i is reached. PATHOBJ_bEnum depends on this.
  path->subs.push_back(Path::Sub{{p}, {}, false});
}

void PathLineTo(PATHOBJ* ppo, POINTFIX p) {
  Path* path = Paths().Find(ppo);
  // A line without a preceding PathMoveTo has no start point and is dropped.
  if (!path || path->subs.empty()) return;
  path->subs.back().points.push_back(p);
  path->subs.back().bezier.push_back(false);
  path->po.cCurves += 1;
}

void PathBezierTo(PATHOBJ* ppo, POINTFIX c1, POINTFIX c2, POINTFIX p) {
  Path* path = Paths().Find(ppo);
  if (!path || path->subs.empty()) return;
  // The two control points and the end point each get a flag to keep the arrays in step, but
  // together they count as one curve.
  for (POINTFIX q : {c1, c2, p}) {
    path->subs.back().points.push_back(q);
    path->subs.back().bezier.push_back(true);
  }
  path->po.cCurves += 1;
  path->po.fl |= PO_BEZIERS;
}

void PathClose(PATHOBJ* ppo) {
  Path* path = Paths().Find(ppo);
  // Closing sets a flag and does not repeat the start point. A later PathLineTo without a new
  // PathMoveTo would still extend this subpath.
  if (path && !path->subs.empty()) path->subs.back().closed = true;
}

void PathMarkEllipse(PATHOBJ* ppo) {
  if (Path* path = Paths().Find(ppo)) path->po.fl |= PO_ELLIPSE;
}

// The RGB is kept beside the device colour because dithering and BRUSHOBJ_ulGetBrushColor need the
// original. Without a target the colour is matched for 24 bits per pixel.
BRUSHOBJ* CreateSolidBrush(HDEV hdev, SURFOBJ* target, ULONG rgb) {
  auto b = std::make_unique<Brush>();
  b->dev = Devices().Find(hdev);
  b->target = target;
  b->rgb = rgb & 0xFFFFFF;
  ULONG format = target ? target->iBitmapFormat : BMF_24BPP;
  b->bo.iSolidColor = NearestDeviceColor(b->dev, format, b->rgb);
  return &Brushes().Add(std::move(b))->bo;
}

BRUSHOBJ* CreateHatchBrush(HDEV hdev, SURFOBJ* target, ULONG hatch, ULONG foreRgb, ULONG backRgb) {
  auto b = std::make_unique<Brush>();
  b->dev = Devices().Find(hdev);
  b->target = target;
  b->rgb = foreRgb & 0xFFFFFF;
  b->backRgb = backRgb & 0xFFFFFF;
  // The index is stored unchecked. PatternOf and BRUSHOBJ_pvGetRbrush test its range before they
  // index kHatch.
  b->hatch = static_cast<LONG>(hatch);
  b->bo.iSolidColor = 0xFFFFFFFF;
  return &Brushes().Add(std::move(b))->bo;
}

BRUSHOBJ* CreatePatternBrush(HDEV hdev, SURFOBJ* target, HSURF pattern, XLATEOBJ* xlate) {
  auto b = std::make_unique<Brush>();
  b->dev = Devices().Find(hdev);
  b->target = target;
  // The brush keeps pointers to the pattern, target and translation, not copies, so all of them
  // have to outlive its use.
  b->pattern = pattern ? Surfaces().Find(pattern) : nullptr;
  b->xlate = xlate;
  b->bo.iSolidColor = 0xFFFFFFFF;
  return &Brushes().Add(std::move(b))->bo;
}

void DeleteBrush(BRUSHOBJ* pbo) { Brushes().Remove(pbo); }

XLATEOBJ* CreateXlate(HDEV hdev, ULONG sourceFormat, const std::vector<ULONG>& palette) {
  auto x = std::make_unique<Xlate>();
  x->dev = Devices().Find(hdev);
  x->sourceFormat = sourceFormat;
  x->palette = palette;
  // The table holds values in the device's format: an indexed device with at most 2 palette
  // entries counts as one-bit, a larger palette as 8-bit, anything else as 24-bit. XLATEOBJ_iXlate
  // repeats this choice for direct colours, so the two must stay in step.
  ULONG dstFormat = BMF_24BPP;
  if (x->dev && (x->dev->paletteMode & PAL_INDEXED))
    dstFormat = x->dev->palette.size() <= 2 ? BMF_1BPP : BMF_8BPP;
  for (ULONG rgb : palette) x->table.push_back(NearestDeviceColor(x->dev, dstFormat, rgb));
  x->xo.iSrcType = static_cast<USHORT>(palette.empty() ? PAL_RGB : PAL_INDEXED);
  x->xo.iDstType = static_cast<USHORT>(x->dev ? x->dev->paletteMode : PAL_BGR);
  x->xo.cEntries = static_cast<ULONG>(x->table.size());
  // A driver reads the table through this pointer, so the vector must not grow afterwards.
  x->xo.pulXlate = x->table.empty() ? nullptr : x->table.data();
  x->xo.flXlate = x->table.empty() ? 0 : XO_TABLE;
  static ULONG uniq = 1;
  x->xo.iUniq = ++uniq;
  return &Xlates().Add(std::move(x))->xo;
}

void DeleteXlate(XLATEOBJ* pxlo) { Xlates().Remove(pxlo); }

XFORMOBJ* CreateXform(const XFORML& m) {
  auto x = std::make_unique<Xform>();
  x->m = m;
  return &Xforms().Add(std::move(x))->xo;
}

void DeleteXform(XFORMOBJ* pxo) { Xforms().Remove(pxo); }

}  // namespace kelp::gdi

// ---- object services

PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  // Gives the driver a zeroed buffer for its realisation, which the brush owns. A second call
  // reuses or replaces it, so an earlier pointer is no longer valid.
  Brush* b = pbo ? Brushes().Find(pbo) : nullptr;
  if (!b || kelpwin::Injected("BRUSHOBJ_pvAllocRbrush")) return nullptr;
  // An allocation failure becomes a null result here, so no C++ exception passes into the driver.
  try {
    b->rbrush.assign(cj, 0);
  } catch (...) {
    return nullptr;
  }
  return b->rbrush.data();
}

PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  // Returns the driver's realisation of the brush, asking DrvRealizeBrush for it on first use. The
  // driver is expected to call BRUSHOBJ_pvAllocRbrush from there, and the buffer is then cached in
  // pvRbrush for later calls.
  Brush* b = pbo ? Brushes().Find(pbo) : nullptr;
  if (!b) return nullptr;
  if (pbo->pvRbrush) return pbo->pvRbrush;
  // The realising flag stops recursion: a driver that asks for the realisation while it is still
  // making it gets null instead of calling itself again.
  if (b->realising || !b->dev) return nullptr;
  auto realize =
      reinterpret_cast<PFN_DrvRealizeBrush>(reinterpret_cast<void*>(b->dev->hooks[INDEX_DrvRealizeBrush]));
  if (!realize) return nullptr;
  HSURF hatchSurface = nullptr;
  SURFOBJ* pattern = b->pattern ? &b->pattern->so : nullptr;
  // HS_DDI_MAX tells the driver that the brush is not a hatch.
  ULONG iHatch = b->hatch >= 0 ? static_cast<ULONG>(b->hatch) : HS_DDI_MAX;
  XLATEOBJ* xlate = b->xlate;
  XLATEOBJ* hatchXlate = nullptr;
  if (b->hatch >= 0 && b->hatch < HS_DDI_MAX) {
    // A hatch is handed over as its 8 x 8 one-bit pattern (1 a hatch line)
    // with the translation of its two colours: entry 0 the background,
    // entry 1 the hatch colour.
    hatchSurface = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr));
    if (SURFOBJ* hs = EngLockSurface(hatchSurface)) {
      // The bitmap was created with rows of 4 bytes, so row y starts at y * 4 and its 8 pixels
      // fill the first byte.
      for (int y = 0; y < 8; ++y) static_cast<BYTE*>(hs->pvScan0)[y * 4] = kHatch[b->hatch][y];
      EngUnlockSurface(hs);
      pattern = &Surfaces().Find(hatchSurface)->so;
    }
    ULONG format = b->target ? b->target->iBitmapFormat : BMF_24BPP;
    // The two colours are matched to the target's bitmap format, whereas CreateXlate goes by the
    // device's palette.
    auto x = std::make_unique<Xlate>();
    x->dev = b->dev;
    x->sourceFormat = BMF_1BPP;
    x->palette = {b->backRgb, b->rgb};
    x->table = {NearestDeviceColor(b->dev, format, b->backRgb), NearestDeviceColor(b->dev, format, b->rgb)};
    x->xo.iSrcType = PAL_INDEXED;
    x->xo.iDstType = static_cast<USHORT>(b->dev ? b->dev->paletteMode : PAL_BGR);
    x->xo.cEntries = 2;
    x->xo.flXlate = XO_TABLE;
    hatchXlate = &Xlates().Add(std::move(x))->xo;
    hatchXlate->pulXlate = Xlates().Find(hatchXlate)->table.data();
    xlate = hatchXlate;
  }
  b->realising = true;
  BOOL ok = realize(pbo, b->target, pattern, nullptr, xlate, iHatch);
  b->realising = false;
  // The hatch bitmap and its translation exist just for the call, so the driver has to copy what
  // it wants to keep.
  if (hatchXlate) Xlates().Remove(hatchXlate);
  if (hatchSurface) EngDeleteSurface(hatchSurface);
  // Success takes both a TRUE result and an allocated buffer. A failure is not cached, so the next
  // call tries again.
  if (!ok || b->rbrush.empty()) return nullptr;
  pbo->pvRbrush = b->rbrush.data();
  return pbo->pvRbrush;
}

// Returns the RGB the brush was made with, not the matched device value; 0xFFFFFFFF stands for a
// brush that is not solid or not known.
ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) {
  Brush* b = pbo ? Brushes().Find(pbo) : nullptr;
  if (!b || pbo->iSolidColor == 0xFFFFFFFF) return 0xFFFFFFFF;
  return b->rgb;
}

ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit) {
  Clip* c = pco ? Clips().Find(pco) : nullptr;
  if (!c) return 0;
  // The region is copied into order, sorted for the requested direction, and CLIPOBJ_bEnum then
  // walks that copy. With bAll the whole region is listed, otherwise it is cut to the current
  // bounds.
  c->order.clear();
  for (const RECTL& r0 : c->rects) {
    RECTL r = bAll ? r0 : Intersect(r0, pco->rclBounds);
    if (!Empty(r)) c->order.push_back(r);
  }
  bool up = iDirection == CD_RIGHTUP || iDirection == CD_LEFTUP;
  bool left = iDirection == CD_LEFTDOWN || iDirection == CD_LEFTUP;
  std::stable_sort(c->order.begin(), c->order.end(), [&](const RECTL& a, const RECTL& b) {
    // Rows are ordered first and x decides within a row, so CD_LEFTDOWN runs from top to bottom
    // and from right to left in each row.
    if (a.top != b.top) return up ? a.top > b.top : a.top < b.top;
    return left ? a.left > b.left : a.left < b.left;
  });
  c->enumPos = 0;
  // The limit affects the returned count alone: 5 rectangles with a limit of 4 return 0xFFFFFFFF,
  // yet the enumeration still delivers all 5. A limit of 0 means no limit.
  return cLimit && c->order.size() > cLimit ? 0xFFFFFFFF : static_cast<ULONG>(c->order.size());
}

BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  Clip* c = pco ? Clips().Find(pco) : nullptr;
  // The buffer must hold the count and at least one rectangle. A smaller one would make no
  // progress, and a loop waiting for FALSE would not end.
  if (!c || !pul || cj < sizeof(ULONG) + sizeof(RECTL)) return FALSE;
  auto* e = reinterpret_cast<ENUMRECTS*>(pul);
  // With cj = 100 this is (100 - 4) / 16 = 6 rectangles per call.
  size_t room = (cj - sizeof(ULONG)) / sizeof(RECTL);
  ULONG n = 0;
  while (n < room && c->enumPos < c->order.size()) e->arcl[n++] = c->order[c->enumPos++];
  e->c = n;
  // The last batch arrives together with FALSE, so the caller has to handle the buffer before it
  // tests the result.
  return c->enumPos < c->order.size() ? TRUE : FALSE;
}

PATHOBJ* APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
  Clip* c = pco ? Clips().Find(pco) : nullptr;
  if (!c || kelpwin::Injected("CLIPOBJ_ppoGetPath")) return nullptr;
  // Each call builds a new path with one closed figure per rectangle, and the caller frees it with
  // EngDeletePath. Coordinates become sixteenths of a pixel, so x = 3 is stored as 48.
  PATHOBJ* ppo = kelp::gdi::CreatePath();
  for (const RECTL& r : c->rects) {
    kelp::gdi::PathMoveTo(ppo, POINTFIX{r.left * 16, r.top * 16});
    kelp::gdi::PathLineTo(ppo, POINTFIX{r.right * 16, r.top * 16});
    kelp::gdi::PathLineTo(ppo, POINTFIX{r.right * 16, r.bottom * 16});
    kelp::gdi::PathLineTo(ppo, POINTFIX{r.left * 16, r.bottom * 16});
    kelp::gdi::PathClose(ppo);
  }
  return ppo;
}

VOID APIENTRY EngDeletePath(PATHOBJ* ppo) { Paths().Remove(ppo); }

VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  if (Path* p = Paths().Find(ppo)) p->enumSub = 0, p->enumPoint = 0;
}

BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  // Delivers the path in records of one segment kind. A move, two lines and a curve give two
  // records: 3 points with PD_BEGINSUBPATH, then 3 points with PD_BEZIERS and PD_ENDSUBPATH.
  Path* p = ppo ? Paths().Find(ppo) : nullptr;
  if (!p || !ppd) return FALSE;
  while (p->enumSub < p->subs.size() && p->subs[p->enumSub].points.empty()) ++p->enumSub;
  if (p->enumSub >= p->subs.size()) {
    ppd->flags = 0;
    ppd->count = 0;
    ppd->pptfx = nullptr;
    return FALSE;
  }
  const Path::Sub& s = p->subs[p->enumSub];
  // The record buffer is reused, so the points behind pptfx last until the next call on this path.
  p->record.clear();
  FLONG flags = 0;
  size_t i = p->enumPoint;
  // The start point is sent with the first record of a subpath. Later records continue from the
  // last point already delivered and do not repeat it.
  if (i == 0) {
    flags |= PD_BEGINSUBPATH | PD_RESETSTYLE;
    p->record.push_back(s.points[0]);
    i = 1;
  }
  // A run of segments of one kind.
  if (i < s.points.size()) {
    bool bez = s.bezier[i - 1];
    if (bez) flags |= PD_BEZIERS;
    while (i < s.points.size() && s.bezier[i - 1] == bez) p->record.push_back(s.points[i++]);
  }
  p->enumPoint = i;
  if (i >= s.points.size()) {
    flags |= PD_ENDSUBPATH;
    if (s.closed) flags |= PD_CLOSEFIGURE;
    ++p->enumSub;
    p->enumPoint = 0;
  }
  ppd->flags = flags;
  ppd->count = static_cast<ULONG>(p->record.size());
  ppd->pptfx = p->record.data();
  // Looking ahead past empty subpaths lets FALSE come with the last record itself. In the middle
  // of a subpath, next is the current one and the result is TRUE.
  size_t next = p->enumSub;
  while (next < p->subs.size() && p->subs[next].points.empty()) ++next;
  return next < p->subs.size() ? TRUE : FALSE;
}

VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx) {
  Path* p = ppo ? Paths().Find(ppo) : nullptr;
  if (!prectfx) return;
  *prectfx = RECTFX{0, 0, 0, 0};
  if (!p) return;
  bool first = true;
  for (const auto& s : p->subs)
    for (const POINTFIX& q : s.points) {
      if (first) {
        *prectfx = RECTFX{q.x, q.y, q.x, q.y};
        first = false;
      } else {
        prectfx->xLeft = std::min(prectfx->xLeft, q.x);
        prectfx->yTop = std::min(prectfx->yTop, q.y);
        prectfx->xRight = std::max(prectfx->xRight, q.x);
        prectfx->yBottom = std::max(prectfx->yBottom, q.y);
      }
    }
}

ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  Xform* x = pxo ? Xforms().Find(pxo) : nullptr;
  if (!x) return DDI_ERROR;
  if (pxform) *pxform = x->m;
  const XFORML& m = x->m;
  // The comparisons are exact, so a rotation whose cosine or sine is off by rounding is reported
  // as GX_GENERAL. A scale combined with an offset is still GX_SCALE.
  if (m.eM12 == 0 && m.eM21 == 0) {
    if (m.eM11 == 1 && m.eM22 == 1) return (m.eDx == 0 && m.eDy == 0) ? GX_IDENTITY : GX_OFFSET;
    return GX_SCALE;
  }
  return GX_GENERAL;
}

BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut) {
  Xform* x = pxo ? Xforms().Find(pxo) : nullptr;
  if (!x || !pvIn || !pvOut) return FALSE;
  const XFORML& m = x->m;
  // Computed in double to limit rounding, since the inverse modes divide by it.
  double det = static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21;
  for (ULONG i = 0; i < cPoints; ++i) {
    double px, py;
    if (iMode == XF_INV_FXTOL) {
      const POINTFIX& in = static_cast<const POINTFIX*>(pvIn)[i];
      px = in.x / 16.0;
      py = in.y / 16.0;
    } else {
      // Both coordinates are copied before the output is written, and the two point types have the
      // same size, so pvIn and pvOut may be the same array.
      const POINTL& in = static_cast<const POINTL*>(pvIn)[i];
      px = in.x;
      py = in.y;
    }
    double ox, oy;
    if (iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL) {
      // A matrix that flattens the plane has no inverse. The test fails on the first point, before
      // anything is written.
      if (det == 0) return FALSE;
      // The inverse takes off the offset first and then undoes the matrix: with eM11 = eM22 = 2
      // and no offset, 10 becomes 10 * 2 / 4 = 5.
      double dx = px - m.eDx, dy = py - m.eDy;
      ox = (dx * m.eM22 - dy * m.eM21) / det;
      oy = (dy * m.eM11 - dx * m.eM12) / det;
    } else {
      ox = px * m.eM11 + py * m.eM21 + m.eDx;
      oy = px * m.eM12 + py * m.eM22 + m.eDy;
    }
    if (iMode == XF_LTOFX) {
      static_cast<POINTFIX*>(pvOut)[i] =
          POINTFIX{static_cast<FIX>(std::lround(ox * 16)), static_cast<FIX>(std::lround(oy * 16))};
    } else {
      static_cast<POINTL*>(pvOut)[i] =
          POINTL{static_cast<LONG>(std::lround(ox)), static_cast<LONG>(std::lround(oy))};
    }
  }
  return TRUE;
}

ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  Xlate* x = pxlo ? Xlates().Find(pxlo) : nullptr;
  if (!x) return iColor;
  // With a table, an index past its end gives 0, unlike SourceColor, which passes it through.
  // Without one, the input is taken as a direct colour and matched below.
  if (!x->table.empty()) return iColor < x->table.size() ? x->table[iColor] : 0;
  ULONG dstFormat = BMF_24BPP;
  if (x->dev && (x->dev->paletteMode & PAL_INDEXED))
    dstFormat = x->dev->palette.size() <= 2 ? BMF_1BPP : BMF_8BPP;
  // A direct source colour (0x00RRGGBB) to the device.
  ULONG rgb = ((iColor & 0xFF) << 16) | (iColor & 0xFF00) | ((iColor >> 16) & 0xFF);
  return NearestDeviceColor(x->dev, dstFormat, rgb);
}

ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
  Xlate* x = pxlo ? Xlates().Find(pxlo) : nullptr;
  if (!x) return 0;
  std::vector<ULONG> src;
  if (iPal == XO_SRCPALETTE) {
    // Source entries are stored with red in the low byte and handed out with it in the high one,
    // so 0x0000FF becomes 0xFF0000. The device palette is passed on as stored.
    for (ULONG rgb : x->palette) src.push_back(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
  } else if (iPal == XO_DESTPALETTE && x->dev) {
    src = x->dev->palette;
  }
  // A null buffer asks for the number of entries, so a caller can size its array first; otherwise
  // at most cPal entries are copied.
  if (!pPal) return static_cast<ULONG>(src.size());
  ULONG n = std::min<ULONG>(cPal, static_cast<ULONG>(src.size()));
  std::copy(src.begin(), src.begin() + n, pPal);
  return n;
}
