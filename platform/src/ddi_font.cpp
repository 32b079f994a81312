// Realised fonts and strings of the graphics engine: the metrics a driver
// reads, glyph bitmaps and outlines drawn from the built-in stroke font, and
// the string enumeration.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/src/ddi_objects.h"
#include "platform/src/internal.h"

namespace kelpgdi {

// A function-local static is built on first use, so the registry is ready even when another file's
// static initialiser asks for it. It owns the fonts handed to it; the functions below turn a
// FONTOBJ pointer back into its Font with Find and treat null as an unknown font.
Registry<Font>& Fonts() {
  static Registry<Font> r;
  return r;
}
Registry<Str>& Strs() {
  static Registry<Str> r;
  return r;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
// Notional units of the realised fonts' metrics: a stroke-font unit is 128 of them.
constexpr int kUnitsPerEm = 2048;
constexpr double kNotionalPerUnit = kUnitsPerEm / kelp::gdi::kStrokeFontEm;
// Rightward shift for each unit of height above the baseline: a point 10 units up moves 2 units
// right, while points on the baseline stay put.
constexpr double kItalicSlant = 0.2;
// The largest glyph bitmap the engine makes (a glyph of 8,192 x 8,192
// pixels, taller than a page at 600 dpi). A larger glyph has no bitmap:
// the engine draws it from its outline, and a driver that asks for its
// bitmap gets none, as for a glyph without one.
constexpr size_t kMaxGlyphBitmapBytes = size_t{8} << 20;

// Guards g_font_uniq, so that two fonts made at once cannot share an iUniq.
std::mutex g_font_mutex;
ULONG g_font_uniq = 0;

// A glyph's stroke polylines in device pixels relative to its origin.
std::vector<LineRun> GlyphLines(const Font& f, char16_t c) {
  const kelp::gdi::StrokeGlyph& g = kelp::gdi::StrokeFontGlyph(c);
  std::vector<LineRun> out;
  for (const auto& stroke : g.strokes) {
    LineRun pl;
    for (auto [x, y] : stroke) {
      // The slant comes before scaling and rotation, so an italic glyph leans relative to its own
      // baseline whatever the escapement. Here x is a copy, so the shared glyph table stays
      // unchanged.
      if (f.spec.italic) x += y * kItalicSlant;
      // The stroke font's y grows upwards and the device's grows downwards, hence the minus. With
      // an escapement of 90 degrees (cosA 0, sinA 1), a point one pixel along the baseline lands
      // at (0, -1), which is straight up on the page.
      double dx = x * f.scale, dy = -y * f.scale;
      pl.pts.push_back({dx * f.cosA + dy * f.sinA, -dx * f.sinA + dy * f.cosA});
    }
    out.push_back(std::move(pl));
  }
  return out;
}

double StrokeWidth(const Font& f) {
  // The pen is held to at least one pixel, so small sizes do not thin out to strokes that the fill
  // could miss.
  return std::max(1.0, kelp::gdi::StrokeFontWeight(f.spec.weight) * f.scale);
}

// The filled shape of a glyph, relative to its origin. The bitmap, the path given to a driver and
// the directly drawn outline all start here, so a change to the pen changes the three alike.
std::vector<Contour> GlyphPolygons(const Font& f, char16_t c) {
  kelpgdi::StrokeStyle st;
  st.width = StrokeWidth(f);
  st.join = JOIN_ROUND;
  st.cap = ENDCAP_ROUND;
  return StrokePolygons(GlyphLines(f, c), st);
}

// Builds the GLYPHBITS of a character: the inked box of its strokes; empty
// when that box is larger than the engine makes glyph bitmaps.
std::vector<uint8_t> RenderBits(const Font& f, char16_t c) {
  std::vector<Contour> polys = GlyphPolygons(f, c);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The first point seeds the box. Without this flag the initial zeros would count as a point and
  // stretch the box of a glyph that does not touch its origin.
  bool any = false;
  for (const Contour& p : polys)
    for (auto [x, y] : p.pts) {
      if (!any) x0 = x1 = x, y0 = y1 = y, any = true;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  LONG left = any ? static_cast<LONG>(std::floor(x0)) : 0, top = any ? static_cast<LONG>(std::floor(y0)) : 0;
  // The box is rounded outwards and given one spare column and row: ink from 0.3 to 4.2 gives left
  // 0 and width 5 - 0 + 1 = 6. A character without ink, such as a space, still gets a 1 x 1 box,
  // whose bit stays 0.
  LONG w = any ? std::max<LONG>(1, static_cast<LONG>(std::ceil(x1)) - left + 1) : 1;
  LONG h = any ? std::max<LONG>(1, static_cast<LONG>(std::ceil(y1)) - top + 1) : 1;
  ULONG rowBytes = static_cast<ULONG>((w + 7) / 8);
  // The product is taken in double so that it cannot wrap in 32 bits. A box of 8,192 x 8,192 needs
  // 1,024 x 8,192 bytes, exactly the limit, and still passes.
  if (static_cast<double>(rowBytes) * h > static_cast<double>(kMaxGlyphBitmapBytes)) return {};
  std::vector<uint8_t> block(
      offsetof(GLYPHBITS, aj) + static_cast<size_t>(rowBytes) * static_cast<size_t>(h) + 4, 0);
  auto* gb = reinterpret_cast<GLYPHBITS*>(block.data());
  gb->ptlOrigin = POINTL{left, top};
  gb->sizlBitmap = SIZEL{w, h};
  if (any) {
    HBITMAP hb = EngCreateBitmap(SIZEL{w, h}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
    // If the surface cannot be locked, the block keeps its header and zeroed rows, so the glyph
    // has its proper size but no ink.
    SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(hb));
    if (so) {
      Target t;
      t.so = so;
      t.clip.push_back(RECTL{0, 0, w, h});
      // The polygons move from glyph space to bitmap space, where the box's top left corner is (0,
      // 0). The box must be final by now, since these points no longer describe the glyph relative
      // to its origin.
      for (Contour& p : polys)
        for (auto& pt : p.pts) pt.first -= left, pt.second -= top;
      PatternSource ink;
      ink.none = false;
      ink.solid = 1;
      FillPolygons(t, polys, true, ink, 0xF0);
      // Rows are copied one at a time because GLYPHBITS packs them to whole bytes, while the
      // surface steps by its own lDelta. A glyph 9 pixels wide takes 2 bytes a row in the block.
      for (LONG y = 0; y < h; ++y)
        std::memcpy(gb->aj + static_cast<size_t>(y) * rowBytes,
                    static_cast<BYTE*>(so->pvScan0) + y * so->lDelta, rowBytes);
      EngUnlockSurface(so);
    }
    EngDeleteSurface(reinterpret_cast<HSURF>(hb));
  }
  return block;
}

// Appends a name with its terminating zero and stores its byte offset from the start of the block.
// The resize can move the block, so field must not refer to memory inside it; CreateFont passes
// fields of a local IFIMETRICS for that reason. "Bold" takes (4 + 1) * 2 = 10 bytes.
void PutName(std::vector<uint8_t>& ifi, PTRDIFF& field, const std::u16string& name) {
  size_t at = ifi.size();
  field = static_cast<PTRDIFF>(at);
  ifi.resize(at + (name.size() + 1) * sizeof(WCHAR), 0);
  std::memcpy(ifi.data() + at, name.data(), name.size() * sizeof(WCHAR));
}

}  // namespace

// Fills a glyph straight from its outline with its origin at the given point, which works at sizes
// where RenderBits returns nothing. The glyph handle is the character code itself. False means
// that the font is unknown, not that the glyph is blank.
bool FillGlyphOutline(Target& t, FONTOBJ* pfo, HGLYPH hg, const POINTL& at, const PatternSource& pat,
                      BYTE rop3) {
  Font* f = pfo ? Fonts().Find(pfo) : nullptr;
  if (!f) return false;
  std::vector<Contour> polys = GlyphPolygons(*f, static_cast<char16_t>(hg));
  for (Contour& p : polys)
    for (auto& pt : p.pts) pt.first += at.x, pt.second += at.y;
  FillPolygons(t, polys, true, pat, rop3);
  return true;
}

}  // namespace kelpgdi

using namespace kelpgdi;

namespace kelp::gdi {

FONTOBJ* CreateFont(const FontSpec& spec) {
  auto f = std::make_unique<Font>();
  f->spec = spec;
  // A height of zero or less becomes 1, so the scale and the transform never collapse to zero.
  LONG height = spec.height > 0 ? spec.height : 1;
  f->scale = height / kStrokeFontEm;
  // Escapement is in tenths of a degree: 900 becomes 90 degrees, or pi / 2.
  double a = spec.escapement / 10.0 * kPi / 180;
  f->cosA = std::cos(a);
  f->sinA = std::sin(a);
  // The same rotation as in GlyphLines, but from notional units to pixels. At a height of 32 the
  // factor is 32 / 2048 = 0.015625, so a full em of 2048 units comes out as 32 pixels.
  XFORML m{};
  double s = static_cast<double>(height) / kUnitsPerEm;
  m.eM11 = static_cast<FLOATL>(s * f->cosA);
  m.eM12 = static_cast<FLOATL>(-s * f->sinA);
  m.eM21 = static_cast<FLOATL>(s * f->sinA);
  m.eM22 = static_cast<FLOATL>(s * f->cosA);
  // The transform belongs to the Xforms registry and the font merely points at it, so DeleteFont
  // has to remove it separately.
  f->xform = Xforms().Find(CreateXform(m));
  {
    std::lock_guard<std::mutex> g(g_font_mutex);
    f->fo.iUniq = ++g_font_uniq;
  }
  f->fo.iFace = 1;
  f->fo.cxMax = static_cast<ULONG>(std::ceil(10 * f->scale));
  // The stroke face has no italic of its own: its slant is a simulation.
  f->fo.flFontType = FO_TYPE_TRUETYPE | (spec.italic ? FO_SIM_ITALIC : 0);
  f->fo.iTTUniq = f->fo.iUniq;
  f->fo.sizLogResPpi = SIZE{static_cast<LONG>(spec.dpi), static_cast<LONG>(spec.dpi)};

  // Space for the header is reserved first so that the names land behind it. The header is filled
  // in a local copy because each PutName may reallocate the block.
  f->ifi.resize(sizeof(IFIMETRICS), 0);
  IFIMETRICS ifi{};
  std::vector<uint8_t>& block = f->ifi;
  PutName(block, ifi.dpwszFamilyName, spec.face);
  PutName(
      block, ifi.dpwszStyleName,
      spec.weight >= 600 ? (spec.italic ? u"Bold Italic" : u"Bold") : (spec.italic ? u"Italic" : u"Regular"));
  PutName(block, ifi.dpwszFaceName, spec.face);
  PutName(block, ifi.dpwszUniqueName, spec.face);
  // Taken after the last name, so the size covers the header and the strings. A further name has
  // to be added above this line.
  ifi.cjThis = static_cast<ULONG>(block.size());
  ifi.jWinCharSet = spec.charset;
  ifi.jWinPitchAndFamily = spec.pitchAndFamily;
  ifi.usWinWeight = static_cast<USHORT>(spec.weight);
  ifi.flInfo = FM_INFO_TECH_STROKE | FM_INFO_ARB_XFORMS | FM_INFO_RETURNS_BITMAPS | FM_INFO_RETURNS_OUTLINES;
  // The weight threshold of 600 is the one used for the style name, so the bold flag and the name
  // agree.
  ifi.fsSelection = static_cast<USHORT>((spec.italic ? 1 : 0) | (spec.weight >= 600 ? 0x20 : 0));
  ifi.fwdUnitsPerEm = kUnitsPerEm;
  ifi.fwdWinAscender = static_cast<FWORD>(kStrokeFontAscent * kNotionalPerUnit);
  ifi.fwdWinDescender = static_cast<FWORD>(kStrokeFontDescent * kNotionalPerUnit);
  ifi.fwdMacAscender = ifi.fwdWinAscender;
  // The Win descender is a positive distance below the baseline, while the Mac and typographic
  // ones are signed and so go negative.
  ifi.fwdMacDescender = static_cast<FWORD>(-ifi.fwdWinDescender);
  ifi.fwdTypoAscender = ifi.fwdWinAscender;
  ifi.fwdTypoDescender = ifi.fwdMacDescender;
  ifi.fwdAveCharWidth = static_cast<FWORD>(8 * kNotionalPerUnit);
  ifi.fwdMaxCharInc = static_cast<FWORD>(11 * kNotionalPerUnit);
  ifi.fwdCapHeight = static_cast<FWORD>(10 * kNotionalPerUnit);
  ifi.fwdXHeight = static_cast<FWORD>(7 * kNotionalPerUnit);
  ifi.fwdUnderscoreSize = static_cast<FWORD>(kNotionalPerUnit);
  ifi.fwdUnderscorePosition = static_cast<FWORD>(-2 * kNotionalPerUnit);
  ifi.fwdStrikeoutSize = static_cast<FWORD>(kNotionalPerUnit);
  ifi.fwdStrikeoutPosition = static_cast<FWORD>(5 * kNotionalPerUnit);
  ifi.chFirstChar = 0x20;
  ifi.chLastChar = 0x7E;
  ifi.chDefaultChar = '?';
  ifi.chBreakChar = ' ';
  ifi.wcFirstChar = 0x20;
  ifi.wcLastChar = 0xFFFF;
  ifi.wcDefaultChar = '?';
  ifi.wcBreakChar = ' ';
  ifi.ptlBaseline = POINTL{1, 0};
  ifi.ptlAspect = POINTL{1, 1};
  ifi.ptlCaret = POINTL{0, 1};
  ifi.rclFontBox = RECTL{0, static_cast<LONG>(kStrokeFontAscent * kNotionalPerUnit),
                         static_cast<LONG>(11 * kNotionalPerUnit),
                         -static_cast<LONG>(kStrokeFontDescent * kNotionalPerUnit)};
  // The finished header goes in last, once the offsets and the size are known and the block has
  // stopped growing.
  std::memcpy(block.data(), &ifi, sizeof(ifi));
  return &Fonts().Add(std::move(f))->fo;
}

void DeleteFont(FONTOBJ* pfo) {
  Font* f = pfo ? Fonts().Find(pfo) : nullptr;
  if (!f) return;
  // Cached glyph paths and the transform live in other registries and must go while f still
  // exists, since removing the font destroys the list that names them. Strings keep a pointer to
  // their font as well, so they must not be enumerated after this.
  for (auto& p : f->paths) Paths().Remove(p.second);
  Xforms().Remove(f->xform);
  Fonts().Remove(pfo);
}

// The advance in pixels along the baseline, before any rotation; 0 for an unknown font.
double FontAdvance(FONTOBJ* pfo, char16_t c) {
  Font* f = pfo ? Fonts().Find(pfo) : nullptr;
  return f ? StrokeFontGlyph(c).advance * f->scale : 0;
}

// Makes one glyph per UTF-16 unit, so a surrogate pair counts as two. Glyphs beyond the end of
// positions are placed at (0, 0).
STROBJ* CreateString(FONTOBJ* pfo, const std::u16string& text, const std::vector<POINTL>& positions,
                     const RECTL& background, FLONG accel) {
  auto s = std::make_unique<Str>();
  s->font = pfo ? Fonts().Find(pfo) : nullptr;
  s->text = text;
  s->glyphs.resize(text.size());
  // Both vectors get their full size before addresses are taken. The glyphs point into defs, and
  // the STROBJ points into glyphs and text, so none of the three may be resized later.
  s->defs.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    s->glyphs[i].hg = text[i];
    s->glyphs[i].ptl = i < positions.size() ? positions[i] : POINTL{0, 0};
    s->glyphs[i].pgdf = &s->defs[i];
  }
  s->so.cGlyphs = static_cast<ULONG>(text.size());
  s->so.flAccel = accel;
  s->so.rclBkGround = background;
  s->so.pgp = s->glyphs.empty() ? nullptr : s->glyphs.data();
  s->so.pwszOrg = s->text.empty() ? nullptr : s->text.data();
  return &Strs().Add(std::move(s))->so;
}

void DeleteString(STROBJ* pstro) { Strs().Remove(pstro); }

}  // namespace kelp::gdi

