// The layer's graphics engine: surfaces, palettes, the objects a driver reads
// (clips, paths, strings, fonts, colour translations) and the engine's own
// drawing into bitmaps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi_engine.h"
#include "platform/sandbox.h"

namespace {

// Owns a top-down engine bitmap and the lock on it for one scope, and reads pixels straight from
// its memory. Pass it by reference: a copy would release the same surface again.
struct Bitmap {
  HSURF h = nullptr;
  SURFOBJ* so = nullptr;
  Bitmap(LONG w, LONG hgt, ULONG format) {
    // With a row step of 0 and no memory given, the engine picks both; read them from the locked
    // SURFOBJ instead of computing them.
    h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{w, hgt}, 0, format, BMF_TOPDOWN, nullptr));
    so = EngLockSurface(h);
  }
  // Releases in reverse order: the lock goes first, then the surface it was taken on.
  ~Bitmap() {
    EngUnlockSurface(so);
    EngDeleteSurface(h);
  }
  // The bytes lie blue, green, red in memory and are packed as 0x00RRGGBB, so 00 00 FF reads as
  // 0xFF0000. There is no range check; x and y must lie inside the bitmap.
  ULONG Pixel24(LONG x, LONG y) const {
    const BYTE* p = static_cast<const BYTE*>(so->pvScan0) + y * so->lDelta + 3 * x;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
  // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted right by 7 - 2
  // = 5.
  int Bit(LONG x, LONG y) const {
    const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + y * so->lDelta;
    return (row[x / 8] >> (7 - (x & 7))) & 1;
  }
  // Counts exact matches only, so a count equal to an expected area shows that no pixel too many
  // or too few has that colour.
  size_t Count24(ULONG value) const {
    size_t n = 0;
    for (LONG y = 0; y < so->sizlBitmap.cy; ++y)
      for (LONG x = 0; x < so->sizlBitmap.cx; ++x) n += Pixel24(x, y) == value;
    return n;
  }
};

TEST(GdiEngineTest, SurfacesPalettesAndTheirLife) {
  // Taken first and compared after the deletions, so a surface that outlived its delete would
  // show. The inner block makes the Bitmap's destructor run before that comparison.
  size_t before = kelp::gdi::LiveSurfaces();
  {
    // 33 pixels of one bit need 5 bytes, which padding to 32 bits raises to 8.
    Bitmap b(33, 7, BMF_1BPP);
    ASSERT_NE(b.so, nullptr);
    EXPECT_EQ(b.so->lDelta, 8) << "rows are padded to 32 bits";
    EXPECT_EQ(b.so->iType, STYPE_BITMAP);
    EXPECT_TRUE(EngMarkBandingSurface(b.h));
    EXPECT_TRUE(kelp::gdi::DescribeSurface(b.h).banding);
  }
  // Without BMF_TOPDOWN the rows are stored bottom-up, so the step from one row to the next lower
  // one is negative.
  HBITMAP up = EngCreateBitmap(SIZEL{4, 3}, 0, BMF_24BPP, 0, nullptr);
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(up));
  EXPECT_LT(so->lDelta, 0) << "a bottom-up bitmap steps backwards from its first row";
  EngUnlockSurface(so);
  EngDeleteSurface(reinterpret_cast<HSURF>(up));
  HSURF dev = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(1), SIZEL{100, 100}, BMF_24BPP);
  EXPECT_EQ(kelp::gdi::DescribeSurface(dev).device, true);
  // Banding is refused for a device surface, though the bitmap above accepted it.
  EXPECT_FALSE(EngMarkBandingSurface(dev));
  EXPECT_FALSE(EngAssociateSurface(dev, nullptr, HOOK_BITBLT)) << "no such device";
  EngDeleteSurface(dev);
  EXPECT_EQ(kelp::gdi::LiveSurfaces(), before);
  // A width of zero gives no surface at all, so there is nothing to delete.
  EXPECT_EQ(EngCreateBitmap(SIZEL{0, 5}, 0, BMF_24BPP, 0, nullptr), nullptr);
  ULONG two[2] = {0, 0xFFFFFF};
  HPALETTE pal = EngCreatePalette(PAL_INDEXED, 2, two, 0, 0, 0);
  EXPECT_EQ(kelp::gdi::DescribePalette(pal).colors.size(), 2u);
  EXPECT_TRUE(EngDeletePalette(pal));
  EXPECT_FALSE(EngDeletePalette(pal));
}

