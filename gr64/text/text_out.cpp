// DrvTextOut and the routes of the vector mode.
#include "gr64/text/text_out.h"

#include <cstring>

#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"
#include "gr64/text/glyph_cache.h"
#include "gr64/text/text_convert.h"
#include "gr64/text/text_geometry.h"
#include "gr64/text/text_state.h"

namespace {

// The resident faces of the printer, in Shift-JIS: Mincho, half-width
// katakana Gothic, and their vertical "@" forms.
const char kMincho[] = "\x96\xBE\x92\xA9";
const char kGothic[] = "\xBA\xDE\xBC\xAF\xB8";
const char kMinchoV[] = "@\x96\xBE\x92\xA9";
const char kGothicV[] = "@\xBA\xDE\xBC\xAF\xB8";
const char kFullWidthDfg[] = "\x82\x63\x82\x65\x82\x66";

bool IsEmpty(const RECTL& r) { return r.left == r.right || r.top == r.bottom; }

// A name of the metrics, when it lies inside them and ends there.
const WCHAR* NameOf(const IFIMETRICS* ifi, PTRDIFF offset) {
  // The sign is tested before the cast to unsigned; a negative offset would otherwise turn into a
  // huge one.
  if (offset <= 0 || static_cast<ULONG>(offset) >= ifi->cjThis || ifi->cjThis < sizeof(IFIMETRICS))
    return nullptr;
  const BYTE* base = reinterpret_cast<const BYTE*>(ifi);
  // Counts only whole characters up to the end of the metrics, so the search for the terminator
  // stays inside cjThis.
  const ULONG room = (ifi->cjThis - static_cast<ULONG>(offset)) / sizeof(WCHAR);
  const WCHAR* name = reinterpret_cast<const WCHAR*>(base + offset);
  for (ULONG i = 0; i < room; ++i)
    if (name[i] == 0) return name;
  return nullptr;
}

// The buffer must hold kTextNameChars * 2 + 1 bytes: two for each character and the terminator. A
// missing name becomes an empty string, so later comparisons need no null test.
void ConvertName(const WCHAR* name, char* out) {
  out[0] = 0;
  if (!name) return;
  TextWideToMultiByte(name, TextWideLength(name, kTextNameChars), out, kTextNameChars * 2 + 1,
                      SHIFTJIS_CHARSET);
}

bool Contains(const char* s, const char* part) { return std::strstr(s, part) != nullptr; }

bool ContainsWide(const WCHAR* s, const WCHAR* part) {
  if (!s) return false;
  for (; *s; ++s) {
    // The comparison cannot run past the end of s: its terminator differs from every character of
    // part before part's own end.
    int i = 0;
    while (part[i] && s[i] == part[i]) ++i;
    if (!part[i]) return true;
  }
  return false;
}

bool AllDigits(const char* s) {
  // An empty name does not count as digits, so a font without a family name is not forced to
  // outlines by this test.
  if (!*s) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// Compares only the signs of the two diagonal terms. The factor 5,000 lets small scales survive
// the truncation: 0.01 becomes 50. A term of 0, as in a quarter turn, is not treated as mirrored.
bool Mirrored(const XFORML& m) {
  const LONG a = TextScale(m.eM11, 5000), d = TextScale(m.eM22, 5000);
  return (a < 0 && d > 0) || (a > 0 && d < 0);
}

void AppendId(char* name, DWORD id) {
  static const char kHex[] = "0123456789abcdef";
  size_t n = std::strlen(name);
  char digits[9];
  int d = 0;
  // Digits come out lowest first and are written back in reverse: 0x1a3 appends "_1a3", and 0
  // still appends "_0".
  do {
    digits[d++] = kHex[id & 0xF];
    id >>= 4;
  } while (id && d < 8);
  // The name stays as it is when the underscore, the digits and the terminator do not all fit.
  if (n + 1 + d >= kTextNameField) return;
  name[n++] = '_';
  while (d) name[n++] = digits[--d];
  name[n] = 0;
}

// The font state: TRUE when the font of the call is the one in force (nothing
// to write), else takes it.
bool FontInForce(TextCall& call) {
  // The new font is noted before its record is written. A caller whose record then fails must
  // clear `sent`, or the next call would rely on a font that never reached the stream.
  FontStateMemo& fs = call.pdev->fontState;
  if (fs.sent && fs.fontId == call.fontId && fs.flags == call.spec.textKind) return true;
  fs.sent = 1;
  fs.fontId = call.fontId;
  fs.flags = call.spec.textKind;
  return false;
}

void FillSpec(TextCall& call) {
  DlFontSpec& s = call.spec;
  // Needs the transform, metrics and names of the call to be filled in already. The family and
  // face entries refer to the call's own buffers, so an id that TextChooseMethod appends later
  // shows up in the record too.
  std::memset(&s, 0, sizeof s);
  s.italicSim = (call.font->flFontType & FO_SIM_ITALIC) ? 1 : 0;
  s.boldSim = s.secondBold = (call.font->flFontType & FO_SIM_BOLD) ? 1 : 0;
  s.vertical = (call.str->flAccel & SO_VERTICAL) ? 1 : 0;
  s.charset = call.ifi->jWinCharSet;
  s.pitchAndFamily = call.ifi->jWinPitchAndFamily;
  s.weight = static_cast<SHORT>(call.ifi->usWinWeight);
  s.escapement = TextEscapement(call.xform);
  s.sizeA = static_cast<SHORT>(call.emHeight);
  s.sizeB = static_cast<SHORT>(call.emWidth);
  s.familyName = call.family;
  s.faceName = call.face;
  s.valueD = static_cast<SHORT>(call.ifi->wcDefaultChar);
  s.textKind = (call.str->flAccel & SO_GLYPHINDEX_TEXTOUT) ? 3 : 2;
}

BOOL PutRect(PdevRecord* p, const RECTL& r) { return DlPutRect(&p->out, r, r, kDlRectFill) != nullptr; }

}  // namespace

WCHAR TextCharOf(const STROBJ* str, ULONG k, HGLYPH hg) {
  // Without the original characters the low 16 bits of the glyph handle stand in.
  if (str->pwszOrg && k < str->cGlyphs) return str->pwszOrg[k];
  return static_cast<WCHAR>(hg);
}

bool TextIsResidentFace(const char* name) {
  return !std::strcmp(name, kMincho) || !std::strcmp(name, kGothic) || !std::strcmp(name, kMinchoV) ||
         !std::strcmp(name, kGothicV);
}

// Settles fontKind, from which DrvTextOut picks its route: 2 writes characters, 4 writes outlines.
// The tests run in sequence and a later one can overrule an earlier one, so their order matters.
BOOL TextChooseMethod(TextCall& call) {
  PdevRecord* p = call.pdev;
  const IFIMETRICS* ifi = call.ifi;
  const bool newSystem = p->systemVersion.dwMajorVersion >= 6;
  BYTE kind = 2;
  // The bit 0x8 matters only before major version 6: an fsType of 0x8 gives kind 4 there and
  // leaves kind 2 on newer systems.
  if (newSystem ? (ifi->fsType & 0x4) : (ifi->fsType & 0xC)) kind = 4;
  if (Mirrored(call.xform)) kind = 4;
  const WCHAR kGaiji[] = {0x5916, 0x5B57, 0};  // the names of user-defined characters
  const WCHAR* wide[2] = {NameOf(ifi, ifi->dpwszFamilyName), NameOf(ifi, ifi->dpwszFaceName)};
  const char* names[2] = {call.family, call.face};
  bool eudc = false;
  for (int i = 0; i < 2; ++i) {
    if (!std::strcmp(names[i], "EUDC")) {
      eudc = true;
      // This is the one test that can take a 4 back to 2; the tests after it may still raise it
      // again.
      if (p->frontFunc80)
        kind = 4;
      else if (kind == 4)
        kind = 2;
    }
    // The length leaves out the terminator, so this matches names that merely begin with the text.
    if (!std::strncmp(names[i], kFullWidthDfg, sizeof kFullWidthDfg - 1)) kind = 4;
    if (p->frontFunc80 && ContainsWide(wide[i], kGaiji)) kind = 4;
  }
  if (newSystem) {
    if (Contains(call.family, ".tmp") || Contains(call.family, ".TMP") || Contains(call.family, "___") ||
        AllDigits(call.family))
      kind = 4;
  } else if (Contains(call.family, ".tmp") || Contains(call.family, ".TMP")) {
    kind = 4;
  }
  if ((p->printMethod == 5 || p->apiUse || p->coreHook) &&
      (Contains(call.face, ".tmp") || Contains(call.face, ".TMP")))
    kind = 4;
  if (call.str->flAccel & SO_GLYPHINDEX_TEXTOUT) {
    kind = 4;
    call.spec.textKind = 3;
  } else {
    call.spec.textKind = 2;
  }
  bool privateUse = false;
  // Looks for characters of Unicode's private use area, whose shapes depend on the font.
  if (p->frontFunc80 && call.str->pwszOrg)
    for (ULONG k = 0; k < call.str->cGlyphs; ++k)
      if (call.str->pwszOrg[k] >= 0xE000 && call.str->pwszOrg[k] <= 0xF8FF) privateUse = true;
  if (privateUse) kind = 4;
  call.spec.fontKind = kind;
  bool renamed = false;
  // The id sets apart fonts that share a name but differ in their realization.
  if ((privateUse || eudc) && kind == 4) {
    AppendId(call.family, call.fontId);
    AppendId(call.face, call.fontId);
    renamed = true;
  }
  BOOL ok = TRUE;
  // The selection is written only when the font differs from the one noted; a failed write
  // withdraws the note.
  if (!FontInForce(call) && !DlPutFontSelect(&p->out, call.spec)) {
    p->fontState.sent = 0;
    ok = FALSE;
  }
  // The renaming can depend on the characters of this one call, so the next call must select its
  // font afresh.
  if (renamed) p->fontState.sent = 0;
  return ok;
}

// Kind 2 selects a face the printer has; kind 5 defines a font whose glyphs DrvTextOut then passes
// to GlyphDownloadChoose. The kind is set before the early return because DrvTextOut reads it even
// when no record is needed.
BOOL TextMapResidentFont(TextCall& call) {
  PdevRecord* p = call.pdev;
  call.spec.fontKind =
      (TextIsResidentFace(call.family) || TextIsResidentFace(call.face)) ? static_cast<BYTE>(2) : 5;
  if (FontInForce(call)) return TRUE;
  BYTE* r =
      call.spec.fontKind == 2 ? DlPutFontSelect(&p->out, call.spec) : DlPutFontDefine(&p->out, call.spec);
  if (!r) {
    p->fontState.sent = 0;
    return FALSE;
  }
  return TRUE;
}

// The general form: one record for each character, with a cell of the em size. It works for any
// angle and spacing, and stops at the first record that fails.
BOOL TextPutRunPositions(TextCall& call, const POINTL* positions, const WCHAR* chars, ULONG count) {
  for (ULONG k = 0; k < count; ++k) {
    // A caller's glyph may lie anywhere: its cell stays within the range of
    // the coordinates rather than wrapping round.
    const POINTL at = TextAscentOrigin(positions[k], call.ascent, call.spec.escapement);
    const RECTL cell{at.x, at.y, TextClampLong(LONGLONG{at.x} + call.emWidth),
                     TextClampLong(LONGLONG{at.y} + call.emHeight)};
    if (!DlPutTextPos(&call.pdev->out, cell, at.x, at.y, chars[k])) return FALSE;
  }
  return TRUE;
}

// Writes the string in the shortest form its placement allows: one common advance, one advance for
// each character, or a separate position for each character.
BOOL TextPutCharRun(TextCall& call) {
  PdevRecord* p = call.pdev;
  STROBJ* str = call.str;
  const ULONG n = str->cGlyphs;
  if (n == 0) return TRUE;
  // Keeps the sizes below within 32 bits: 8 bytes for each position come to at most 0x7FFFFFF8.
  if (n > 0x0FFFFFFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  // The characters: the string's own, or the glyph handles without one.
  auto* chars = static_cast<WCHAR*>(PoolAlloc(p->pool, sizeof(WCHAR) * n));
  auto* pos = static_cast<POINTL*>(PoolAlloc(p->pool, sizeof(POINTL) * n));
  auto* adv = static_cast<SHORT*>(PoolAlloc(p->pool, sizeof(SHORT) * n));
  // The three buffers belong to this function, so each exit after this point has to call release.
  auto release = [&] {
    PoolFree(p->pool, chars);
    PoolFree(p->pool, pos);
    PoolFree(p->pool, adv);
  };
  if (!chars || !pos || !adv) {
    release();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  // One past the index of the last glyph delivered. If the enumeration ends early, the other
  // characters take the last known position: with 3 of 5 delivered, entries 3 and 4 copy entry 2.
  ULONG got = 0;
  TextForEachGlyph(str, [&](const TextGlyph& g) {
    if (g.k >= n) return FALSE;
    chars[g.k] = TextCharOf(str, g.k, g.gp->hg);
    pos[g.k] = g.gp->ptl;
    got = g.k + 1;
    return TRUE;
  });
  for (ULONG k = got; k < n; ++k) chars[k] = TextCharOf(str, k, 0), pos[k] = pos[got ? got - 1 : 0];
  BOOL ok;
  const bool fits = n <= 0xFFFF;  // the string record counts its characters in 16 bits
  if (fits && (str->flAccel & SO_FLAG_DEFAULT_PLACEMENT) && str->ulCharInc != 0) {
    // A fixed increment describes the whole string, so the glyph positions are not consulted; a
    // reversed string runs with a negative advance.
    SHORT one = static_cast<SHORT>(str->ulCharInc);
    if (str->flAccel & SO_REVERSED) one = static_cast<SHORT>(-one);
    ok = DlPutGlyphString(&p->out, str->rclBkGround, str->rclBkGround.left, str->rclBkGround.top, &one, 1,
                          chars, n) != nullptr;
  } else if (fits && call.spec.escapement == 0 && (str->flAccel & (SO_HORIZONTAL | SO_VERTICAL))) {
    const bool vertical = (str->flAccel & SO_VERTICAL) != 0;
    // Advances can replace positions only if every glyph was delivered, all lie on one line, and
    // each step fits 16 bits. Positions 100, 112 and 130 at equal y give the advances 12, 18 and
    // 0.
    bool regular = got == n;
    for (ULONG k = 0; regular && k + 1 < n; ++k) {
      const LONGLONG along = vertical ? static_cast<LONGLONG>(pos[k + 1].y) - pos[k].y
                                      : static_cast<LONGLONG>(pos[k + 1].x) - pos[k].x;
      const bool same = vertical ? pos[k + 1].x == pos[k].x : pos[k + 1].y == pos[k].y;
      if (!same || along > 32767 || along < -32767) regular = false;
      adv[k] = static_cast<SHORT>(along);
    }
    if (regular) {
      // The last character has no successor to measure to.
      adv[n - 1] = 0;
      LONG x = got ? pos[0].x : str->rclBkGround.left;
      // Glyph positions lie on the baseline while the record starts at the top of the cell.
      // Subtracting the plain ascent is enough because this branch requires an escapement of 0.
      LONG y = got ? TextClampLong(LONGLONG{pos[0].y} - call.ascent) : str->rclBkGround.top;
      ok = DlPutGlyphString(&p->out, str->rclBkGround, x, y, adv, n, chars, n) != nullptr;
    } else {
      ok = TextPutRunPositions(call, pos, chars, n);
    }
  } else {
    ok = TextPutRunPositions(call, pos, chars, n);
  }
  release();
  return ok;
}

namespace {

// The outline data of a glyph path: the data word count, then each subpath
// {segment count, start point, segments}, points in 28.4 relative to `origin`.
struct OutlineBuilder {
  PdevRecord* pdev;
  POINTFIX origin;
  // Taken from the device's pool by Build and given back by the destructor, so the builder must
  // outlive the call that writes the record.
  BYTE* data = nullptr;
  // Remains 0 for an empty outline, which tells TextPutOutlineRun that there is nothing to write.
  DWORD bytes = 0;

  // Counts (first pass) or writes (second pass) the path.
  DWORD Walk(PATHOBJ* ppo, BYTE* out, DWORD* words) {
    // Writing starts at byte 4 because Build fills in the word count last. That count leaves
    // itself out: one subpath with two lines has 3 + 2 * 3 = 9 words in 40 bytes.
    DWORD at = 4, subpaths = 0, segAt = 0, segCount = 0, dataWords = 0;
    // The position advances without a buffer too, which is how the first pass measures the size.
    auto put = [&](DWORD v) {
      if (out) std::memcpy(out + at, &v, 4);
      at += 4;
    };
    // The number of segments is known only once the subpath ends, so it is patched over the 0
    // written at its start. This must happen before segAt and segCount move on to the next
    // subpath.
    auto endSub = [&] {
      if (subpaths && out) std::memcpy(out + segAt, &segCount, 4);
    };
    PATHOBJ_vEnumStart(ppo);
    BOOL more;
    do {
      PATHDATA pd{};
      more = PATHOBJ_bEnum(ppo, &pd);
      // In this loop `continue` goes on to test `more`, so skipping a batch does not lose the end
      // of the path.
      if (!pd.pptfx) continue;
      ULONG i = 0;
      // A subpath may stretch over several batches; one without this flag adds its segments to the
      // subpath already open.
      if (pd.flags & PD_BEGINSUBPATH) {
        if (pd.count == 0) continue;
        endSub();
        ++subpaths;
        segCount = 0;
        segAt = at;
        put(0);
        put(static_cast<DWORD>(pd.pptfx[0].x - origin.x));
        put(static_cast<DWORD>(pd.pptfx[0].y - origin.y));
        dataWords += 3;
        i = 1;
      }
      if (!subpaths) continue;
      const bool curves = (pd.flags & PD_BEZIERS) != 0;
      while (i < pd.count) {
        // A curve takes three points. Fewer left over are written as lines: five points make one
        // curve and two lines.
        if (curves && i + 3 <= pd.count) {
          put(1);
          for (int c = 0; c < 3; ++c) {
            put(static_cast<DWORD>(pd.pptfx[i + c].x - origin.x));
            put(static_cast<DWORD>(pd.pptfx[i + c].y - origin.y));
          }
          i += 3;
          dataWords += 7;
        } else {
          put(0);
          put(static_cast<DWORD>(pd.pptfx[i].x - origin.x));
          put(static_cast<DWORD>(pd.pptfx[i].y - origin.y));
          ++i;
          dataWords += 3;
        }
        ++segCount;
      }
    } while (more);
    endSub();
    if (subpaths > 1) ++dataWords;
    *words = dataWords;
    return subpaths ? at : 0;
  }

  // Walks the path twice, first to learn the size and then to fill a buffer of exactly that size.
  // An empty path counts as success; a failed allocation does not.
  bool Build(PATHOBJ* ppo) {
    DWORD words = 0;
    const DWORD n = Walk(ppo, nullptr, &words);
    if (n == 0) return true;  // an empty outline: no record
    data = static_cast<BYTE*>(PoolAlloc(pdev->pool, n));
    if (!data) return false;
    bytes = Walk(ppo, data, &words);
    std::memcpy(data, &words, 4);
    return bytes == n;
  }
  ~OutlineBuilder() {
    if (data) PoolFree(pdev->pool, data);
  }
};

}  // namespace

// Asks the font for one glyph path at a time and writes it as its own record, so this route
// depends on neither resident nor downloaded fonts.
BOOL TextPutOutlineRun(TextCall& call) {
  PdevRecord* p = call.pdev;
  return TextForEachGlyph(call.str, [&](const TextGlyph& g) -> BOOL {
    HGLYPH hg = g.gp->hg;
    PVOID pv = nullptr;
    if (FONTOBJ_cGetGlyphs(call.font, FO_PATHOBJ, 1, &hg, &pv) != 1 || !pv) return FALSE;
    PATHOBJ* ppo = static_cast<GLYPHDATA*>(pv)->gdf.ppo;
    if (!ppo) return FALSE;
    RECTFX b{};
    PATHOBJ_vGetBounds(ppo, &b);
    // Bounds are in sixteenths of a pixel and are rounded down, matching the origin below. A left
    // edge of -20 gives pixel -2 and origin -32, so that edge is stored as 12, and -2 + 12/16 is
    // again -1.25.
    const LONG x = (b.xLeft >> 4) + g.pos.x, y = (b.yTop >> 4) + g.pos.y;
    const RECTL rect{x, y, x + ((b.xRight - b.xLeft) >> 4), y + ((b.yBottom - b.yTop) >> 4)};
    // Points relative to the glyph's origin: the whole pixel of the bounds' corner.
    OutlineBuilder ob{p, POINTFIX{static_cast<FIX>(b.xLeft & ~0xF), static_cast<FIX>(b.yTop & ~0xF)}};
    if (!ob.Build(ppo)) return FALSE;
    // A glyph without an outline, such as a space, succeeds without a record.
    if (!ob.bytes) return TRUE;
    return DlPutGlyphOutline(&p->out, rect, x, y, TextCharOf(call.str, g.k, hg), ob.data, ob.bytes) !=
           nullptr;
  });
}

// Draws in a fixed order: clip, opaque rectangle, foreground brush, text, then the extra
// rectangles. Each step that fails ends the call with FALSE, while records already written are not
// taken back here.
BOOL APIENTRY DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                         RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                         MIX mix) {
  PdevRecord* p = pso && pstro && pfo ? PdevOfSurface(pso) : nullptr;
  const IFIMETRICS* ifi = p ? FONTOBJ_pifi(pfo) : nullptr;
  if (!p || !ifi) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (p->noOutput) return TRUE;
  if (p->state & kPdevWriteFailed) return FALSE;
  // In raster mode the engine draws the string, and a missing brush origin is replaced by (0, 0).
  if (p->rasterMode) {
    POINTL zero{0, 0};
    return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque,
                      pptlOrg ? pptlOrg : &zero, mix);
  }
  if (DrawClipState(p, pco) == -1) return FALSE;
  if (pboOpaque && prclOpaque && !IsEmpty(*prclOpaque)) {
    // The opaque rectangle: its brush's colour under the mix, as a filled rectangle.
    if (!TextBrushState(p, pso, pboOpaque, pptlOrg, mix, false) || !PutRect(p, *prclOpaque)) return FALSE;
  }
  // Set after the opaque rectangle because that one installs its own brush; in the other order the
  // text would take the background's colour.
  if (!TextBrushState(p, pso, pboFore, pptlOrg, mix, true)) return FALSE;

  TextCall call{};
  call.pdev = p;
  call.str = pstro;
  call.font = pfo;
  call.ifi = ifi;
  call.fontId = pfo->iUniq;
  call.generation = p->glyphGeneration;
  XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
  // The identity serves when the font offers no transform, so the metrics below then stay in font
  // units.
  call.xform = XFORML{1, 0, 0, 1, 0, 0};
  if (pxo) XFORMOBJ_iGetXform(pxo, &call.xform);
  const XFORML& m = call.xform;
  // Widths use the transform's first row and heights its second. Both are vector lengths, so a
  // rotated font keeps its size: after a quarter turn eM11 is 0 and eM12 carries the width.
  call.emWidth = TextScaledMetric(ifi->fwdUnitsPerEm, m.eM11, m.eM12);
  call.ascent = TextScaledMetric(ifi->fwdWinAscender, m.eM21, m.eM22);
  call.descent = TextScaledMetric(ifi->fwdWinDescender, m.eM21, m.eM22);
  call.emHeight = TextScaledMetric(ifi->fwdUnitsPerEm, m.eM21, m.eM22);
  ConvertName(NameOf(ifi, ifi->dpwszFamilyName), call.family);
  ConvertName(NameOf(ifi, ifi->dpwszFaceName), call.face);
  FillSpec(call);

  BOOL ok;
  // The first route chooses between characters and outlines. The second is taken only with
  // textAsBitmap set and none of the three other conditions true; it uses a resident face or
  // downloads glyphs.
  if (!p->textAsBitmap || p->printMethod == 5 || p->apiUse || p->coreHook) {
    ok = TextChooseMethod(call) && (call.spec.fontKind == 2 ? TextPutCharRun(call) : TextPutOutlineRun(call));
  } else {
    ok = TextMapResidentFont(call) &&
         (call.spec.fontKind == 2 ? TextPutCharRun(call) : GlyphDownloadChoose(call));
  }
  if (!ok) return FALSE;
  // Underline and strike-out, up to the first empty rectangle.
  for (RECTL* r = prclExtra; r && !IsEmpty(*r); ++r)
    if (!PutRect(p, *r)) return FALSE;
  return TRUE;
}