// The result points into the font's own block and dies with the font. The name fields in it are
// offsets from that pointer, not addresses.
IFIMETRICS* APIENTRY FONTOBJ_pifi(FONTOBJ* pfo) {
  Font* f = pfo ? Fonts().Find(pfo) : nullptr;
  return f ? reinterpret_cast<IFIMETRICS*>(f->ifi.data()) : nullptr;
}

XFORMOBJ* APIENTRY FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
  Font* f = pfo ? Fonts().Find(pfo) : nullptr;
  return f && f->xform ? &f->xform->xo : nullptr;
}

// Serves one glyph per call: phg[0] is used whatever cGlyph says, and the result is 1 or 0. The
// GLYPHDATA is a single slot in the font that the next call overwrites, so a caller keeps what it
// needs from it. The bitmap or path it points to is cached in the font and lasts longer.
ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  Font* f = pfo ? Fonts().Find(pfo) : nullptr;
  if (!f || !phg || !ppvGlyph || cGlyph == 0) return 0;
  if (kelpwin::Injected("FONTOBJ_cGetGlyphs")) return 0;
  HGLYPH hg = phg[0];
  char16_t c = static_cast<char16_t>(hg);
  GLYPHDATA& gd = f->data;
  // Clearing the slot keeps a bitmap pointer from an earlier call out of a path answer, and the
  // reverse.
  gd = GLYPHDATA{};
  gd.hg = hg;
  double adv = kelp::gdi::StrokeFontGlyph(c).advance * f->scale;
  // FIX values count sixteenths of a pixel: an advance of 7.5 pixels is stored as 120.
  gd.fxD = static_cast<FIX>(std::lround(adv * 16));
  gd.fxA = 0;
  gd.fxAB = gd.fxD;
  gd.fxInkTop = static_cast<FIX>(std::lround(kelp::gdi::kStrokeFontAscent * f->scale * 16));
  gd.fxInkBottom = static_cast<FIX>(std::lround(kelp::gdi::kStrokeFontDescent * f->scale * 16));
  // The rotated advance in 32.32 fixed point, hence the factor 2^32. At 90 degrees an advance of
  // 10 pixels gives y = -10 * 2^32, upwards on the device.
  gd.ptqD.x.QuadPart = static_cast<LONGLONG>(adv * f->cosA * 4294967296.0);
  gd.ptqD.y.QuadPart = static_cast<LONGLONG>(-adv * f->sinA * 4294967296.0);
  if (iMode == FO_GLYPHBITS) {
    auto it = f->bits.find(hg);
    // An empty result is cached too, so an oversized glyph is not outlined again on each request;
    // the next line turns it into a return of 0.
    if (it == f->bits.end()) it = f->bits.emplace(hg, RenderBits(*f, c)).first;
    if (it->second.empty()) return 0;
    auto* gb = reinterpret_cast<GLYPHBITS*>(it->second.data());
    gd.gdf.pgb = gb;
    gd.rclInk = RECTL{gb->ptlOrigin.x, gb->ptlOrigin.y, gb->ptlOrigin.x + gb->sizlBitmap.cx,
                      gb->ptlOrigin.y + gb->sizlBitmap.cy};
  } else if (iMode == FO_PATHOBJ) {
    auto it = f->paths.find(hg);
    if (it == f->paths.end()) {
      // The path is built once per glyph and stays in the cache until DeleteFont removes it. It
      // belongs to the font, so a driver that deleted it would leave the cache with a dead
      // pointer.
      PATHOBJ* ppo = kelp::gdi::CreatePath();
      auto fx = [](std::pair<double, double> p) {
        return POINTFIX{static_cast<FIX>(std::lround(p.first * 16)),
                        static_cast<FIX>(std::lround(p.second * 16))};
      };
      for (const Contour& poly : GlyphPolygons(*f, c)) {
        if (poly.pts.empty()) continue;
        kelp::gdi::PathMoveTo(ppo, fx(poly.pts[0]));
        for (size_t i = 1; i < poly.pts.size(); ++i) kelp::gdi::PathLineTo(ppo, fx(poly.pts[i]));
        kelp::gdi::PathClose(ppo);
      }
      it = f->paths.emplace(hg, ppo).first;
    }
    gd.gdf.ppo = it->second;
  } else {
    return 0;
  }
  *ppvGlyph = &f->data;
  return 1;
}