TEST(GdiEngineTest, ClipsEnumerateTheirRectanglesInBands) {
  // The first two rectangles overlap in x 20 to 30 and y 15 to 20, so the engine has to split them
  // into disjoint pieces; the third stands apart and sets the right bound of 70.
  CLIPOBJ* pco =
      kelp::gdi::CreateClip(RECTL{0, 0, 100, 100}, {{10, 10, 30, 20}, {20, 15, 40, 25}, {60, 0, 70, 5}});
  EXPECT_EQ(pco->iDComplexity, DC_COMPLEX);
  EXPECT_EQ(pco->rclBounds.right, 70);
  ULONG count = CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
  std::vector<RECTL> rects;
  // Laid out as a count followed by rectangles, with room for only two. The clip needs more than
  // two, so the enumeration has to take several calls.
  struct {
    ULONG c;
    RECTL r[2];
  } e;
  BOOL more;
  do {
    // The batch is limited by the size in bytes. False means that no more follow, but this call
    // has still filled e, so its rectangles are stored before the loop tests more.
    more = CLIPOBJ_bEnum(pco, sizeof e, reinterpret_cast<ULONG*>(&e));
    for (ULONG i = 0; i < e.c; ++i) rects.push_back(e.r[i]);
  } while (more);
  EXPECT_EQ(rects.size(), count);
  LONG area = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    area += (rects[i].right - rects[i].left) * (rects[i].bottom - rects[i].top);
    if (i) {
      EXPECT_GE(rects[i].top, rects[i - 1].top) << "top to bottom";
    }
    for (size_t k = 0; k < i; ++k) {
      // Right and bottom edges are exclusive, so rectangles that merely touch count as apart.
      bool apart = rects[i].left >= rects[k].right || rects[k].left >= rects[i].right ||
                   rects[i].top >= rects[k].bottom || rects[k].top >= rects[i].bottom;
      EXPECT_TRUE(apart) << "disjoint";
    }
  }
  // 200 for each of the first two, less the 50 they share, plus 50 for the third makes 400.
  EXPECT_EQ(area, 200 + 200 - 50 + 50);
  PATHOBJ* outline = CLIPOBJ_ppoGetPath(pco);
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->cCurves, 3u * rects.size()) << "three lines and the closing of each rectangle";
  // The outline is an object of its own and is deleted separately from the clip.
  EngDeletePath(outline);
  kelp::gdi::DeleteClip(pco);
}

