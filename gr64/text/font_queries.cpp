// The device-font hooks and the device-font table.
#include <cstring>

#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"
#include "gr64/text/font_table.h"
#include "gr64/text/text_geometry.h"

namespace {

// One zero-filled pair, the end mark of a kerning list, so a query for pairs gets an empty list
// rather than an error.
const FD_KERNINGPAIR kNoKerningPairs[1] = {};

DeviceFontTable* TableOf(PdevRecord* p) {
  return p ? static_cast<DeviceFontTable*>(p->deviceFonts) : nullptr;
}

// Rounds a 28.4 value to a whole pixel, halves upward: 24 (1.5 pixels) becomes 32 (2.0), and -24
// becomes -16.
LONG Snap(LONG f) { return (f + 8) & ~0xF; }

// The font transform applied to a vector: 28.4 (fixed) or whole units.
POINTL Apply(XFORMOBJ* pxo, ULONG mode, LONG x, LONG y) {
  POINTL in{x, y}, out{0, 0};
  // Without a transform, or when it fails, the vector is zero and the sizes derived from it come
  // out as 0.
  if (!pxo || !XFORMOBJ_bApplyXform(pxo, mode, 1, &in, &out)) return POINTL{0, 0};
  return out;
}
LONG Len(POINTL v) { return TextHypot(v.x, v.y); }

}  // namespace

DeviceFont* TextFontTableItem(DeviceFontTable* table, ULONG index) {
  // The array size is tested besides count, so a count that is too large cannot lead past the last
  // entry.
  if (!table || index == 0 || index > table->count || index > kDeviceFontsMax) return nullptr;
  return &table->fonts[index - 1];
}

IFIMETRICS* TextFontMetrics(const DeviceFont* font) {
  if (!font || !font->data || font->size < 8) return nullptr;
  DWORD offset;
  std::memcpy(&offset, font->data + 4, 4);
  // The first test keeps the unsigned subtraction in the second from wrapping; the last one keeps
  // the metrics aligned for direct access. The result points into the font's data and lives only
  // as long as that.
  if (offset > font->size || font->size - offset < sizeof(IFIMETRICS) || offset % 4) return nullptr;
  return reinterpret_cast<IFIMETRICS*>(font->data + offset);
}

FD_GLYPHSET* TextGlyphSetFromImage(PdevRecord* pdev, const void* image, ULONG size) {
  const ULONG head = offsetof(FD_GLYPHSET, awcrun);
  if (!image || size < head) return nullptr;
  auto* set = static_cast<FD_GLYPHSET*>(PoolAlloc(pdev->pool, size));
  if (!set) return nullptr;
  std::memcpy(set, image, size);
  const ULONG runs = set->cRuns;
  // Divides the room instead of multiplying the run count, which could overflow for a damaged
  // image.
  bool ok = runs <= (size - head) / sizeof(WCRUN);
  BYTE* handles = reinterpret_cast<BYTE*>(set) + head + static_cast<SIZE_T>(runs) * sizeof(WCRUN);
  ULONG left = ok ? size - head - runs * static_cast<ULONG>(sizeof(WCRUN)) : 0;
  for (ULONG i = 0; ok && i < runs; ++i) {
    const ULONG bytes = static_cast<ULONG>(set->awcrun[i].cGlyphs) * sizeof(HGLYPH);
    if (bytes > left) {
      ok = false;
      break;
    }
    // Handle arrays follow the runs back to back, so each run's pointer is set to its place in
    // this copy: a run of 10 glyphs moves the next one on by 40 bytes.
    set->awcrun[i].phg = reinterpret_cast<HGLYPH*>(handles);
    handles += bytes;
    left -= bytes;
  }
  if (!ok) {
    PoolFree(pdev->pool, set);
    return nullptr;
  }
  return set;
}

FD_GLYPHSET* TextLoadGlyphSet(PdevRecord* pdev, HMODULE module, int id) {
  ULONG size = 0;
  void* image = EngFindResource(module, id, kGlyphSetResourceType, &size);
  return image ? TextGlyphSetFromImage(pdev, image, size) : nullptr;
}

FD_GLYPHSET* TextGlyphSetOfFont(PdevRecord* pdev, DeviceFontTable* table, ULONG index) {
  DeviceFont* font = TextFontTableItem(table, index);
  if (!font) return nullptr;
  switch (font->glyphSetType) {
    case 0:
    case 1:
      // Types 0 and 1 share one loaded set, and for type 1 slot 1 gets the same pointer. A failed
      // load leaves the slot null, so the next query tries again.
      if (!table->sets[0]) table->sets[0] = TextLoadGlyphSet(pdev, table->module, 2);
      if (font->glyphSetType == 1) table->sets[1] = table->sets[0];
      return table->sets[0];
    case 2:
    case 3: {
      const DWORD slot = font->glyphSetType;
      if (!table->sets[slot]) table->sets[slot] = TextLoadGlyphSet(pdev, table->module, 3);
      return table->sets[slot];
    }
    default:
      return nullptr;
  }
}

