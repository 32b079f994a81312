// Inside the layer's graphics engine: the records behind the engine objects a
// driver sees (each starts with the public object, so the driver's pointer is
// the record's address), the object registry, and the software rasteriser.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi_engine.h"
#include "platform/win32.h"

namespace kelpgdi {

struct Device {
  std::array<PFN, INDEX_LAST + 1> hooks{};
  DHPDEV dhpdev = nullptr;
  GDIINFO gdi{};
  DEVINFO dev{};
  ULONG paletteMode = PAL_BGR;
  std::vector<ULONG> palette;  // PAL_INDEXED entries (0x00RRGGBB)
};

struct Palette {
  ULONG mode = 0;
  std::vector<ULONG> colors;
  FLONG red = 0, green = 0, blue = 0;
};

struct Surface {
  SURFOBJ so{};  // first: a SURFOBJ* is the record's address
  bool device = false;
  bool banding = false;
  FLONG hooks = 0;
  Device* dev = nullptr;
  std::vector<uint8_t> own;  // bits the engine allocated
  int locks = 0;
};

struct Path {
  PATHOBJ po{};  // first
  struct Sub {
    std::vector<POINTFIX> points;  // the start point, then one per segment end or control point
    std::vector<bool> bezier;      // per point after the start: part of a Bezier triple
    bool closed = false;
  };
  std::vector<Sub> subs;
  // Enumeration: subpath, and the point where the next record starts.
  size_t enumSub = 0;
  size_t enumPoint = 0;
  std::vector<POINTFIX> record;
};

struct Clip {
  CLIPOBJ co{};              // first
  std::vector<RECTL> rects;  // disjoint, in bands from the top, left to right within a band
  std::vector<RECTL> order;  // the enumeration's order
  size_t enumPos = 0;
};

struct Xlate {
  XLATEOBJ xo{};  // first
  Device* dev = nullptr;
  ULONG sourceFormat = 0;
  std::vector<ULONG> palette;  // source RGB entries (0x00BBGGRR)
  std::vector<ULONG> table;    // device colour per source index
};

struct Xform {
  XFORMOBJ xo{};  // first
  XFORML m{};
};

struct Brush {
  BRUSHOBJ bo{};  // first
  Device* dev = nullptr;
  SURFOBJ* target = nullptr;
  ULONG rgb = 0;  // 0x00BBGGRR of a solid or hatch foreground
  ULONG backRgb = 0xFFFFFF;
  LONG hatch = -1;
  Surface* pattern = nullptr;
  XLATEOBJ* xlate = nullptr;
  std::vector<uint8_t> rbrush;  // the driver's realisation
  bool realising = false;
};

struct Font {
  FONTOBJ fo{};  // first
  kelp::gdi::FontSpec spec;
  std::vector<uint8_t> ifi;  // IFIMETRICS and its names
  Xform* xform = nullptr;    // registered, deleted with the font
  double scale = 1;          // device pixels per font unit
  double cosA = 1, sinA = 0;
  std::map<HGLYPH, std::vector<uint8_t>> bits;  // GLYPHBITS blocks
  std::map<HGLYPH, PATHOBJ*> paths;             // registered paths, deleted with the font
  GLYPHDATA data{};
};

struct Str {
  STROBJ so{};  // first
  Font* font = nullptr;
  std::u16string text;
  std::vector<GLYPHPOS> glyphs;
  std::vector<GLYPHDEF> defs;
  bool enumerated = false;
};

// The registry of live objects: a driver's pointer is accepted only when the
// engine made it.
template <class T>
class Registry {
 public:
  T* Add(std::unique_ptr<T> p) {
    std::lock_guard<std::mutex> g(m_);
    T* raw = p.get();
    live_[raw] = std::move(p);
    return raw;
  }
  T* Find(const void* p) {
    std::lock_guard<std::mutex> g(m_);
    auto it = live_.find(static_cast<const T*>(p));
    return it == live_.end() ? nullptr : it->second.get();
  }
  bool Remove(const void* p) {
    std::unique_ptr<T> keep;
    std::lock_guard<std::mutex> g(m_);
    auto it = live_.find(static_cast<const T*>(p));
    if (it == live_.end()) return false;
    keep = std::move(it->second);
    live_.erase(it);
    return true;
  }
  size_t Size() {
    std::lock_guard<std::mutex> g(m_);
    return live_.size();
  }

