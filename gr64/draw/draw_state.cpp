/*
 * Translates GDI's mixes, brushes, line attributes and clips into the driver's own form, and
 * remembers what the output stream was last told so that repeated state can be left out. A drawing
 * call asks DrawBegin whether to draw, builds DrawAttrs, RealBrush and PenAttrs, and hands them to
 * the state functions, which compare them with pdev->drawState before writing records. The clip in
 * force is remembered separately in pdev->clipCache. When the stream no longer holds the
 * remembered state, DrawStateForget must run first, or records that are needed would be skipped.
 */
#include "gr64/draw/draw_state.h"

#include <algorithm>
#include <cstring>

#include "gr64/draw/draw_path.h"
#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"
#include "gr64/records/dl_records.h"

namespace {

// ROP2 (0-16) to ROP3, the source in the place of the pen; 1 (black) gives
// 0xFF and 16 (white) 0x00.
const BYTE kRop3OfRop2[17] = {0xCC, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x00};

// The ROP2 of a ROP3 that uses only pattern and destination, else 0.
BYTE Rop2OfRop3(BYTE rop3) {
  // Position i stands for ROP2 i + 1: 0xF0 (pattern copy) is at 12 and gives 13, 0xAA (destination
  // kept) is at 10 and gives 11. A ROP3 that uses the source, such as 0xCC, is not found.
  static const BYTE kFrom[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
  for (BYTE i = 0; i < 16; ++i)
    if (kFrom[i] == rop3) return static_cast<BYTE>(i + 1);
  return 0;
}

inline bool SameRect(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// The order matters: a PDEV without output answers Done even if a write failed earlier.
DrawStart DrawBegin(PdevRecord* pdev) {
  if (!pdev) return DrawStart::Refuse;
  if (pdev->noOutput) return DrawStart::Done;
  if (pdev->state & kPdevWriteFailed) return DrawStart::Refuse;
  return DrawStart::Draw;
}

// Clears the "sent" marks and the clip cache, not the remembered values; a cleared mark alone
// makes the matching state function write its record again.
void DrawStateForget(PdevRecord* pdev) {
  DrawStateMemo& m = pdev->drawState;
  m.ropSent = 0;
  m.backModeSent = 0;
  m.patternSent = 0;
  m.colorSent = 0;
  m.penSent = 0;
  pdev->fontState.sent = 0;
  DrawClipCacheClear(pdev->clipCache);
}

// Values above 16 would run past the table and fall back to 0xCC, source copy, which 0 and 13 also
// give.
BYTE DrawRopOfMix(DWORD rop2) { return rop2 <= 16 ? kRop3OfRop2[rop2] : 0xCC; }
BYTE DrawRopOfMix2(DWORD rop2) { return DrawRopOfMix(rop2); }

// Converts the foreground (low) and background (high) ROP3 separately into the form DrawMixState
// takes: 0xAAF0 becomes 0x0B0D. A half that uses the source becomes 0.
WORD DrawMixOfRop4(DWORD rop4) {
  return static_cast<WORD>(Rop2OfRop3(static_cast<BYTE>(rop4)) |
                           (Rop2OfRop3(static_cast<BYTE>(rop4 >> 8)) << 8));
}

// The ROP3 sits in bits 16-23, as in GDI's raster codes: SRCCOPY, 0x00CC0020, gives 0xCC.
BYTE SurfRop3OfRop4(DWORD code) { return static_cast<BYTE>(code >> 16); }

// The low byte of the mix is the foreground ROP2. A background ROP2 of R2_NOP leaves the
// background untouched, hence back mode 1 (transparent); other values give 2 (opaque).
int DrawMixState(PdevRecord*, MIX mix, DrawAttrs* attrs, int withThird) {
  attrs->rop2 = static_cast<WORD>(mix & 0xFF);
  attrs->backMode = ((mix >> 8) & 0xFF) == R2_NOP ? 1 : 2;
  attrs->thirdFlag = withThird == 1 ? 1 : 0;
  return 1;
}

// Exchanges the outer two colour bytes and clears the top one: 0x00112233 becomes 0x00332211. A
// second call restores the low 24 bits.
DWORD DrawSwapRgb(DWORD c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

void DrawSwapBrushRgb(DrawAttrs* a) {
  a->background = DrawSwapRgb(a->background);
  a->foreground = DrawSwapRgb(a->foreground);
  if (a->third) a->third = DrawSwapRgb(a->third);
}

// A solid colour uses the one solidBrush in the draw state, so that result holds only until the
// next solid brush is asked for. A pattern brush is GDI's realised one, and null means it could
// not be realised.
RealBrush* DrawBrushOf(PdevRecord* pdev, SURFOBJ*, BRUSHOBJ* pbo, POINTL* origin) {
  if (!pbo) return nullptr;
  RealBrush* brush;
  if (pbo->iSolidColor == 0xFFFFFFFF) {
    brush = static_cast<RealBrush*>(BRUSHOBJ_pvGetRbrush(pbo));
    if (!brush) return nullptr;
    // The low byte is enough for a pattern 32 pixels wide, as 256 is a multiple of 32: an origin
    // of 300 becomes 44, and both leave 12.
    brush->originX = origin ? static_cast<WORD>(origin->x & 0xFF) : 0;
    brush->originY = origin ? static_cast<WORD>(origin->y & 0xFF) : 0;
  } else {
    brush = &pdev->drawState.solidBrush;
    brush->kind = 0;
    brush->originX = brush->originY = 0;
    brush->foreground = pbo->iSolidColor;
    brush->background = 0xFFFFFF;
    brush->bits = nullptr;
  }
  brush->hostMatched = (pbo->flColorType & BR_HOST_ICM) ? 1 : 0;
  return brush;
}

int DrawRopState(PdevRecord* pdev, BYTE rop3) {
  DrawStateMemo& m = pdev->drawState;
  if (m.ropSent && m.rop3 == rop3) return 1;
  if (!DlPutRop(&pdev->out, rop3)) return 0;
  // Remembered only after the record went out, so a failed write is tried again by the next call.
  m.rop3 = rop3;
  m.ropSent = 1;
  return 1;
}

int DrawBackModeState(PdevRecord* pdev, WORD mode) {
  DrawStateMemo& m = pdev->drawState;
  if (m.backModeSent && m.backMode == mode) return 1;
  if (!DlPutBackMode(&pdev->out, static_cast<BYTE>(mode))) return 0;
  m.backMode = mode;
  m.backModeSent = 1;
  return 1;
}

int DrawPatternState(PdevRecord* pdev, const RealBrush* brush) {
  if (!brush) return 0;
  DrawStateMemo& m = pdev->drawState;
  // Every pattern brush is sent again (its bits are not compared); a return
  // to solid writes a record without bits.
  if (!m.patternSent || brush->kind != 0 || brush->kind != m.patternKind) {
    // A solid brush after a solid one does not get here, since its kind is 0 like the remembered
    // one.
    if (!DlPutPattern(&pdev->out, *brush)) return 0;
    m.patternKind = brush->kind;
    m.patternSent = 1;
  }
  if (brush->originX != m.patternOriginX || brush->originY != m.patternOriginY) {
    m.patternOriginX = brush->originX;
    m.patternOriginY = brush->originY;
    DlPutBrushOrigin(&pdev->out, brush->originX, brush->originY);
  }
  return 1;
}

int DrawColorState(PdevRecord* pdev, const DrawAttrs* a) {
  DrawStateMemo& m = pdev->drawState;
  // The third colour counts only while its flag is set, so a stale value there does not cause a
  // record.
  bool differ = !m.colorSent || m.colorKind != a->kind || m.colorBackMode != a->backMode ||
                m.colorThirdFlag != a->thirdFlag || m.colorBackground != a->background ||
                m.colorForeground != a->foreground || (a->thirdFlag && m.colorThird != a->third);
  if (differ) {
    BYTE flags = 0;
    if (a->backMode == 2) flags |= kDlColorBackground;
    if (a->thirdFlag) flags |= kDlColorThird;
    if (a->kind == kDrawText) flags |= kDlColorText;
    if (a->hostMatched) flags |= kDlColorHostMatched;
    if (!DlPutColor(&pdev->out, flags, a->foreground, a->background, a->third)) return 0;
    m.colorKind = a->kind;
    m.colorBackMode = a->backMode;
    m.colorThirdFlag = a->thirdFlag;
    m.colorBackground = a->background;
    m.colorForeground = a->foreground;
    m.colorThird = a->third;
    m.colorSent = 1;
  }
  m.colorHostMatched = a->hostMatched;
  return 1;
}

int DrawPenState(PdevRecord* pdev, const PenAttrs* pen) {
  DrawStateMemo& m = pdev->drawState;
  OutStream* s = &pdev->out;
  // Read once up front: if a record fails during the first call, penSent stays clear and the next
  // call sends the whole group again. Later calls resend just the parts that differ.
  const bool first = !m.penSent;
  // Caps and joins are coded 0 to 2; other values are sent as 0.
  auto byte = [](WORD v) { return static_cast<BYTE>(v == 1 || v == 2 ? v : 0); };
  if (first || m.penWidth != pen->width || m.penDashMask != pen->dashMask ||
      m.penDashScale != pen->dashScale) {
    if (!DlPutLineStyle(s, static_cast<SHORT>(pen->width), pen->dashMask, static_cast<BYTE>(pen->dashScale)))
      return 0;
    m.penWidth = pen->width;
    m.penDashMask = pen->dashMask;
    m.penDashScale = pen->dashScale;
  }
  if (first || m.penDashPhase != pen->dashPhase) {
    if (!DlPutDashPhase(s, static_cast<BYTE>(pen->dashPhase))) return 0;
    m.penDashPhase = pen->dashPhase;
  }
  if (first || m.penCap != pen->cap) {
    if (!DlPutLineCap(s, byte(pen->cap))) return 0;
    m.penCap = pen->cap;
  }
  if (first || m.penJoin != pen->join || m.penMiterLimit != pen->miterLimit) {
    if (!DlPutLineJoin(s, byte(pen->join), static_cast<DWORD>(pen->miterLimit))) return 0;
    m.penJoin = pen->join;
    m.penMiterLimit = pen->miterLimit;
  }
  // Sent only once every record of the first call went out.
  m.penSent = 1;
  return 1;
}

// The pen scale in 1/256: a scale of 1.5 both ways gives 384. -1 means the width is taken as it
// is, and 0 makes DrawPenFromLineAttrs refuse the line.
LONG DrawPenWidthOf(XFORMOBJ* xform) {
  XFORML m{};
  ULONG kind = xform ? XFORMOBJ_iGetXform(xform, &m) : GX_IDENTITY;
  if (kind == GX_IDENTITY || kind == DDI_ERROR) return -1;
  // Unequal scales cannot be had with one pen width. They are compared in eighths, so 2.0 and 2.1
  // (both 16) pass and are averaged below.
  if (kind == GX_SCALE && static_cast<LONG>(m.eM11 * 8) != static_cast<LONG>(m.eM22 * 8)) return 0;
  LONG a = static_cast<LONG>(m.eM11 * 256), b = static_cast<LONG>(m.eM22 * 256);
  return ((a < 0 ? -a : a) + (b < 0 ? -b : b)) / 2;
}

namespace {

// The dash mask of a style array: the steps of the pattern builder. Returns
// 1 with the pen filled (solid when the pattern cannot be had for a cosmetic
// line), 0 when a geometric line cannot be dashed.
int DashPattern(PdevRecord* pdev, const LINEATTRS* la, bool geometric, LONG scale, PenAttrs* pen) {
  // Answering 1 without setting a mask leaves the solid 0xFFFFFFFF that DrawPenFromLineAttrs put
  // in the pen, so a cosmetic line is still drawn.
  const int fail = geometric ? 0 : 1;
  if (pen->width != 1) return 0;  // only one-pixel lines are dashed
  DWORD n = la->cstyle;
  if (n < 2) return 1;
  // The length of one cosmetic style unit in device pixels: a resolution of 600 gives 12.
  const DWORD unit = pdev->drawState.resolution / 50;
  const FLOAT_LONG* style = la->pstyle;
  DWORD g0 = 0;
  // The leading gap is taken out of the array and becomes the phase, so that the entries left
  // begin with a dash.
  if (la->fl & LA_STARTGAP) {
    g0 = geometric ? static_cast<BYTE>(static_cast<LONG>(style[0].e)) : static_cast<BYTE>(style[0].l);
    --n;
    ++style;
    if (n < 2) return 1;
  }
  if (n > 0xFFFF) return fail;
  auto* e = static_cast<DWORD*>(PoolAlloc(pdev->pool, (n + 1) * sizeof(DWORD)));
  if (!e) return fail;
  DWORD64 sum = 0;
  for (DWORD i = 0; i < n; ++i) {
    DWORD64 v;
    if (geometric) {
      LONG f = static_cast<LONG>(style[i].e);
      v = f < 0 ? 0 : static_cast<DWORD64>(f);
      // The scale is in 1/256: a length of 10 at 384 becomes 15. A scale of -1 leaves lengths as
      // they are.
      if (scale > 0) v = (v * static_cast<DWORD64>(scale)) >> 8;
    } else {
      LONG l = style[i].l;
      v = (l < 0 ? 0 : static_cast<DWORD64>(l)) * unit;
    }
    // Keeps the length within the DWORD it is stored in.
    v = std::min<DWORD64>(v, 0x7FFFFFFF);
    e[i] = static_cast<DWORD>(v);
    sum += v;
  }
  // Nothing has a length, so the line stays solid; this also keeps the phase division below from
  // dividing by zero.
  if (sum == 0) {
    PoolFree(pdev->pool, e);
    return 1;
  }
  // The start gap in the entries' own unit (pixels of the device), so that
  // the phase is a share of the pattern.
  if (geometric)
    g0 = scale > 0 ? static_cast<DWORD>((DWORD64{g0} * static_cast<DWORD64>(scale)) >> 8) : g0;
  else
    g0 *= unit;
  // The phase is in 32nds of the pattern: a gap of 12 in a pattern of 96 gives 4.
  pen->dashPhase = static_cast<WORD>(std::min<DWORD64>((static_cast<DWORD64>(g0) * 32) / sum, 0xFFFF));
  // An entry of zero length borrows its neighbour's, the next one's or, for the last entry, the
  // previous one's: {0, 8} becomes {8, 8}. The total is therefore taken again below, while the
  // phase keeps the old sum.
  for (DWORD i = 0; i < n; ++i)
    if (e[i] == 0) e[i] = i + 1 < n ? e[i + 1] : (i > 0 ? e[i - 1] : 0);
  DWORD64 t = 0;
  for (DWORD i = 0; i < n; ++i) t += e[i];
  if (t == 0) {
    PoolFree(pdev->pool, e);
    return 1;
  }
  pen->dashScale = 1;
  // A pattern longer than the 32 mask bits is shrunk to fit, and dashScale tells how many pixels a
  // bit stands for: 96 gives 3. From 8,192 on the scale would pass a byte, so cosmetic lines are
  // capped and geometric ones refused.
  if (t > 32) {
    DWORD64 sc = t / 32;
    if (sc > 255) {
      if (geometric) {
        PoolFree(pdev->pool, e);
        return 0;
      }
      sc = 255;
    }
    pen->dashScale = static_cast<WORD>(sc);
    DWORD s2 = 0;
    for (DWORD i = 0; i < n; ++i) {
      // Rounds down, but keeps at least one bit per entry: {50, 46} of 96 gives {16, 15}.
      BYTE v = static_cast<BYTE>(static_cast<DWORD64>(e[i]) * 32 / t);
      e[i] = v ? v : 1;
      s2 += e[i];
    }
    // Many short entries raised to one bit can exceed the mask.
    if (s2 > 32) {
      PoolFree(pdev->pool, e);
      return fail;
    }
    // Hands the bits lost in rounding to the first entries: {16, 15} becomes {17, 15}.
    for (DWORD i = 0; s2 < 32 && i < n; ++i, ++s2) e[i] += 1;
    DWORD others = 0;
    for (DWORD i = 0; i + 1 < n; ++i) others += e[i];
    e[n - 1] = static_cast<BYTE>(32 - others);
    t = 32;
  }
  // Short patterns are repeated to fill 32 bits, with m bits left over: {6, 4} gives r = 3 and m =
  // 2, and the copies become {7, 5, 6, 4, 6, 4}.
  DWORD r = static_cast<DWORD>(32 / t), m = static_cast<DWORD>(32 % t);
  if (r > 1) {
    auto* rep = static_cast<DWORD*>(PoolAlloc(pdev->pool, (n * r + 1) * sizeof(DWORD)));
    if (rep) {
      for (DWORD k = 0; k < r; ++k)
        for (DWORD i = 0; i < n; ++i) rep[k * n + i] = e[i];
      PoolFree(pdev->pool, e);
      e = rep;
      n *= r;
      for (DWORD i = 0; i < n; ++i) e[i] += m / n;
      for (DWORD i = 0; i < m % n; ++i) e[i] += 1;
      r = 1;
      m = 0;
    }
  }
  DWORD mask = 0;
  DWORD units = 0;
  for (DWORD i = 0; i < n; ++i) {
    // r is above 1 here only when the copy could not be allocated; the runs are then stretched
    // instead, {6, 4} to 19 and 13 bits.
    DWORD run = e[i] * r;
    if (m > 0) {
      ++run;
      --m;
    }
    const bool dash = (i % 2) == 0;
    // The first run goes to the top bits, with 1 for a dash: {17, 15} gives 0xFFFF8000.
    for (DWORD k = 0; k < run && units < 64; ++k, ++units) mask = (mask << 1) | (dash ? 1u : 0u);
  }
  // Bits still missing extend the last run, since a mask shorter than 32 bits would start with
  // false gaps.
  while (m > 0) {
    mask = (mask << 1) | (mask & 1);
    --m;
  }
  PoolFree(pdev->pool, e);
  pen->dashMask = mask;
  return 1;
}

}  // namespace

int DrawPenFromLineAttrs(PdevRecord* pdev, const LINEATTRS* la, DWORD colour, XFORMOBJ* xform, PenAttrs* pen,
                         WORD* geometricOut) {
  std::memset(pen, 0, sizeof *pen);
  pen->dashMask = 0xFFFFFFFF;
  pen->dashScale = 1;
  pen->width = 1;
  // 10.0 in 1/256, the form in which the miter limit is kept throughout.
  pen->miterLimit = 2560;
  pen->color = colour;
  if (!la) {
    if (geometricOut) *geometricOut = 0;
    return 1;
  }
  const bool geometric = (la->fl & LA_GEOMETRIC) != 0;
  if (geometricOut) *geometricOut = geometric ? 1 : 0;
  LONG scale = -1;
  if (geometric) {
    LONG w = static_cast<LONG>(la->elWidth.e);
    if (w == 0) w = la->elWidth.l;
    if (w < 1) w = 1;
    scale = DrawPenWidthOf(xform);
    if (scale == 0) return 0;
    if (scale == -1) {
      pen->width = static_cast<WORD>(std::min<LONG>(w, 0xFFFF));
    } else {
      // A width of 10 at scale 384 gives 15; a line that scales to nothing is kept one pixel wide.
      WORD v = static_cast<WORD>((static_cast<LONGLONG>(w) * scale) >> 8);
      pen->width = v ? v : 1;
    }
    pen->join = la->iJoin == JOIN_BEVEL ? 1 : la->iJoin == JOIN_MITER ? 2 : 0;
    pen->cap = la->iEndCap == ENDCAP_SQUARE ? 2 : la->iEndCap == ENDCAP_BUTT ? 1 : 0;
  }
  if (la->fl & (LA_GEOMETRIC | LA_STYLED)) {
    FLOATL limit = la->eMiterLimit;
    if (!(limit >= 1.0f)) limit = 1.0f;  // also a NaN
    // Keeps the product with 256 within a LONG.
    if (limit > 32767.0f) limit = 32767.0f;
    pen->miterLimit = static_cast<LONG>(limit * 256);
    // A styled line whose width is not 1 by now is refused in there.
    if (la->pstyle && la->cstyle) return DashPattern(pdev, la, geometric, scale, pen);
  }
  return 1;
}

// ---- clip

DrawClipCache* DrawClipCacheNew(PdevRecord* pdev) {
  auto* cache = static_cast<DrawClipCache*>(PoolAlloc(pdev->pool, sizeof(DrawClipCache)));
  if (cache) DrawClipCacheClear(cache);
  return cache;
}

void DrawClipCacheClear(DrawClipCache* cache) {
  if (cache) std::memset(cache, 0, sizeof *cache);
}

// Rectangles match by their coordinates whatever the id, complex clips by id alone. Kind 0, no
// clip, does not match.
BOOL DrawClipCacheFind(const DrawClipCache* cache, DWORD id, DWORD kind, const RECTL* rect) {
  if (!cache || !cache->valid || cache->kind != kind) return FALSE;
  if (kind == 1) return rect && SameRect(cache->rect, *rect);
  if (kind == 3) return cache->clipId == id;
  return FALSE;
}

void DrawClipCacheSet(DrawClipCache* cache, DWORD id, DWORD64 record, DWORD kind, const RECTL* rect) {
  if (!cache) return;
  cache->valid = 1;
  cache->clipId = id;
  cache->recordRef = record;
  cache->kind = kind;
  if (kind == 1 && rect) cache->rect = *rect;
}

void DrawClipCacheFree(PdevRecord* pdev, DrawClipCache* cache) {
  if (cache) PoolFree(pdev->pool, cache);
}

BYTE* DrawClipRectRecord(PdevRecord* pdev, const RECTL& rect) {
  return DlPutRect(&pdev->out, rect, rect, kDlRectClip);
}

// Returns 1 with a clip in force, 0 with none and -1 on failure.
int DrawClipState(PdevRecord* pdev, CLIPOBJ* pco) {
  DrawClipCache* cache = pdev->clipCache;
  if (!cache) return -1;
  DrawStateMemo& m = pdev->drawState;
  const BYTE complexity = pco ? pco->iDComplexity : DC_TRIVIAL;
  if (complexity == DC_RECT) {
    if (DrawClipCacheFind(cache, pco->iUniq, 1, &pco->rclBounds)) return 1;
    if (!DrawClipRectRecord(pdev, pco->rclBounds)) return -1;
    DrawClipCacheSet(cache, pco->iUniq, ++m.clipSerial, 1, &pco->rclBounds);
    return 1;
  }
  if (complexity == DC_COMPLEX) {
    // GDI uses iUniq 0 for a clip that must not be cached, so such a path is written each time.
    if (pco->iUniq != 0 && DrawClipCacheFind(cache, pco->iUniq, 3, nullptr)) return 1;
    PATHOBJ* path = CLIPOBJ_ppoGetPath(pco);
    if (!path) return -1;
    BYTE* record = DrawPathRecordWhole(pdev, path, kDrawPathClip);
    // The path belongs to the caller of CLIPOBJ_ppoGetPath and is freed before the result is
    // tested, so the failure return does not leak it.
    EngDeletePath(path);
    if (!record) {
      // The clip in force is no longer known.
      DrawClipCacheClear(cache);
      return -1;
    }
    DrawClipCacheSet(cache, pco->iUniq, ++m.clipSerial, 3, nullptr);
    return 1;
  }
  // No reset is written when no clip is known to be in force.
  if (!cache->valid || cache->kind == 0) return 0;
  if (!DlPutClipReset(&pdev->out)) return -1;
  cache->kind = 0;
  return 0;
}

// Writes the clip as one span per pixel row, spread over as many records as needed. The result is
// the last record, or null on failure and also when no span was found.
BYTE* DrawClipRects(PdevRecord* pdev, CLIPOBJ* pco, const RECTL& target) {
  if (!pco) return nullptr;
  // Coordinates outside the signed 16-bit range need the wide form of the record.
  const bool wide = target.left > 0x7FFF || target.top > 0x7FFF || target.right > 0x7FFF ||
                    target.bottom > 0x7FFF || target.left < -0x8000 || target.top < -0x8000;
  const BYTE wideFlag = wide ? kDlSpanWide : 0;
  auto* spans = static_cast<LONG*>(PoolAlloc(pdev->pool, kDlClipSpansPerRecord * 3 * sizeof(LONG)));
  if (!spans) return nullptr;
  DWORD count = 0;
  bool written = false;
  BYTE* last = nullptr;
  bool failed = false;
  auto flush = [&](BYTE flags) {
    BYTE* r = DlPutClipRects(&pdev->out, static_cast<BYTE>(flags | wideFlag), target, spans, count);
    if (!r) failed = true;
    last = r;
    written = true;
    count = 0;
  };
  CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 0);
  struct {
    ULONG c;
    RECTL r[1];
  } one{};
  BOOL more = TRUE;
  while (more && !failed) {
    more = CLIPOBJ_bEnum(pco, sizeof one, reinterpret_cast<ULONG*>(&one));
    for (ULONG i = 0; i < one.c && i < 1 && !failed; ++i) {
      RECTL rc = one.r[i];
      LONG top = std::min(rc.top, rc.bottom), bottom = std::max(rc.top, rc.bottom);
      LONG left = std::min(rc.left, rc.right), right = std::max(rc.left, rc.right);
      // GDI's right and bottom edges are exclusive, the spans inclusive: columns 2 to 10 over rows
      // 5 to 7 give (5, 2, 9) and (6, 2, 9).
      LONG lastRow = std::max<LONG>(bottom - 1, 0), lastX = std::max<LONG>(right - 1, 0);
      for (LONG y = top; y <= lastRow && !failed; ++y) {
        // A full buffer is written only when another span follows, so the final flush has
        // something to carry kDlSpanLast. One span over the capacity gives a full first record and
        // a last one with a single span.
        if (count == kDlClipSpansPerRecord) flush(written ? kDlSpanMore : kDlSpanFirst);
        if (failed) break;
        spans[count * 3] = y;
        spans[count * 3 + 1] = left;
        spans[count * 3 + 2] = lastX;
        ++count;
      }
    }
  }
  if (!failed && count) flush(static_cast<BYTE>(kDlSpanLast | (written ? kDlSpanMore : kDlSpanFirst)));
  PoolFree(pdev->pool, spans);
  return failed ? nullptr : last;
}