LONG TextGlyphWidth(const IFIMETRICS* ifi, HGLYPH hg) {
  // Handle 0x8540 takes the average width, 0x8641 the largest increment.
  if (hg < 256 || hg == 0x8640 || (hg >> 8) == 0x85) return ifi->fwdAveCharWidth;
  return ifi->fwdMaxCharInc;
}

void TextFreeFontTable(PdevRecord* pdev, DeviceFontTable* table) {
  if (!table) return;
  for (DWORD i = 0; i < kGlyphSetSlots; ++i) {
    FD_GLYPHSET* set = table->sets[i];
    if (!set) continue;
    // Slots may share a set, as 0 and 1 do, so later copies of the pointer are cleared before the
    // set is freed once.
    for (DWORD j = i + 1; j < kGlyphSetSlots; ++j)
      if (table->sets[j] == set) table->sets[j] = nullptr;
    PoolFree(pdev->pool, set);
    table->sets[i] = nullptr;
  }
  const DWORD fonts = table->count < kDeviceFontsMax ? table->count : kDeviceFontsMax;
  for (DWORD i = 0; i < fonts; ++i) PoolFree(pdev->pool, table->fonts[i].data);
  PoolFree(pdev->pool, table);
}

// Glyph bitmaps from the font engine, always; a PDEV that is not one is refused.
ULONG APIENTRY DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ*) {
  if (!PdevOfHandle(dhpdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FO_HGLYPHS;
  }
  return FO_GLYPHBITS;
}

PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG_PTR* pid) {
  PdevRecord* p = PdevOfHandle(dhpdev);
  // The caller gets a pointer into the table's own font data, not a copy, so it is valid until
  // TextFreeFontTable.
  IFIMETRICS* ifi = p ? TextFontMetrics(TextFontTableItem(TableOf(p), iFace)) : nullptr;
  if (!ifi) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (pid) *pid = 0;
  return ifi;
}

PVOID APIENTRY DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG iMode, ULONG_PTR* pid) {
  PdevRecord* p = PdevOfHandle(dhpdev);
  DeviceFontTable* table = TableOf(p);
  PVOID tree = nullptr;
  // Kerning is answered without looking at iFace. Other modes, and fonts whose glyph set cannot be
  // had, end in the error below.
  if (table && iMode == QFT_KERNPAIRS)
    tree = const_cast<FD_KERNINGPAIR*>(kNoKerningPairs);
  else if (table && iMode == QFT_GLYPHSET)
    tree = TextGlyphSetOfFont(p, table, iFace);
  if (!tree) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (pid) *pid = 0;
  return tree;
}

