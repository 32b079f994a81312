// The graphics engine's own drawing into bitmap surfaces: block transfers with
// raster operations, stretching, paths and text. A printer driver leaves to
// it what it does not draw itself (a banding bitmap in raster mode, its own
// temporary bitmaps); a device surface has no bits and is refused.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/src/ddi_objects.h"
#include "platform/src/internal.h"

using namespace kelpgdi;

namespace {

// Orders the corners and reports which axes were mirrored, so callers can work on a plain
// rectangle. Left 10 and right 4 become 4 to 10 with flipX set. False means the rectangle has no
// area; the outputs are filled in even then.
bool Normalise(const RECTL& in, RECTL& out, bool& flipX, bool& flipY) {
  flipX = in.right < in.left;
  flipY = in.bottom < in.top;
  out = RECTL{std::min(in.left, in.right), std::min(in.top, in.bottom), std::max(in.left, in.right),
              std::max(in.top, in.bottom)};
  return out.right > out.left && out.bottom > out.top;
}

// No mask, or a point outside it, counts as a set bit, so the foreground operation applies there.
// The coordinates stay 64 bits wide until the range test has passed; only then is narrowing them
// harmless.
bool MaskBit(SURFOBJ* mask, LONGLONG x, LONGLONG y) {
  if (!mask || x < 0 || y < 0 || x >= mask->sizlBitmap.cx || y >= mask->sizlBitmap.cy) return true;
  return GetPixel(mask, static_cast<LONG>(x), static_cast<LONG>(y)) != 0;
}

// The RGB (0x00BBGGRR) of a source pixel, for halftoning.
ULONG SourceRgb(SURFOBJ* src, LONG x, LONG y, Xlate* xl) {
  ULONG v = GetPixel(src, x, y);
  ULONG f = src->iBitmapFormat;
  // These formats hold a colour index. The translation's palette decides first; an index beyond
  // it, or no translation, falls back to the colours of the source's device.
  if (f == BMF_1BPP || f == BMF_4BPP || f == BMF_8BPP) {
    if (xl && v < xl->palette.size()) return xl->palette[v] & 0xFFFFFF;
    Surface* s = SurfaceOf(src);
    return RgbOfDeviceColor(s ? s->dev : nullptr, f, v);
  }
  // Swaps the lowest and third bytes and drops the top one: 0x112233 becomes 0x332211.
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

ULONG Dither(ULONG rgb, LONG x, LONG y) {
  PatternSource p;
  p.dither = true;
  p.rgb = rgb;
  return p.At(x, y);
}

// The shared body of the stretching transfers. The mask is read at the pixel
// that corresponds to the source pixel taken, `maskPoint` being the mask's
// pixel of the source rectangle's top left corner (without one, the source's
// own coordinates).
BOOL Stretch(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
             RECTL* prclSrc, const POINTL* maskPoint, ULONG mode, BRUSHOBJ* pbo, POINTL* brushOrg,
             ROP4 rop4) {
  // The source is required here even when the raster operation would not read it, unlike in
  // EngBitBlt.
  if (!dst || !src || !prclDest || !prclSrc || !SurfaceOf(src) || src->iType != STYPE_BITMAP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Target t;
  // No rectangle is given, so the clip is not yet cut to the destination; the loops below do that
  // for each clip rectangle.
  if (!MakeTarget(dst, pco, nullptr, t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECTL d, s;
  bool fx, fy, sfx, sfy;
  // An empty rectangle on either side is a success that draws nothing. Leaving here also keeps
  // zero out of the divisions that give the scale.
  if (!Normalise(*prclDest, d, fx, fy) || !Normalise(*prclSrc, s, sfx, sfy)) return TRUE;
  // Mirroring both rectangles along an axis cancels out; only a difference between them turns the
  // picture.
  fx ^= sfx;
  fy ^= sfy;
  Xlate* xl = pxlo ? Xlates().Find(pxlo) : nullptr;
  PatternSource pat = PatternOf(pbo, dst, brushOrg);
  // Only a one-bit destination is dithered. Other depths take the nearest source pixel, even when
  // HALFTONE is asked for.
  bool halftone = mode == HALFTONE && dst->iBitmapFormat == BMF_1BPP;
  // The low byte of the ROP4 applies where the mask bit is set, the next byte where it is clear.
  BYTE fore = static_cast<BYTE>(rop4 & 0xFF), back = static_cast<BYTE>((rop4 >> 8) & 0xFF);
  // Source pixels per target pixel: 4 source columns over 8 target columns give 0.5.
  double sx = static_cast<double>(s.right - s.left) / (d.right - d.left);
  double sy = static_cast<double>(s.bottom - s.top) / (d.bottom - d.top);
  const LONGLONG maskX = maskPoint ? maskPoint->x : s.left, maskY = maskPoint ? maskPoint->y : s.top;
  for (const RECTL& c : t.clip) {
    LONG y0 = std::max(d.top, c.top), y1 = std::min(d.bottom, c.bottom);
    LONG x0 = std::max(d.left, c.left), x1 = std::min(d.right, c.right);
    for (LONG y = y0; y < y1; ++y) {
      // Samples at the centre of the target pixel: 4 source rows into 2 target rows have a scale
      // of 2 and take rows 1 and 3. The distance runs from the destination's top, not from the
      // clipped y0, so clipping never shifts the picture.
      LONG oy = static_cast<LONG>((y - d.top + 0.5) * sy);
      if (fy) oy = (s.bottom - s.top) - 1 - oy;
      // A source rectangle reaching beyond its bitmap repeats the edge pixels, whereas EngBitBlt
      // leaves such target pixels alone.
      LONG srcY = std::clamp(s.top + oy, LONG(0), src->sizlBitmap.cy - 1);
      for (LONG x = x0; x < x1; ++x) {
        LONG ox = static_cast<LONG>((x - d.left + 0.5) * sx);
        if (fx) ox = (s.right - s.left) - 1 - ox;
        LONG srcX = std::clamp(s.left + ox, LONG(0), src->sizlBitmap.cx - 1);
        ULONG S = halftone ? Dither(SourceRgb(src, srcX, srcY, xl), x, y)
                           : SourceColor(src, srcX, srcY, xl, t.dev, dst->iBitmapFormat);
        // The mask uses the offsets after mirroring but before clamping, so it turns with the
        // source and yet is not stretched at the bitmap's edge.
        BYTE rop = MaskBit(mask, maskX + ox, maskY + oy) ? fore : back;
        ULONG D = GetPixel(dst, x, y);
        PutPixel(dst, x, y, Rop3(rop, pat.At(x, y), S, D));
      }
    }
  }
  return TRUE;
}

// Turns the line attributes into the pen StrokePolygons takes. Geometric lines carry
// floating-point sizes that the transform scales; the others carry integer sizes in device units.
// Without attributes the line is solid and one pixel wide.
kelpgdi::StrokeStyle StyleOf(SURFOBJ* pso, XFORMOBJ* pxo, LINEATTRS* la) {
  kelpgdi::StrokeStyle st;
  st.width = 1;
  st.cap = ENDCAP_BUTT;
  st.join = JOIN_BEVEL;
  if (!la) return st;
  double unit = 1;
  if (la->fl & LA_GEOMETRIC) {
    XFORML m{1, 0, 0, 1, 0, 0};
    if (pxo) XFORMOBJ_iGetXform(pxo, &m);
    // The square root of the determinant is the mean scale of the transform: 2 across and 8 down
    // give 4, and a pure rotation gives 1. The pen therefore keeps one width in all directions,
    // even under uneven scaling.
    unit = std::sqrt(std::fabs(static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21));
    st.width = la->elWidth.e * unit;
    st.cap = la->iEndCap;
    st.join = la->iJoin;
    // A limit that is zero or negative is replaced by 10.
    st.miterLimit = la->eMiterLimit > 0 ? la->eMiterLimit : 10;
  } else {
    st.width = std::max<LONG>(1, la->elWidth.l);
    Surface* s = SurfaceOf(pso);
    // Dash lengths of these lines count style units, which the device's ratio turns into pixels: a
    // denominator of 3 and a step of 1 make a dash of 2 units 6 pixels long. The test also keeps
    // the divisor from being zero.
    if (s && s->dev && s->dev->gdi.xStyleStep > 0)
      unit = static_cast<double>(s->dev->gdi.denStyleStep) / s->dev->gdi.xStyleStep;
  }
  if (la->cstyle && la->pstyle) {
    // The same flag that chose the width chooses the union member read here. Each dash or gap is
    // at least one pixel long, so walking along the pattern moves forward even for zero entries.
    for (ULONG i = 0; i < la->cstyle; ++i)
      st.dashes.push_back(
          std::max(1.0, ((la->fl & LA_GEOMETRIC) ? la->pstyle[i].e : la->pstyle[i].l) * unit));
    st.startGap = (la->fl & LA_STARTGAP) != 0;
  }
  return st;
}

// Keeps just the points of each run, as filling takes contours while StrokePolygons takes the runs
// themselves.
std::vector<Contour> FillOutline(const std::vector<LineRun>& lines) {
  std::vector<Contour> polys;
  for (const LineRun& l : lines) polys.push_back(Contour{l.pts});
  return polys;
}

}  // namespace

// Builds a new path from the outline of the stroke and leaves the given one as it is; the caller
// owns the result. It holds the polygons EngStrokePath would fill, rounded to sixteenths, so it
// should be filled in winding mode to look the same. A null or unknown path gives null.
PATHOBJ* kelp::gdi::WidenPath(PATHOBJ* ppo, SURFOBJ* pso, XFORMOBJ* pxo, LINEATTRS* plineattrs) {
  Path* path = ppo ? Paths().Find(ppo) : nullptr;
  if (!path) return nullptr;
  PATHOBJ* out = kelp::gdi::CreatePath();
  for (const Contour& c : StrokePolygons(Flatten(path), StyleOf(pso, pxo, plineattrs))) {
    // Fewer than three points enclose no area.
    if (c.pts.size() < 3) continue;
    // FIX has four fraction bits, so 2.5 becomes 40.
    auto fx = [](double v) { return static_cast<FIX>(std::lround(v * 16)); };
    kelp::gdi::PathMoveTo(out, POINTFIX{fx(c.pts[0].first), fx(c.pts[0].second)});
    for (size_t i = 1; i < c.pts.size(); ++i)
      kelp::gdi::PathLineTo(out, POINTFIX{fx(c.pts[i].first), fx(c.pts[i].second)});
    kelp::gdi::PathClose(out);
  }
  return out;
}

BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4) {
  // When Injected answers true for this name, the call fails before anything is drawn. The other
  // entry points do the same, and those built on one another can also fail through the inner
  // call's name.
  if (kelpwin::Injected("EngBitBlt")) return FALSE;
  Target t;
  if (!psoTrg || !prclTrg || !MakeTarget(psoTrg, pco, prclTrg, t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BYTE fore = static_cast<BYTE>(rop4 & 0xFF), back = static_cast<BYTE>((rop4 >> 8) & 0xFF);
  // In a ROP3 byte, the results for source 1 sit two bits above those for source 0. Shifting by
  // two and comparing under 0x33 finds whether any pair differs: 0xCC gives 0x33, so the source
  // matters, while 0xF0 gives 0. A fill with the pattern alone may thus come without a source.
  bool usesSource = ((fore >> 2) ^ fore) & 0x33 || ((back >> 2) ^ back) & 0x33;
  if (usesSource && (!psoSrc || !pptlSrc || !SurfaceOf(psoSrc) || psoSrc->iType != STYPE_BITMAP)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Xlate* xl = pxlo ? Xlates().Find(pxlo) : nullptr;
  PatternSource pat = PatternOf(pbo, psoTrg, pptlBrush);
  // Offsets in 64 bits: a source or mask point near the end of the numbers
  // plus a target offset does not wrap round into the bitmap.
  const LONGLONG toSrcX = usesSource ? LONGLONG{pptlSrc->x} - prclTrg->left : 0,
                 toSrcY = usesSource ? LONGLONG{pptlSrc->y} - prclTrg->top : 0;
  // Without a mask point, the mask's top left pixel lies on the target rectangle's top left
  // corner.
  const LONGLONG toMaskX = LONGLONG{pptlMask ? pptlMask->x : 0} - prclTrg->left,
                 toMaskY = LONGLONG{pptlMask ? pptlMask->y : 0} - prclTrg->top;
  for (RECTL c : t.clip) {
    // A pixel whose source lies outside the source bitmap is left as it is:
    // only the part of the target the source covers is visited.
    if (usesSource) {
      // With target left 100, source x 10 and a source 50 wide, toSrcX is -90, so the source
      // covers target columns 90 to 139 and the clip keeps 100 to 139.
      const LONGLONG left = std::max<LONGLONG>(c.left, -toSrcX), top = std::max<LONGLONG>(c.top, -toSrcY),
                     right = std::min<LONGLONG>(c.right, psoSrc->sizlBitmap.cx - toSrcX),
                     bottom = std::min<LONGLONG>(c.bottom, psoSrc->sizlBitmap.cy - toSrcY);
      if (left >= right || top >= bottom) continue;
      // Narrowing loses nothing, since the cut rectangle lies inside c, which was in 32 bits
      // already.
      c = RECTL{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                static_cast<LONG>(bottom)};
    }
    for (LONG y = c.top; y < c.bottom; ++y)
      for (LONG x = c.left; x < c.right; ++x) {
        ULONG S = usesSource ? SourceColor(psoSrc, static_cast<LONG>(x + toSrcX),
                                           static_cast<LONG>(y + toSrcY), xl, t.dev, psoTrg->iBitmapFormat)
                             : 0;
        bool m = !psoMask || MaskBit(psoMask, x + toMaskX, y + toMaskY);
        ULONG D = GetPixel(psoTrg, x, y);
        PutPixel(psoTrg, x, y, Rop3(m ? fore : back, pat.At(x, y), S, D));
      }
  }
  return TRUE;
}

BOOL APIENTRY EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                            POINTL* pptlMask, ULONG iMode) {
  if (kelpwin::Injected("EngStretchBlt")) return FALSE;
  // A mask implies ROP4 0xCCAA, as the drivers' stretch with a mask takes it:
  // the source where the mask is 0, the destination kept where it is 1.
  return Stretch(psoDest, psoSrc, psoMask, pco, pxlo, prclDest, prclSrc, pptlMask, iMode, nullptr, nullptr,
                 psoMask ? 0xCCAA : 0xCCCC);
}

BOOL APIENTRY EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                               XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                               RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
  if (kelpwin::Injected("EngStretchBltROP")) return FALSE;
  // The halftone origin doubles as the brush origin. The caller's ROP4 is used unchanged, so a
  // mask implies no operation of its own here.
  return Stretch(psoDest, psoSrc, psoMask, pco, pxlo, prclDest, prclSrc, pptlMask, iMode, pbo, pptlHTOrg,
                 rop4);
}

BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc) {
  if (kelpwin::Injected("EngCopyBits")) return FALSE;
  // Both bytes of 0xCCCC are a plain source copy. Clipping, colour translation and the error codes
  // come from EngBitBlt.
  return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
}

BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                          MIX mix, FLONG flOptions) {
  if (kelpwin::Injected("EngFillPath")) return FALSE;
  Path* path = ppo ? Paths().Find(ppo) : nullptr;
  Target t;
  if (!path || !MakeTarget(pso, pco, nullptr, t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Without FP_WINDINGMODE, areas enclosed an even number of times stay empty.
  FillPolygons(t, FillOutline(Flatten(path)), (flOptions & FP_WINDINGMODE) != 0,
               PatternOf(pbo, pso, pptlBrushOrg), Rop3OfMix(mix));
  return TRUE;
}

BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  if (kelpwin::Injected("EngStrokePath")) return FALSE;
  Path* path = ppo ? Paths().Find(ppo) : nullptr;
  Target t;
  if (!path || !MakeTarget(pso, pco, nullptr, t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A stroke is filled as polygons, always in winding mode: where pieces of the line overlap, the
  // alternate rule would leave holes.
  FillPolygons(t, StrokePolygons(Flatten(path), StyleOf(pso, pxo, plineattrs)), true,
               PatternOf(pbo, pso, pptlBrushOrg), Rop3OfMix(mix));
  return TRUE;
}

BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                   BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                   POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  if (kelpwin::Injected("EngStrokeAndFillPath")) return FALSE;
  // The fill comes first so that the line lies on top of it. A failed fill skips the stroke, but a
  // failed stroke leaves the fill in the bitmap. mixFill governs the fill alone; the line is
  // always copied.
  return EngFillPath(pso, ppo, pco, pboFill, pptlBrushOrg, mixFill, flOptions) &&
         EngStrokePath(pso, ppo, pco, pxo, pboStroke, pptlBrushOrg, plineattrs,
                       R2_COPYPEN | (R2_COPYPEN << 8));
}

BOOL APIENTRY EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                         RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                         MIX mix) {
  if (kelpwin::Injected("EngTextOut")) return FALSE;
  Target t;
  if (!pstro || !MakeTarget(pso, pco, nullptr, t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Painted before the glyphs, which it would otherwise cover. 0xF0 copies the brush, whatever the
  // text's mix.
  if (prclOpaque && pboOpaque) FillArea(t, *prclOpaque, PatternOf(pboOpaque, pso, pptlOrg), 0xF0);
  PatternSource fore = PatternOf(pboFore, pso, pptlOrg);
  BYTE rop = Rop3OfMix(mix);
  // Starts again at the first glyph, even if the string was enumerated before.
  STROBJ_vEnumStart(pstro);
  bool more = true;
  while (more) {
    ULONG count = 0;
    GLYPHPOS* gp = nullptr;
    // FALSE marks the last batch, which can still hold glyphs, so it is drawn before the loop
    // ends.
    more = STROBJ_bEnum(pstro, &count, &gp) != FALSE;
    for (ULONG i = 0; i < count && gp; ++i) {
      // Bits that come with the position are used first; otherwise the font is asked for this one
      // glyph. The pointer may still be null afterwards, which leads to the outline below.
      GLYPHBITS* gb = gp[i].pgdf ? gp[i].pgdf->pgb : nullptr;
      if (!gb && pfo) {
        HGLYPH hg = gp[i].hg;
        PVOID pv = nullptr;
        if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, &pv) == 1)
          gb = static_cast<GLYPHDATA*>(pv)->gdf.pgb;
      }
      // A glyph too large for a bitmap is filled from its outline, through
      // the clip: only the part of it on the surface costs anything.
      if (!gb && pfo) FillGlyphOutline(t, pfo, gp[i].hg, gp[i].ptl, fore, rop);
      // Either the outline has been drawn by now or there is no font to ask; both ways no bits are
      // left to copy.
      if (!gb) continue;
      // Glyph rows are padded to whole bytes, not to 32 bits: 9 pixels take 2 bytes.
      LONG rowBytes = (gb->sizlBitmap.cx + 7) / 8;
      LONG ox = gp[i].ptl.x + gb->ptlOrigin.x, oy = gp[i].ptl.y + gb->ptlOrigin.y;
      for (const RECTL& c : t.clip)
        for (LONG y = std::max(oy, c.top); y < std::min(oy + gb->sizlBitmap.cy, c.bottom); ++y)
          for (LONG x = std::max(ox, c.left); x < std::min(ox + gb->sizlBitmap.cx, c.right); ++x) {
            LONG gx = x - ox, gy = y - oy;
            // The leftmost pixel is the highest bit: column 10 tests 0x20 in byte 1. Clear bits
            // leave the background alone.
            if (!(gb->aj[gy * rowBytes + gx / 8] & (0x80 >> (gx & 7)))) continue;
            // The source operand is 0 because a mix combines only brush and destination.
            PutPixel(pso, x, y, Rop3(rop, fore.At(x, y), 0, GetPixel(pso, x, y)));
          }
    }
  }
  // The list ends at a rectangle of four zeros, and a null pointer means there is none. These
  // areas take the text's own brush and mix.
  for (RECTL* r = prclExtra; r && (r->left | r->top | r->right | r->bottom); ++r) FillArea(t, *r, fore, rop);
  return TRUE;
}

// ---- code pages, resources and the clock

VOID APIENTRY EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage) {
  if (OemCodePage) *OemCodePage = static_cast<USHORT>(GetOEMCP());
  if (AnsiCodePage) *AnsiCodePage = static_cast<USHORT>(GetACP());
}

VOID APIENTRY EngUnicodeToMultiByteN(LPSTR MultiByteString, ULONG MaxBytesInMultiByteString,
                                     PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                     ULONG BytesInUnicodeString) {
  // Stays 0 when an argument is missing or the conversion fails, and is then reported as the
  // count. Sizes are in bytes, so 10 bytes of input are 5 characters; no terminator is added.
  int n = 0;
  if (MultiByteString && UnicodeString && MaxBytesInMultiByteString)
    n = WideCharToMultiByte(CP_ACP, 0, UnicodeString, static_cast<int>(BytesInUnicodeString / sizeof(WCHAR)),
                            MultiByteString, static_cast<int>(MaxBytesInMultiByteString), nullptr, nullptr);
  // The last error means something only after a failed call, hence the test for 0 first. The
  // temporary buffer has room for four bytes per UTF-16 unit.
  if (n == 0 && MultiByteString && UnicodeString && MaxBytesInMultiByteString &&
      GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    // Converts what fits, never splitting a character.
    std::vector<char> all(BytesInUnicodeString * 2 + 2);
    int m =
        WideCharToMultiByte(CP_ACP, 0, UnicodeString, static_cast<int>(BytesInUnicodeString / sizeof(WCHAR)),
                            all.data(), static_cast<int>(all.size()), nullptr, nullptr);
    int keep = 0;
    // Steps by whole characters from the start, because a trail byte seen alone can look like a
    // lead byte. With room for 3 bytes, two double-byte characters are cut to the first, 2 bytes.
    while (keep < m) {
      int len = IsDBCSLeadByte(static_cast<BYTE>(all[keep])) ? 2 : 1;
      if (keep + len > static_cast<int>(MaxBytesInMultiByteString)) break;
      keep += len;
    }
    std::memcpy(MultiByteString, all.data(), static_cast<size_t>(keep));
    n = keep;
  }
  if (BytesInMultiByteString) *BytesInMultiByteString = static_cast<ULONG>(n);
}

VOID APIENTRY EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                     PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                     ULONG BytesInMultiByteString) {
  int n = 0;
  // The room is rounded down to whole characters: 7 bytes hold 3. Less than one character converts
  // nothing.
  if (UnicodeString && MultiByteString && MaxBytesInUnicodeString >= sizeof(WCHAR))
    n = MultiByteToWideChar(CP_ACP, 0, MultiByteString, static_cast<int>(BytesInMultiByteString),
                            UnicodeString, static_cast<int>(MaxBytesInUnicodeString / sizeof(WCHAR)));
  // The call counts characters, the caller expects bytes: 3 characters are reported as 6.
  if (BytesInUnicodeString) *BytesInUnicodeString = static_cast<ULONG>(n) * sizeof(WCHAR);
}

PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize) {
  HMODULE module = static_cast<HMODULE>(h);
  HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(iName), MAKEINTRESOURCEW(iType));
  if (!res) return nullptr;
  HGLOBAL data = LoadResource(module, res);
  if (!data) return nullptr;
  // Written only on success; when the resource is not found or not loaded, the caller's value
  // stays as it was.
  if (pulSize) *pulSize = SizeofResource(module, res);
  // The pointer leads into the module's own resource data, not to a copy: it must not be freed and
  // is good only while the module stays loaded.
  return LockResource(data);
}

VOID APIENTRY EngQueryLocalTime(PENG_TIME_FIELDS ptf) {
  if (!ptf) return;
  SYSTEMTIME st{};
  GetLocalTime(&st);
  ptf->usYear = st.wYear;
  ptf->usMonth = st.wMonth;
  ptf->usDay = st.wDay;
  ptf->usHour = st.wHour;
  ptf->usMinute = st.wMinute;
  ptf->usSecond = st.wSecond;
  ptf->usMilliseconds = st.wMilliseconds;
  // Both structures count the days from Sunday as 0, so the value passes unchanged.
  ptf->usWeekday = st.wDayOfWeek;
}
