// The download route: glyph bitmaps from the font engine, sent once per page
// and font; later occurrences refer to the glyph the printer holds.
#include <cstring>

#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"
#include "gr64/text/glyph_cache.h"
#include "gr64/text/glyph_pack.h"
#include "gr64/text/text_geometry.h"
#include "gr64/text/text_out.h"

namespace {

BYTE GlyphFlags(const TextCall& call) { return call.spec.textKind == 3 ? 0x04 : 0x08; }

const GLYPHBITS* BitsOf(TextCall& call, HGLYPH hg) {
  PVOID pv = nullptr;
  if (FONTOBJ_cGetGlyphs(call.font, FO_GLYPHBITS, 1, &hg, &pv) != 1 || !pv) return nullptr;
  const GLYPHBITS* gb = static_cast<GLYPHDATA*>(pv)->gdf.pgb;
  if (!gb || gb->sizlBitmap.cx <= 0 || gb->sizlBitmap.cy <= 0) return nullptr;
  return gb;
}

// A glyph's bitmap as the records carry it: packed when that fits its raw
// size, else the raw rows. The buffer comes from the pool.
struct PackedGlyph {
  PdevRecord* pdev;
  BYTE* buffer = nullptr;
  DlGlyphBitmap bitmap{};

  // False when no buffer could be had.
  bool Make(const GLYPHBITS* gb, LONG left, LONG top) {
    const DWORD w = static_cast<DWORD>(gb->sizlBitmap.cx), h = static_cast<DWORD>(gb->sizlBitmap.cy);
    const DWORD rowBytes = (w + 7) / 8;
    if (h > 0x7FFFFFFFu / rowBytes) return false;
    const DWORD raw = rowBytes * h;
    const DWORD capacity = (raw + 3) & ~3u;
    buffer = static_cast<BYTE*>(PoolAlloc(pdev->pool, capacity));
    if (!buffer) return false;
    std::memset(buffer, 0, capacity);
    DWORD packed = GlyphPackBitmap(pdev, gb->aj, buffer, capacity, h, rowBytes);
    bitmap = DlGlyphBitmap{left, top, w, h, buffer, packed, 2};
    if (packed == 0) {
      std::memcpy(buffer, gb->aj, raw);
      bitmap.length = raw;
      bitmap.packing = 0;
    }
    return true;
  }
  ~PackedGlyph() {
    if (buffer) PoolFree(pdev->pool, buffer);
  }
};

POINTL Reference(const TextCall& call, const POINTL& pos) {
  return TextAscentOrigin(pos, call.ascent, call.spec.escapement);
}

bool UsesCache(const TextCall& call) {
  if (!std::strcmp(call.family, "EUDC") || !std::strcmp(call.face, "EUDC")) return false;
  const LONG a = TextScale(call.xform.eM11, 5000), d = TextScale(call.xform.eM22, 5000);
  return !((a < 0 && d > 0) || (a > 0 && d < 0));
}

// Glyph by glyph: records 0x53 (kept by the printer) with the cache, 0x57
// without it.
BOOL GlyphDownloadRun(TextCall& call, bool useCache) {
  PdevRecord* p = call.pdev;
  const BYTE flags = GlyphFlags(call);
  return TextForEachGlyph(call.str, [&](const TextGlyph& g) -> BOOL {
    const GLYPHBITS* gb = BitsOf(call, g.gp->hg);
    if (!gb) return TRUE;
    const WCHAR ch = TextCharOf(call.str, g.k, g.gp->hg);
    const LONG left = g.pos.x + gb->ptlOrigin.x, top = g.pos.y + gb->ptlOrigin.y;
    const RECTL rect{left, top, left + gb->sizlBitmap.cx, top + gb->sizlBitmap.cy};
    const POINTL ref = Reference(call, g.pos);
    if (useCache) {
      const DWORD bucket = GlyphCacheHash(p, call.fontId, p->glyphGeneration, ch);
      if (GlyphCacheFind(p, bucket, call.fontId, p->glyphGeneration, ch, call.spec.textKind)) {
        DlGlyphBitmap held{
            left, top, static_cast<DWORD>(gb->sizlBitmap.cx), static_cast<DWORD>(gb->sizlBitmap.cy), nullptr,
            0,    0};
        return DlPutGlyph(&p->out, kDlGlyphCached, static_cast<BYTE>(flags | 0x40), rect, ref.x, ref.y, ch,
                          held) != nullptr;
      }
    }
    PackedGlyph pg{p};
    if (!pg.Make(gb, left, top)) {
      GlyphCacheReset(p);  // frees the entries' memory for one more try
      if (!pg.Make(gb, left, top)) return FALSE;
    }
    if (!DlPutGlyph(&p->out, useCache ? kDlGlyphCached : kDlGlyphUncached, flags, rect, ref.x, ref.y, ch,
                    pg.bitmap))
      return FALSE;
    if (useCache) {
      const DWORD bucket = GlyphCacheHash(p, call.fontId, p->glyphGeneration, ch);
      if (!GlyphCacheAdd(p, bucket, call.fontId, p->glyphGeneration, ch, call.spec.textKind))
        GlyphCacheReset(p);
    }
    return TRUE;
  });
}

// The glyphs of the string the printer does not hold yet, as definitions of
// the download font (0x54), each entered in the cache.
BOOL GlyphDownloadDefine(TextCall& call) {
  PdevRecord* p = call.pdev;
  const BYTE flags = GlyphFlags(call);
  return TextForEachGlyph(call.str, [&](const TextGlyph& g) -> BOOL {
    const GLYPHBITS* gb = BitsOf(call, g.gp->hg);
    if (!gb) return TRUE;
    const WCHAR ch = TextCharOf(call.str, g.k, g.gp->hg);
    const DWORD bucket = GlyphCacheHash(p, call.fontId, p->glyphGeneration, ch);
    if (GlyphCacheFind(p, bucket, call.fontId, p->glyphGeneration, ch, call.spec.textKind)) return TRUE;
    PackedGlyph pg{p};
    if (!pg.Make(gb, 0, 0)) return FALSE;
    if (!DlPutGlyphDefine(&p->out, flags, ch, pg.bitmap)) return FALSE;
    return GlyphCacheAdd(p, bucket, call.fontId, p->glyphGeneration, ch, call.spec.textKind) != nullptr;
  });
}

// The string as one run of the download font's glyphs (0x55).
BOOL GlyphDownloadString(TextCall& call) {
  PdevRecord* p = call.pdev;
  STROBJ* str = call.str;
  if (!GlyphDownloadDefine(call)) {
    GlyphCacheReset(p);
    return GlyphDownloadRun(call, false);
  }
  const ULONG n = str->cGlyphs;
  if (n == 0) return TRUE;
  if (n > 0x7FFFFFFFu / 6) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  auto* entries = static_cast<DlGlyphRunEntry*>(PoolAlloc(p->pool, sizeof(DlGlyphRunEntry) * n));
  if (!entries) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  POINTL start{str->rclBkGround.left, str->rclBkGround.top};
  POINTL last = start;
  bool fits = true;
  ULONG count = 0;
  TextForEachGlyph(str, [&](const TextGlyph& g) -> BOOL {
    if (count >= n) return FALSE;
    DlGlyphRunEntry& e = entries[count++];
    e = DlGlyphRunEntry{0, 0, TextCharOf(str, g.k, g.gp->hg)};
    const GLYPHBITS* gb = BitsOf(call, g.gp->hg);
    if (!gb) return TRUE;
    const POINTL b{g.pos.x + gb->ptlOrigin.x, g.pos.y + gb->ptlOrigin.y};
    if (g.k == 0) {
      start = b;
    } else {
      const LONGLONG dx = static_cast<LONGLONG>(b.x) - last.x, dy = static_cast<LONGLONG>(b.y) - last.y;
      if (dx > 32767 || dx < -32768 || dy > 32767 || dy < -32768) fits = false;
      e.dx = static_cast<SHORT>(dx);
      e.dy = static_cast<SHORT>(dy);
    }
    last = b;
    return TRUE;
  });
  BOOL ok;
  if (!fits) {
    // A distance the run cannot hold: every glyph with its own bitmap.
    ok = GlyphDownloadRun(call, false);
  } else {
    ok = DlPutGlyphRun(&p->out, GlyphFlags(call), str->rclBkGround, start.x, start.y, entries, count) !=
         nullptr;
  }
  PoolFree(p->pool, entries);
  return ok;
}

}  // namespace

BOOL GlyphDownloadChoose(TextCall& call) {
  const bool useCache = UsesCache(call);
  if (!useCache || call.spec.escapement != 0 || (call.str->flAccel & SO_VERTICAL))
    return GlyphDownloadRun(call, useCache);
  return GlyphDownloadString(call);
}