LONG APIENTRY DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                               ULONG cjSize) {
  PdevRecord* p = PdevOfHandle(dhpdev);
  const IFIMETRICS* ifi = p && pfo ? TextFontMetrics(TextFontTableItem(TableOf(p), pfo->iFace)) : nullptr;
  if (!ifi || (iMode != QFD_GLYPHANDBITMAP && iMode != QFD_MAXEXTENTS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<LONG>(FD_ERROR);
  }
  XFORMOBJ* pxo = FONTOBJ_pxoGetXform(pfo);
  const RECTL& box = ifi->rclFontBox;
  if (iMode == QFD_GLYPHANDBITMAP) {
    if (!pgd) return 0;
    const LONG w = TextGlyphWidth(ifi, hg);
    std::memset(pgd, 0, sizeof *pgd);
    pgd->hg = hg;
    // Lengths lose the sign, so it is put back from the font box's own edges below.
    const LONG bottom = Snap(Len(Apply(pxo, XF_LTOFX, 0, box.bottom)));
    const LONG top = Snap(Len(Apply(pxo, XF_LTOFX, 0, box.top)));
    pgd->fxInkBottom = box.bottom < 0 ? -bottom : bottom;
    pgd->fxInkTop = box.top < 0 ? -top : top;
    // Transforming 4,096 units and shifting by 12 afterwards keeps fractions that a single glyph's
    // width would lose to rounding. With s = 3,277 and w = 500, 1,638,500 >> 12 is 400, or 25
    // pixels.
    const POINTL base = Apply(pxo, XF_LTOFX, 4096, 0);
    const LONG s = Len(base);
    pgd->fxD = pgd->fxAB = Snap(static_cast<LONG>((static_cast<LONGLONG>(w) * s) >> 12));
    pgd->fxA = 0;
    // The advance vector in the high halves, the low halves 0.
    pgd->ptqD.x.QuadPart =
        static_cast<LONGLONG>(Snap(static_cast<LONG>((static_cast<LONGLONG>(base.x) * w) >> 12))) *
        4294967296LL;
    pgd->ptqD.y.QuadPart =
        static_cast<LONGLONG>(Snap(static_cast<LONG>((static_cast<LONGLONG>(base.y) * w) >> 12))) *
        4294967296LL;
    return 0;
  }
  // A null buffer asks for the size needed.
  if (!pv) return sizeof(FD_DEVICEMETRICS);
  if (cjSize < sizeof(FD_DEVICEMETRICS)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<LONG>(FD_ERROR);
  }
  auto* dm = static_cast<FD_DEVICEMETRICS*>(pv);
  std::memset(dm, 0, sizeof *dm);
  dm->flRealizedType = 0;
  const POINTL base = Apply(pxo, XF_LTOFX, 1000, 0), up = Apply(pxo, XF_LTOFX, 0, -1000);
  const LONG lb = Len(base), lu = Len(up);
  // Dividing by the length gives unit vectors: (600, 800) of length 1,000 becomes (0.6, 0.8). A
  // zero length falls back to unrotated text, (1, 0) and (0, -1).
  dm->pteBase.x = lb ? static_cast<FLOATL>(base.x) / lb : 1;
  dm->pteBase.y = lb ? static_cast<FLOATL>(base.y) / lb : 0;
  dm->pteSide.x = lu ? static_cast<FLOATL>(up.x) / lu : 0;
  dm->pteSide.y = lu ? static_cast<FLOATL>(up.y) / lu : -1;
  dm->cxMax = static_cast<ULONG>(Len(Apply(pxo, XF_LTOL, ifi->fwdMaxCharInc, 0)));
  dm->lD = (ifi->flInfo & FM_INFO_CONSTANT_WIDTH) ? static_cast<LONG>(dm->cxMax) : 0;
  dm->fxMaxAscender = Snap(Len(Apply(pxo, XF_LTOFX, 0, box.top)));
  LONG d = box.bottom < 0 ? -box.bottom : box.bottom;
  // For these fixed-pitch fonts the descent is changed by what the box height differs from 1,000
  // units. Top 880 and bottom -220 make 1,100, so d drops from 220 to 120; a box below 1,000
  // raises it.
  if ((ifi->jWinPitchAndFamily & 1) && !(ifi->flInfo & FM_INFO_DBCS_FIXED_PITCH)) {
    d -= box.top - box.bottom - 1000;
    if (d < 0) d = 0;
  }
  dm->fxMaxDescender = Snap(Len(Apply(pxo, XF_LTOFX, 0, d)));
  // Positions are negated because negative y is up here, as in the vector for `up`.
  dm->ptlUnderline1 = Apply(pxo, XF_LTOL, 0, -ifi->fwdUnderscorePosition);
  dm->ptlStrikeOut = Apply(pxo, XF_LTOL, 0, -ifi->fwdStrikeoutPosition);
  dm->ptlULThickness = dm->ptlSOThickness = Apply(pxo, XF_LTOL, 0, ifi->fwdUnderscoreSize);
  return sizeof(FD_DEVICEMETRICS);
}

BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths,
                                    ULONG cGlyphs) {
  PdevRecord* p = PdevOfHandle(dhpdev);
  const IFIMETRICS* ifi = p && pfo ? TextFontMetrics(TextFontTableItem(TableOf(p), pfo->iFace)) : nullptr;
  if (!ifi || (iMode != QAW_GETWIDTHS && iMode != QAW_GETEASYWIDTHS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Tested before the pointers, so a query for no glyphs succeeds even with null arrays.
  if (cGlyphs == 0) return TRUE;
  if (!phg || !pvWidths) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const LONG s = Len(Apply(FONTOBJ_pxoGetXform(pfo), XF_LTOFX, 4096, 0));
  auto* widths = static_cast<USHORT*>(pvWidths);
  // The same scaling and rounding as fxD in DrvQueryFontData, so both queries agree on a glyph's
  // advance.
  for (ULONG i = 0; i < cGlyphs; ++i)
    widths[i] =
        static_cast<USHORT>(((static_cast<LONGLONG>(s) * TextGlyphWidth(ifi, phg[i]) >> 12) + 8) & ~0xF);
  return TRUE;
}