TEST(GdiEngineTest, PathsEnumerateRunsOfOneKindPerRecord) {
  PATHOBJ* p = kelp::gdi::CreatePath();
  // Path coordinates are in sixteenths of a pixel, so 160 is 10 pixels.
  kelp::gdi::PathMoveTo(p, POINTFIX{0, 0});
  kelp::gdi::PathLineTo(p, POINTFIX{160, 0});
  kelp::gdi::PathBezierTo(p, POINTFIX{200, 0}, POINTFIX{200, 40}, POINTFIX{160, 80});
  kelp::gdi::PathLineTo(p, POINTFIX{0, 80});
  kelp::gdi::PathClose(p);
  kelp::gdi::PathMoveTo(p, POINTFIX{320, 320});
  kelp::gdi::PathLineTo(p, POINTFIX{480, 320});
  // Two lines and one Bezier in the first figure and one line in the second; the closing is not
  // counted.
  EXPECT_EQ(p->cCurves, 4u);
  EXPECT_TRUE(p->fl & PO_BEZIERS);
  PATHOBJ_vEnumStart(p);
  struct Rec {
    FLONG flags;
    ULONG count;
  };
  std::vector<Rec> recs;
  PATHDATA pd;
  BOOL more;
  do {
    // The last record arrives together with the return value false, so it is stored before the
    // loop ends.
    more = PATHOBJ_bEnum(p, &pd);
    recs.push_back({pd.flags, pd.count});
  } while (more);
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[0].flags & (PD_BEGINSUBPATH | PD_BEZIERS), static_cast<FLONG>(PD_BEGINSUBPATH));
  // A start point and a line's end make 2 points; the next record holds the 3 points of the
  // Bezier, because lines and curves never share a record.
  EXPECT_EQ(recs[0].count, 2u);
  EXPECT_EQ(recs[1].flags, static_cast<FLONG>(PD_BEZIERS));
  EXPECT_EQ(recs[1].count, 3u);
  // Compared whole, without a mask: this record continues the figure, so it must not carry
  // PD_BEGINSUBPATH.
  EXPECT_EQ(recs[2].flags, static_cast<FLONG>(PD_ENDSUBPATH | PD_CLOSEFIGURE));
  // The open second figure fits into one record, which therefore both begins and ends it.
  EXPECT_EQ(recs[3].flags & (PD_BEGINSUBPATH | PD_ENDSUBPATH),
            static_cast<FLONG>(PD_BEGINSUBPATH | PD_ENDSUBPATH));
  RECTFX bounds;
  PATHOBJ_vGetBounds(p, &bounds);
  // Bounds stay in sixteenths: 480 is 30 pixels.
  EXPECT_EQ(bounds.xRight, 480);
  EXPECT_EQ(bounds.yBottom, 320);
  EngDeletePath(p);
}

TEST(GdiEngineTest, FillsAndCopiesUnderRasterOperationsAndClips) {
  Bitmap b(40, 40, BMF_24BPP);
  RECTL all{0, 0, 40, 40};
  ASSERT_TRUE(EngEraseSurface(b.so, &all, 0xFFFFFF));
  // Brush colours and surface pixels have opposite byte orders, so 0x0000FF here turns up as
  // 0xFF0000 in the bitmap.
  BRUSHOBJ* red = kelp::gdi::CreateSolidBrush(nullptr, b.so, 0x0000FF);  // 0x00BBGGRR
  CLIPOBJ* clip = kelp::gdi::CreateClip(all, {{0, 0, 10, 40}});
  RECTL r{5, 5, 20, 20};
  ASSERT_TRUE(EngBitBlt(b.so, nullptr, nullptr, clip, nullptr, &r, nullptr, nullptr, red, nullptr, 0xF0F0));
  EXPECT_EQ(b.Pixel24(7, 7), 0xFF0000u) << "surface pixels are 0x00RRGGBB";
  EXPECT_EQ(b.Pixel24(12, 7), 0xFFFFFFu) << "outside the clip";
  // The clip ends at column 10, so of the rectangle from 5 to 20 only columns 5 to 9 are painted,
  // over 15 rows.
  EXPECT_EQ(b.Count24(0xFF0000), 5u * 15);
  // DSTINVERT and a source copy through a translation of a one-bit bitmap.
  RECTL inv{0, 30, 40, 40};
  ASSERT_TRUE(
      EngBitBlt(b.so, nullptr, nullptr, nullptr, nullptr, &inv, nullptr, nullptr, nullptr, nullptr, 0x5555));
  EXPECT_EQ(b.Pixel24(39, 39), 0u);
  Bitmap mono(8, 8, BMF_1BPP);
  // Each row of 8 pixels is padded to 4 bytes, hence 8 * 4. 0xF0 sets the left four pixels to 1
  // and the right four to 0.
  std::memset(mono.so->pvScan0, 0xF0, 8 * 4);
  // The list is indexed by the source bit: 0 becomes black and 1 becomes green, so column 30 turns
  // green and column 34 black.
  XLATEOBJ* xl = kelp::gdi::CreateXlate(nullptr, BMF_1BPP, {0x000000, 0x00FF00});
  RECTL dst{30, 0, 38, 8};
  POINTL src{0, 0};
  ASSERT_TRUE(EngCopyBits(b.so, mono.so, nullptr, xl, &dst, &src));
  EXPECT_EQ(b.Pixel24(30, 0), 0x00FF00u);
  EXPECT_EQ(b.Pixel24(34, 0), 0u);
  // A source raster operation without a source is refused.
  EXPECT_FALSE(
      EngBitBlt(b.so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, red, nullptr, 0xCCCC));
  kelp::gdi::DeleteXlate(xl);
  kelp::gdi::DeleteClip(clip);
  kelp::gdi::DeleteBrush(red);
}