VOID APIENTRY STROBJ_vEnumStart(STROBJ* pstro) {
  if (Str* s = pstro ? Strs().Find(pstro) : nullptr) s->enumerated = false;
}

// Hands out the whole string in one batch and returns FALSE because nothing remains, so the caller
// has to go by the count and not by the return value. A second call gives a count of 0 until
// STROBJ_vEnumStart rewinds.
BOOL APIENTRY STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  Str* s = pstro ? Strs().Find(pstro) : nullptr;
  if (!s || !pc || !ppgpos) return FALSE;
  if (s->enumerated) {
    *pc = 0;
    *ppgpos = nullptr;
    return FALSE;
  }
  s->enumerated = true;
  // Glyph bits travel with the positions, as the engine caches them.
  if (s->font)
    for (size_t i = 0; i < s->glyphs.size(); ++i) {
      // Each lookup overwrites the font's single GLYPHDATA, so the bitmap pointer is copied out at
      // once. A glyph without a bitmap leaves its pgb null.
      HGLYPH hg = s->glyphs[i].hg;
      PVOID pv = nullptr;
      if (FONTOBJ_cGetGlyphs(&s->font->fo, FO_GLYPHBITS, 1, &hg, &pv) == 1)
        s->defs[i].pgb = static_cast<GLYPHDATA*>(pv)->gdf.pgb;
    }
  *pc = static_cast<ULONG>(s->glyphs.size());
  *ppgpos = s->glyphs.empty() ? nullptr : s->glyphs.data();
  return FALSE;
}