 private:
  std::mutex m_;
  std::map<const T*, std::unique_ptr<T>> live_;
};

Registry<Device>& Devices();
Registry<Surface>& Surfaces();
Registry<Palette>& Palettes();
Registry<Path>& Paths();
Registry<Clip>& Clips();
Registry<Xlate>& Xlates();
Registry<Xform>& Xforms();
Registry<Brush>& Brushes();
Registry<Font>& Fonts();
Registry<Str>& Strs();

// The record behind a SURFOBJ the engine made, or null.
Surface* SurfaceOf(SURFOBJ* pso);
ULONG BitsPerPixel(ULONG format);
ULONG Stride(ULONG format, LONG width);

// ---- the software rasteriser

// Where a drawing call may write: the surface, its clip and the band it is in.
struct Target {
  SURFOBJ* so = nullptr;
  Device* dev = nullptr;
  std::vector<RECTL> clip;  // the rectangles that may be written (already bounded by the surface)
};
bool MakeTarget(SURFOBJ* pso, CLIPOBJ* pco, const RECTL* bound, Target& t);

// Pixels in the surface's own format: a palette index or a 0x00RRGGBB word.
ULONG GetPixel(const SURFOBJ* so, LONG x, LONG y);
void PutPixel(SURFOBJ* so, LONG x, LONG y, ULONG value);
// The device colour nearest an RGB colour (0x00BBGGRR) on a device or surface.
ULONG NearestDeviceColor(const Device* dev, ULONG format, ULONG rgb);
// RGB (0x00BBGGRR) of a device colour.
ULONG RgbOfDeviceColor(const Device* dev, ULONG format, ULONG value);
// The ternary raster operation on three pixel words.
inline ULONG Rop3(BYTE rop, ULONG p, ULONG s, ULONG d) {
  ULONG r = 0;
  for (int k = 0; k < 8; ++k)
    if (rop & (1u << k)) r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
  return r;
}

// The pattern a fill paints with: its device colour at a pixel.
struct PatternSource {
  bool none = true;
  ULONG solid = 0;
  bool dither = false;  // an RGB grey dithered on a one-bit device
  ULONG rgb = 0;
  // A tiled pattern: device colours, size and origin.
  std::vector<ULONG> tile;
  LONG w = 0, h = 0;
  LONG ox = 0, oy = 0;
  ULONG At(LONG x, LONG y) const;
};
PatternSource PatternOf(BRUSHOBJ* pbo, SURFOBJ* target, POINTL* origin);
// A mix's foreground ROP2 as a ROP3 (pattern in the place of the pen).
BYTE Rop3OfMix(MIX mix);

// Fills the pixels whose centres lie inside the polygons (device pixels).
struct Contour {
  std::vector<std::pair<double, double>> pts;
};
void FillPolygons(Target& t, const std::vector<Contour>& polys, bool winding, const PatternSource& pat,
                  BYTE rop3);
void FillArea(Target& t, const RECTL& r, const PatternSource& pat, BYTE rop3);
// Fills a glyph's outline at its position (the glyph origin in device
// pixels); false when the font or the glyph is not the engine's.
bool FillGlyphOutline(Target& t, FONTOBJ* pfo, HGLYPH hg, const POINTL& at, const PatternSource& pat,
                      BYTE rop3);
// Flattened subpaths of a path in device pixels.
struct LineRun {
  std::vector<std::pair<double, double>> pts;
  bool closed = false;
};
std::vector<LineRun> Flatten(Path* path);
// The outline polygons of a stroke with the given width (device pixels).
struct StrokeStyle {
  double width = 1;
  ULONG join = JOIN_ROUND;
  ULONG cap = ENDCAP_ROUND;
  double miterLimit = 10;
  std::vector<double> dashes;  // alternating on/off lengths in device pixels; empty: solid
  bool startGap = false;
};
std::vector<Contour> StrokePolygons(const std::vector<LineRun>& lines, const StrokeStyle& style);

// Copies source pixels through a translation (source formats 1 to 32 bits).
ULONG SourceColor(const SURFOBJ* src, LONG x, LONG y, Xlate* xl, Device* dev, ULONG dstFormat);

}  // namespace kelpgdi