TEST(GdiEngineTest, ACopyChangesOnlyWhatItsSourceCovers) {
  // A 4 x 4 green source copied into targets larger than it, from points
  // anywhere, a mask point anywhere: the pixels the source covers change,
  // the others stay white, and no offset wraps round into the bitmaps.
  Bitmap green(4, 4, BMF_24BPP);
  RECTL four{0, 0, 4, 4};
  ASSERT_TRUE(EngEraseSurface(green.so, &four, 0x00FF00));
  Bitmap mask(4, 4, BMF_1BPP);
  // All mask bits are set, so the mask hides nothing and only the reach of the source decides the
  // counts.
  std::memset(mask.so->pvScan0, 0xFF, 4 * 4);
  struct Case {
    const char* name;
    RECTL target;
    // The source point that falls on the target's top left corner; it may lie outside the source.
    POINTL from;
    POINTL maskFrom;
    size_t green;
    LONG x, y;  // a pixel that turns green, or -1
  };
  // From {2, 1} two columns and three rows of the source remain, 6 pixels, the last at (11, 12).
  // From {-3, -2} the source's first pixel lands 3 right and 2 down of the corner, at (13, 12),
  // and all 16 are copied.
  const Case cases[] = {
      {"a target larger than the source", {10, 10, 100, 100}, {0, 0}, {0, 0}, 16, 13, 13},
      {"from inside the source", {10, 10, 100, 100}, {2, 1}, {0, 0}, 6, 11, 12},
      {"from before the source", {10, 10, 100, 100}, {-3, -2}, {0, 0}, 16, 13, 12},
      {"from the end of the numbers", {0, 0, 40, 40}, {0x7FFFFFFD, 0x7FFFFFFF}, {0, 0}, 0, -1, -1},
      {"from the start of the numbers", {30, 30, 40, 40}, {-0x7FFFFFFF - 1, 0}, {0, 0}, 0, -1, -1},
      {"a mask point at the end of the numbers", {0, 0, 40, 40}, {0, 0}, {0x7FFFFFFF, 0x7FFFFFFE}, 16, 3, 3},
  };
  for (const Case& c : cases) {
    // A fresh white bitmap for each row, so that green from one case cannot count in the next.
    Bitmap b(40, 40, BMF_24BPP);
    RECTL all{0, 0, 40, 40}, target = c.target;
    POINTL from = c.from, maskFrom = c.maskFrom;
    ASSERT_TRUE(EngEraseSurface(b.so, &all, 0xFFFFFF));
    ASSERT_TRUE(EngBitBlt(b.so, green.so, mask.so, nullptr, nullptr, &target, &from, &maskFrom, nullptr,
                          nullptr, 0xAACC))
        << c.name;
    EXPECT_EQ(b.Count24(0x00FF00), c.green) << c.name;
    // 40 x 40 is 1600. Both counts together leave no room for a pixel of a third colour.
    EXPECT_EQ(b.Count24(0xFFFFFF), 1600 - c.green) << c.name;
    // Rows that copy nothing use -1, which must not reach Pixel24, as it would read outside the
    // bitmap.
    if (c.x >= 0) {
      EXPECT_EQ(b.Pixel24(c.x, c.y), 0x00FF00u) << c.name;
    }
  }
}

TEST(GdiEngineTest, PathsAreFilledByTheirRuleAndStrokedWithTheirWidth) {
  Bitmap b(100, 100, BMF_24BPP);
  RECTL all{0, 0, 100, 100};
  EngEraseSurface(b.so, &all, 0xFFFFFF);
  BRUSHOBJ* black = kelp::gdi::CreateSolidBrush(nullptr, b.so, 0);
  // Two overlapping squares in one path: alternate leaves the overlap, winding fills it.
  auto squares = [] {
    PATHOBJ* p = kelp::gdi::CreatePath();
    // Squares of 40 pixels from 10 and from 30 overlap in 20 x 20 = 400. Both run the same way
    // round, so their windings add up to 2 in the overlap instead of cancelling.
    for (LONG o : {10, 30}) {
      kelp::gdi::PathMoveTo(p, POINTFIX{o * 16, o * 16});
      kelp::gdi::PathLineTo(p, POINTFIX{(o + 40) * 16, o * 16});
      kelp::gdi::PathLineTo(p, POINTFIX{(o + 40) * 16, (o + 40) * 16});
      kelp::gdi::PathLineTo(p, POINTFIX{o * 16, (o + 40) * 16});
      kelp::gdi::PathClose(p);
    }
    return p;
  };
  PATHOBJ* p = squares();
  ASSERT_TRUE(EngFillPath(b.so, p, nullptr, black, nullptr, 0x0D0D, FP_ALTERNATEMODE));
  EXPECT_EQ(b.Pixel24(40, 40), 0xFFFFFFu);
  EXPECT_EQ(b.Pixel24(15, 15), 0u);
  // Alternate drops the overlap from both squares: 3200 - 800 = 2400. Winding below counts it
  // once: 3200 - 400 = 2800.
  EXPECT_EQ(b.Count24(0), 1600u * 2 - 400 * 2);
  // Back to white, since black left by the first fill would hide what the second one misses.
  EngEraseSurface(b.so, &all, 0xFFFFFF);
  ASSERT_TRUE(EngFillPath(b.so, p, nullptr, black, nullptr, 0x0D0D, FP_WINDINGMODE));
  EXPECT_EQ(b.Count24(0), 1600u * 2 - 400);
  EngDeletePath(p);
  // A geometric line 6 pixels wide with flat ends.
  EngEraseSurface(b.so, &all, 0xFFFFFF);
  PATHOBJ* line = kelp::gdi::CreatePath();
  kelp::gdi::PathMoveTo(line, POINTFIX{10 * 16, 50 * 16});
  kelp::gdi::PathLineTo(line, POINTFIX{90 * 16, 50 * 16});
  LINEATTRS la{};
  // A geometric line takes its width from elWidth.e and passes it through the transform; the
  // identity below keeps it at 6 pixels.
  la.fl = LA_GEOMETRIC;
  la.elWidth.e = 6.0f;
  la.iEndCap = ENDCAP_BUTT;
  la.iJoin = JOIN_MITER;
  la.eMiterLimit = 10;
  XFORMOBJ* id = kelp::gdi::CreateXform(XFORML{1, 0, 0, 1, 0, 0});
  ASSERT_TRUE(EngStrokePath(b.so, line, nullptr, id, black, nullptr, &la, 0x0D0D));
  // Flat ends add nothing to the length, so the line covers exactly 80 by 6 pixels.
  EXPECT_EQ(b.Count24(0), 80u * 6);
  kelp::gdi::DeleteXform(id);
  EngDeletePath(line);
  kelp::gdi::DeleteBrush(black);
}

TEST(GdiEngineTest, TextDrawsTheGlyphsOfTheStrokeFont) {
  Bitmap b(200, 60, BMF_1BPP);
  RECTL all{0, 0, 200, 60};
  // Paper is 1 and the brush draws 0, so ink is counted below as zero bits.
  EngEraseSurface(b.so, &all, 1);
  kelp::gdi::FontSpec spec;
  spec.height = 40;
  FONTOBJ* pfo = kelp::gdi::CreateFont(spec);
  IFIMETRICS* ifi = FONTOBJ_pifi(pfo);
  ASSERT_NE(ifi, nullptr);
  EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
  EXPECT_EQ(
      std::u16string(reinterpret_cast<const char16_t*>(reinterpret_cast<BYTE*>(ifi) + ifi->dpwszFaceName)),
      u"Sans");
  HGLYPH hg = 'A';
  PVOID pv = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, &pv), 1u);
  // gdf holds either a bitmap or a path, so the member read must match the format just asked for:
  // pgb after FO_GLYPHBITS, ppo after FO_PATHOBJ.
  GLYPHBITS* gb = static_cast<GLYPHDATA*>(pv)->gdf.pgb;
  EXPECT_GT(gb->sizlBitmap.cx, 10);
  // Measured from the glyph's origin on the baseline with y growing downwards, so a negative value
  // is above it.
  EXPECT_LT(gb->ptlOrigin.y, -20) << "an A rises above the baseline";
  ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_PATHOBJ, 1, &hg, &pv), 1u);
  EXPECT_GT(static_cast<GLYPHDATA*>(pv)->gdf.ppo->cCurves, 4u);
  std::u16string text = u"AB";
  double adv = kelp::gdi::FontAdvance(pfo, 'A');
  // Each character gets its own origin on the baseline y = 50; B starts one advance of A further
  // right, with the fraction cut off.
  STROBJ* str = kelp::gdi::CreateString(pfo, text, {{10, 50}, {10 + static_cast<LONG>(adv), 50}},
                                        RECTL{10, 10, 80, 60}, SO_HORIZONTAL);
  BRUSHOBJ* black = kelp::gdi::CreateSolidBrush(nullptr, b.so, 0);
  ASSERT_TRUE(EngTextOut(b.so, str, pfo, nullptr, nullptr, nullptr, black, nullptr, nullptr, 0x0B0D));
  size_t ink = 0;
  for (LONG y = 0; y < 60; ++y)
    for (LONG x = 0; x < 200; ++x) ink += b.Bit(x, y) == 0;
  EXPECT_GT(ink, 200u);
  EXPECT_EQ(b.Bit(150, 30), 1) << "nothing beyond the string";
  kelp::gdi::DeleteBrush(black);
  // The string was made from the font, so it is deleted before it.
  kelp::gdi::DeleteString(str);
  kelp::gdi::DeleteFont(pfo);
}

TEST(GdiEngineTest, AGlyphTooLargeForABitmapIsFilledFromItsOutlineThroughTheClip) {
  // A glyph taller than a page has no bitmap (a driver that asks gets none),
  // and the engine's own text fills its outline: what it costs follows the
  // part of the glyph on the surface, not the glyph's size.
  kelp::gdi::FontSpec spec;
  spec.height = 30000;
  FONTOBJ* huge = kelp::gdi::CreateFont(spec);
  // Ten times smaller and still over 1000 rows high, this font does give a bitmap, so the limit
  // lies between the two sizes.
  spec.height = 3000;
  FONTOBJ* large = kelp::gdi::CreateFont(spec);
  HGLYPH hg = 'A';
  PVOID pv = nullptr;
  // Zero glyphs is how the engine says that there is no bitmap; the outline of the same glyph is
  // still available.
  EXPECT_EQ(FONTOBJ_cGetGlyphs(huge, FO_GLYPHBITS, 1, &hg, &pv), 0u);
  ASSERT_EQ(FONTOBJ_cGetGlyphs(huge, FO_PATHOBJ, 1, &hg, &pv), 1u) << "its outline is there";
  ASSERT_EQ(FONTOBJ_cGetGlyphs(large, FO_GLYPHBITS, 1, &hg, &pv), 1u);
  EXPECT_GT(static_cast<GLYPHDATA*>(pv)->gdf.pgb->sizlBitmap.cy, 1000);

  // Drawn into a 300 x 100 bitmap that a corner of the glyph covers, through
  // a clip of its left half.
  Bitmap b(300, 100, BMF_1BPP);
  RECTL all{0, 0, 300, 100};
  EngEraseSurface(b.so, &all, 1);
  BRUSHOBJ* black = kelp::gdi::CreateSolidBrush(nullptr, b.so, 0);
  CLIPOBJ* left = kelp::gdi::CreateClip(all, {{0, 0, 150, 100}});
  // The origin lies 3000 pixels left of the surface and 1900 below its last row, so only a part of
  // the glyph's upper area can fall on the bitmap.
  STROBJ* str = kelp::gdi::CreateString(huge, u"A", {{-3000, 2000}}, all, SO_HORIZONTAL);
  ASSERT_TRUE(EngTextOut(b.so, str, huge, left, nullptr, nullptr, black, nullptr, nullptr, 0x0B0D));
  size_t inked = 0;
  for (LONG y = 0; y < 100; ++y)
    for (LONG x = 0; x < 300; ++x) inked += b.Bit(x, y) == 0;
  EXPECT_GT(inked, 0u) << "the glyph's part on the surface is drawn";
  // ASSERT stops at the first stray pixel instead of reporting up to 15000 of them.
  for (LONG y = 0; y < 100; ++y)
    for (LONG x = 150; x < 300; ++x) ASSERT_EQ(b.Bit(x, y), 1) << "nothing outside the clip";
  kelp::gdi::DeleteString(str);
  kelp::gdi::DeleteClip(left);
  kelp::gdi::DeleteBrush(black);
  kelp::gdi::DeleteFont(huge);
  kelp::gdi::DeleteFont(large);
}

TEST(GdiEngineTest, StretchingMirrorsAndHalftonesToOneBit) {
  Bitmap src(2, 1, BMF_24BPP);
  BYTE* row = static_cast<BYTE*>(src.so->pvScan0);
  row[0] = row[1] = row[2] = 0;     // black
  row[3] = row[4] = row[5] = 0xFF;  // white
  Bitmap dst(4, 2, BMF_24BPP);
  // A left edge greater than the right one asks for mirroring: the source's black left pixel must
  // end up at the right of the target.
  RECTL mirrored{4, 0, 0, 2}, all{0, 0, 2, 1};
  ASSERT_TRUE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &mirrored, &all,
                            nullptr, COLORONCOLOR));
  EXPECT_EQ(dst.Pixel24(0, 0), 0xFFFFFFu);
  EXPECT_EQ(dst.Pixel24(3, 1), 0u);
  Bitmap grey(16, 16, BMF_24BPP);
  RECTL g{0, 0, 16, 16};
  EngEraseSurface(grey.so, &g, 0x808080);
  Bitmap mono(16, 16, BMF_1BPP);
  ASSERT_TRUE(EngStretchBlt(mono.so, grey.so, nullptr, nullptr, nullptr, nullptr, nullptr, &g, &g, nullptr,
                            HALFTONE));
  int white = 0;
  for (LONG y = 0; y < 16; ++y)
    for (LONG x = 0; x < 16; ++x) white += mono.Bit(x, y);
  // Of 256 pixels between a quarter and three quarters must be white; a plain threshold would give
  // 0 or 256. The wide range leaves the dither pattern free.
  EXPECT_GT(white, 64);
  EXPECT_LT(white, 192) << "a middle grey is dithered, not thresholded";
}

}  // namespace
