// Text of the vector mode through DrvTextOut with fonts and strings of the
// host's graphics engine: the route a string takes, the font records, the
// character, outline and glyph records, and the page's glyph cache.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gr64/hooks/hooks.h"
#include "gr64/text/font_table.h"
#include "gr64/text/glyph_cache.h"
#include "platform/gdi_engine.h"
#include "platform/sandbox.h"
#include "tests/gr64/gr_fixture.h"

namespace kelptest {
namespace {

using kelpstream::Record;

// A MIX holds the foreground mode in its low byte and the background mode in the byte above. 0x0D
// in both is R2_COPYPEN, so the brush colour replaces what lies below.
constexpr MIX kCopyPen = 0x0D0D;

// Fonts and strings made through the helpers belong to the fixture and live until TearDown, so a
// test may reuse them freely but must not delete them. Clips are not tracked; a test deletes its
// own.
class TextOutTest : public PdevTest {
 protected:
  void SetUp() override {
    // The base SetUp comes first because the surface and the clip cache below are tied to its
    // pdev_.
    PdevTest::SetUp();
    so_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
    so_.iType = STYPE_DEVICE;
    pdev_->systemVersion.dwMajorVersion = 10;
    pdev_->clipCache = DrawClipCacheNew(pdev_);
    black_.iSolidColor = 0;
    white_.iSolidColor = 0xFFFFFF;
  }
  void TearDown() override {
    // Injected failures are lifted before anything is released. A test that stops early at an
    // ASSERT would otherwise leave them active for the cleanup and the next test.
    kelp::sandbox::StopFailingAllocations();
    kelp::sandbox::ClearCallFailures();
    // Strings go before the fonts they were created from.
    for (STROBJ* s : strings_) kelp::gdi::DeleteString(s);
    for (FONTOBJ* f : fonts_) kelp::gdi::DeleteFont(f);
    PdevTest::TearDown();
  }

  // The escapement is in tenths of a degree: 900 here appears as 90 in the font record. With the
  // default height the em is 50 px, which the expected cells and ascents in the tests rely on.
  FONTOBJ* Font(const std::u16string& face, LONG height = 50, LONG escapement = 0) {
    kelp::gdi::FontSpec spec;
    spec.face = face;
    spec.height = height;
    spec.escapement = escapement;
    FONTOBJ* f = kelp::gdi::CreateFont(spec);
    fonts_.push_back(f);
    return f;
  }
  // A string on the baseline from (x, y), the glyphs at their advances.
  STROBJ* Str(FONTOBJ* f, const std::u16string& text, LONG x = 100, LONG y = 300,
              FLONG accel = SO_HORIZONTAL) {
    std::vector<POINTL> pos;
    // The pen position is summed as a double and cut to whole pixels only for each glyph's own
    // position, so fractions of an advance do not get lost along the string.
    double at = x;
    for (char16_t c : text) {
      pos.push_back(POINTL{static_cast<LONG>(at), y});
      at += kelp::gdi::FontAdvance(f, c);
    }
    // The background box runs from 38 px above the baseline to 13 below it. For y = 300 that is
    // 262 to 313, the numbers the tests with explicit rectangles use too.
    return StrAt(f, text, pos, RECTL{x, y - 38, static_cast<LONG>(at), y + 13}, accel);
  }
  STROBJ* StrAt(FONTOBJ* f, const std::u16string& text, const std::vector<POINTL>& pos, const RECTL& bk,
                FLONG accel = SO_HORIZONTAL) {
    STROBJ* s = kelp::gdi::CreateString(f, text, pos, bk, accel);
    strings_.push_back(s);
    return s;
  }
  BOOL Text(STROBJ* s, FONTOBJ* f, RECTL* extra = nullptr, RECTL* opaque = nullptr) {
    // The background brush is passed only together with an opaque rectangle; without one the call
    // gets null for both.
    return DrvTextOut(&so_, s, f, nullptr, extra, opaque, &black_, opaque ? &white_ : nullptr, nullptr,
                      kCopyPen);
  }
  // The drawing records (state and pattern records left out).
  static std::vector<Record> Drawing(const std::vector<Record>& all) {
    std::vector<Record> out;
    // Order is kept, but the indexes the tests use count the filtered list. A test that checks
    // colours has to read the unfiltered records, because op 0x30 is dropped here.
    for (const Record& r : all)
      if ((r.op < 0x30 || r.op > 0x37) && r.op != 0x40) out.push_back(r);
    return out;
  }
  static std::vector<int> Ops(const std::vector<Record>& rs) {
    std::vector<int> ops;
    for (const Record& r : rs) ops.push_back(r.op);
    return ops;
  }
  const GLYPHBITS* Bits(FONTOBJ* f, char16_t c) {
    // The sandbox fonts use the character code as the glyph handle, so no mapping is needed. The
    // bitmap returned lies in the engine's memory and is not freed here.
    HGLYPH hg = c;
    PVOID pv = nullptr;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(f, FO_GLYPHBITS, 1, &hg, &pv), 1u);
    return static_cast<GLYPHDATA*>(pv)->gdf.pgb;
  }

  SURFOBJ so_{};
  BRUSHOBJ black_{}, white_{};
  std::vector<FONTOBJ*> fonts_;
  std::vector<STROBJ*> strings_;
};

// Each row gives PDEV settings and a string, and the exact record sequence they must lead to. Op
// 0x50 or 0x56 introduces the font; the ops after it show the route: 0x52 a whole string, 0x51 one
// record per glyph, 0x54 and 0x55 definitions and a run, 0x57 and 0x53 single glyphs. "ABA" on the
// download route has two 0x54 for three characters because the second A is already defined.
TEST_F(TextOutTest, RouteOfAStringByTable) {
  struct Case {
    const char* name;
    DWORD textAsBitmap, printMethod, major, front80;
    std::u16string face, text;
    USHORT fsType;
    FLONG accel;
    std::vector<int> ops;
    WORD fontFlags;
  } cases[] = {
      {"characters", 0, 0, 10, 0, u"Sans", u"ABA", 0, SO_HORIZONTAL, {0x50, 0x52}, 0x0008},
      {"digit-only family: outlines on version 6",
       0,
       0,
       6,
       0,
       u"1234",
       u"AB",
       0,
       SO_HORIZONTAL,
       {0x50, 0x51, 0x51},
       0x2200},
      {"digit-only family: characters on version 5",
       0,
       0,
       5,
       0,
       u"1234",
       u"AB",
       0,
       SO_HORIZONTAL,
       {0x50, 0x52},
       0x0008},
      {"embedding flag 4: outlines",
       0,
       0,
       10,
       0,
       u"Sans",
       u"AB",
       4,
       SO_HORIZONTAL,
       {0x50, 0x51, 0x51},
       0x2200},
      {"embedding flag 8 on version 5: outlines",
       0,
       0,
       5,
       0,
       u"Sans",
       u"AB",
       8,
       SO_HORIZONTAL,
       {0x50, 0x51, 0x51},
       0x2200},
      {"embedding flag 8 on version 6: characters",
       0,
       0,
       6,
       0,
       u"Sans",
       u"AB",
       8,
       SO_HORIZONTAL,
       {0x50, 0x52},
       0x0008},
      {"glyph indices: outlines",
       0,
       0,
       10,
       0,
       u"Sans",
       u"AB",
       0,
       SO_HORIZONTAL | SO_GLYPHINDEX_TEXTOUT,
       {0x50, 0x51, 0x51},
       0x2210},
      {"private-use character with front function 0x80: outlines",
       0,
       0,
       10,
       1,
       u"Sans",
       u"A\xE000",
       0,
       SO_HORIZONTAL,
       {0x50, 0x51, 0x51},
       0x2200},
      {"download font", 1, 0, 10, 0, u"Sans", u"ABA", 0, SO_HORIZONTAL, {0x56, 0x54, 0x54, 0x55}, 0x2000},
      {"print method 5 leaves the download route",
       1,
       5,
       10,
       0,
       u"Sans",
       u"AB",
       0,
       SO_HORIZONTAL,
       {0x50, 0x52},
       0x0008},
      {"EUDC: one-off glyphs",
       1,
       0,
       10,
       0,
       u"EUDC",
       u"ABA",
       0,
       SO_HORIZONTAL,
       {0x56, 0x57, 0x57, 0x57},
       0x2000},
      {"vertical: glyph by glyph",
       1,
       0,
       10,
       0,
       u"Sans",
       u"ABA",
       0,
       SO_VERTICAL,
       {0x56, 0x53, 0x53, 0x53},
       0x2080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pdev_->textAsBitmap = c.textAsBitmap;
    pdev_->printMethod = c.printMethod;
    pdev_->systemVersion.dwMajorVersion = c.major;
    pdev_->frontFunc80 = c.front80;
    // Clearing the sent mark makes the font record go out again, and the reset below makes the
    // glyph definitions go out again. Without both, a row's records would depend on the rows
    // before it.
    pdev_->fontState.sent = 0;
    GlyphCacheReset(pdev_);
    FONTOBJ* f = Font(c.face);
    // The embedding flags are patched into the engine's metrics for this font, so this has to
    // happen before the string is drawn.
    FONTOBJ_pifi(f)->fsType = c.fsType;
    ASSERT_TRUE(Text(Str(f, c.text, 100, 300, c.accel), f));
    auto rs = Drawing(Flushed());
    EXPECT_EQ(Ops(rs), c.ops);
    // Stops here on an empty list, because the checks below index the font record at 0.
    ASSERT_FALSE(rs.empty());
    EXPECT_EQ(rs[0].fontFlags, c.fontFlags);
    EXPECT_EQ(rs[0].emHeight, 50);
    if (c.front80) {
      char id[16];
      // The suffix is the id in lower-case hex without padding: an iUniq of 0x1A gives "Sans_1a".
      std::snprintf(id, sizeof id, "_%x", static_cast<unsigned>(f->iUniq));
      EXPECT_EQ(rs[0].face, std::string("Sans") + id) << "renamed with the font's unique id";
    }
  }
}

// With textAsBitmap set, an ordinary face such as Sans starts with 0x56 and downloads its glyphs.
// These faces must give 0x50 and 0x52 instead, the same records as plain character output.
TEST_F(TextOutTest, ResidentFacesAreCharactersOnTheDownloadRoute) {
  // Code page 932 is the Japanese ANSI page. It is process-wide state, so it is put back to 1252
  // at the end for the tests that follow.
  ASSERT_TRUE(kelp::sandbox::SetAnsiCodePage(932));
  pdev_->textAsBitmap = 1;
  const std::u16string faces[] = {u"\xFF7A\xFF9E\xFF7C\xFF6F\xFF78", u"@\x660E\x671D"};
  for (const auto& face : faces) {
    pdev_->fontState.sent = 0;
    FONTOBJ* f = Font(face);
    ASSERT_TRUE(Text(Str(f, u"AB"), f));
    auto rs = Drawing(Flushed());
    EXPECT_EQ(Ops(rs), (std::vector<int>{0x50, 0x52}));
  }
  kelp::sandbox::SetAnsiCodePage(1252);
}

TEST_F(TextOutTest, FontRecordOncePerPageAndAgainAfterARename) {
  FONTOBJ* f = Font(u"Sans");
  ASSERT_TRUE(Text(Str(f, u"AB"), f));
  ASSERT_TRUE(Text(Str(f, u"CD", 100, 400), f));
  // Flushed hands over the records since the last flush, so each expectation in this test covers
  // only the calls made after the one before it.
  EXPECT_EQ(Ops(Drawing(Flushed())), (std::vector<int>{0x50, 0x52, 0x52}));
  DrawStateForget(pdev_);  // a new page
  ASSERT_TRUE(Text(Str(f, u"AB"), f));
  EXPECT_EQ(Ops(Drawing(Flushed())), (std::vector<int>{0x50, 0x52}));
  pdev_->frontFunc80 = 1;
  ASSERT_TRUE(Text(Str(f, u"\xE001"), f));
  ASSERT_TRUE(Text(Str(f, u"\xE001"), f));
  // The first call finds its font in force; after its rename the next call
  // sends the font anew.
  EXPECT_EQ(Ops(Drawing(Flushed())), (std::vector<int>{0x51, 0x50, 0x51}));
}

TEST_F(TextOutTest, DownloadedGlyphsAreSentOncePerPage) {
  pdev_->textAsBitmap = 1;
  FONTOBJ* f = Font(u"Sans");
  ASSERT_TRUE(Text(Str(f, u"ABA"), f));
  ASSERT_TRUE(Text(Str(f, u"BAC", 100, 400), f));
  auto rs = Drawing(Flushed());
  ASSERT_EQ(Ops(rs), (std::vector<int>{0x56, 0x54, 0x54, 0x55, 0x54, 0x55}));
  EXPECT_EQ(rs[1].ch, u'A');
  EXPECT_EQ(rs[2].ch, u'B');
  EXPECT_EQ(rs[4].ch, u'C') << "only the glyph the printer lacks";
  // The definitions carry the engine's bitmaps (packed or raw).
  const GLYPHBITS* a = Bits(f, u'A');
  // Rows of one-bit pixels are padded to whole bytes: a glyph 25 px wide takes (25 + 7) / 8 = 4
  // bytes a row.
  const size_t rowBytes = (a->sizlBitmap.cx + 7) / 8;
  std::vector<uint8_t> expect(a->aj, a->aj + rowBytes * a->sizlBitmap.cy);
  std::vector<uint8_t> got = rs[1].bitmap;
  // Brings the decoded bitmap to the expected length. Missing bytes at the end count as 0, and
  // bytes beyond the glyph's rows are not compared.
  got.resize(expect.size(), 0);
  EXPECT_EQ(got, expect);
  EXPECT_EQ(rs[1].bitmapWidth, static_cast<uint32_t>(a->sizlBitmap.cx));
  // The run: the first glyph at its bitmap's corner, each next one relative to the last.
  const Record& run = rs[3];
  ASSERT_EQ(run.run.size(), 3u);
  EXPECT_EQ(run.run[0].dx, 0);
  EXPECT_EQ(run.run[0].dy, 0);
  EXPECT_EQ(run.x, 100 + a->ptlOrigin.x);
  EXPECT_EQ(run.y, 300 + a->ptlOrigin.y);
  const GLYPHBITS* b = Bits(f, u'B');
  // The position of B is the pen after A's advance plus B's own bitmap origin, so dx is measured
  // from bitmap corner to bitmap corner. With an advance of 30 and origins of 2 and 3, bx is 133,
  // run.x is 102 and dx is 31.
  const LONG bx = 100 + static_cast<LONG>(kelp::gdi::FontAdvance(f, u'A')) + b->ptlOrigin.x;
  EXPECT_EQ(run.run[1].dx, bx - run.x);
  EXPECT_EQ(run.run[1].ch, u'B');
  // The page ends: the cache starts a new generation and the glyphs go again.
  const WORD generation = pdev_->glyphGeneration;
  GlyphCacheReset(pdev_);
  EXPECT_EQ(pdev_->glyphGeneration, generation + 1);
  // The cache reset alone brings back the glyph definition (0x54); forgetting the drawing state is
  // what brings back the font record (0x56). A new page needs both.
  DrawStateForget(pdev_);
  ASSERT_TRUE(Text(Str(f, u"A"), f));
  EXPECT_EQ(Ops(Drawing(Flushed())), (std::vector<int>{0x56, 0x54, 0x55}));
}

TEST_F(TextOutTest, GlyphsAtTheEdgesOfTheCoordinatesKeepTheirCells) {
  // A caller's string may place its glyphs anywhere: the reference point (the
  // ascent, 38 px, above the baseline) and the cell (one em, 50 px) stay
  // within the coordinates instead of wrapping round.
  constexpr LONG kLow = -2147483647 - 1, kHigh = 2147483647;
  FONTOBJ* f = Font(u"Sans");
  const RECTL bk{0, 0, 0, 0};
  ASSERT_TRUE(Text(StrAt(f, u"AB", {{kLow, kLow}, {kHigh, kHigh}}, bk), f));
  // These two glyphs share a baseline, so they go out as one 0x52, while the pair above, at
  // opposite corners, needs one 0x51 each. The baseline at kLow + 10 less the ascent of 38 would
  // fall below kLow, so y is held at kLow.
  ASSERT_TRUE(Text(StrAt(f, u"AB", {{kLow, kLow + 10}, {kLow + 30, kLow + 10}}, bk), f));
  auto rs = Drawing(Flushed());
  ASSERT_EQ(Ops(rs), (std::vector<int>{0x50, 0x51, 0x51, 0x52}));
  // The first reference point would be kLow - 38 and is held at kLow, and its cell is then
  // measured from there, which gives kLow + 50. The second starts at kHigh - 38; its right edge
  // (kHigh + 50) and bottom (kHigh + 12) are both held at kHigh.
  struct Cell {
    LONG x, y, right, bottom;
  } const cells[] = {{kLow, kLow, kLow + 50, kLow + 50}, {kHigh, kHigh - 38, kHigh, kHigh}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rs[1 + i].x, cells[i].x);
    EXPECT_EQ(rs[1 + i].y, cells[i].y);
    EXPECT_EQ(rs[1 + i].rect.right, cells[i].right);
    EXPECT_EQ(rs[1 + i].rect.bottom, cells[i].bottom);
  }
  EXPECT_EQ(rs[3].x, kLow);
  EXPECT_EQ(rs[3].y, kLow);
}

TEST_F(TextOutTest, RotatedGlyphsRepeatWithoutTheirBitmap) {
  pdev_->textAsBitmap = 1;
  FONTOBJ* f = Font(u"Sans", 50, 900);
  // The string runs up the page: x stays at 300 while y falls by 40 for each glyph.
  const std::vector<POINTL> pos = {{300, 500}, {300, 460}, {300, 420}};
  ASSERT_TRUE(Text(StrAt(f, u"AAB", pos, RECTL{262, 380, 313, 500}, 0), f));
  auto rs = Drawing(Flushed());
  ASSERT_EQ(Ops(rs), (std::vector<int>{0x56, 0x53, 0x53, 0x53}));
  EXPECT_EQ(rs[0].escapement, 90);
  EXPECT_NE(rs[1].bitmapOffset, 0u);
  EXPECT_EQ(rs[1].b2, 0x08);
  // 0x48 is the 0x08 of a first use plus the bit 0x40 for a repeated glyph. Such a record has no
  // bitmap offset and is just 64 bytes long.
  EXPECT_EQ(rs[2].b2, 0x48) << "the second A is held by the printer";
  EXPECT_EQ(rs[2].bitmapOffset, 0u);
  EXPECT_EQ(rs[2].size, 64u);
  EXPECT_EQ(rs[3].b2, 0x08) << "the flag belongs to its own record";
  const GLYPHBITS* a = Bits(f, u'A');
  // A repeated glyph still gives the corner of its bitmap, worked out from its own position (300,
  // 460) and not from that of the first A.
  EXPECT_EQ(rs[2].bitmapLeft, 300 + a->ptlOrigin.x);
  EXPECT_EQ(rs[2].bitmapTop, 460 + a->ptlOrigin.y);
  // The reference point: the ascent (38 px of a 50 px em) along the rotated vertical.
  EXPECT_EQ(rs[1].x, 300 - 38);
  EXPECT_EQ(rs[1].y, 500);
}

TEST_F(TextOutTest, CharacterRunsByPlacement) {
  FONTOBJ* f = Font(u"Sans");
  const RECTL bk{100, 262, 200, 313};
  // Even advances on one baseline: one string record, the reference point the ascent above it.
  ASSERT_TRUE(Text(StrAt(f, u"ABC", {{100, 300}, {130, 300}, {160, 300}}, bk), f));
  // One glyph off the baseline: one position record per character.
  ASSERT_TRUE(Text(StrAt(f, u"ABC", {{100, 300}, {130, 301}, {160, 300}}, bk), f));
  // A fixed increment, and the same reversed.
  STROBJ* fixed = StrAt(f, u"AB", {{100, 300}, {125, 300}}, bk, SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT);
  // With default placement the spacing comes from ulCharInc instead of the glyph positions, so it
  // has to be set on the string before drawing.
  fixed->ulCharInc = 25;
  ASSERT_TRUE(Text(fixed, f));
  STROBJ* reversed =
      StrAt(f, u"AB", {{100, 300}, {75, 300}}, bk, SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT | SO_REVERSED);
  reversed->ulCharInc = 25;
  ASSERT_TRUE(Text(reversed, f));
  // Vertical text: advances down the page.
  ASSERT_TRUE(Text(StrAt(f, u"AB", {{100, 300}, {100, 350}}, bk, SO_VERTICAL), f));
  auto rs = Drawing(Flushed());
  // After the font record, index 1 is the even string, 2 to 4 are the three characters of the
  // uneven one, 5 is the fixed increment, 6 the reversed one and 7 the vertical one.
  ASSERT_EQ(Ops(rs), (std::vector<int>{0x50, 0x52, 0x51, 0x51, 0x51, 0x52, 0x52, 0x52}));
  // One entry for each character, with 0 for the last, as no character follows it.
  EXPECT_EQ(rs[1].advances, (std::vector<int16_t>{30, 30, 0}));
  EXPECT_EQ(rs[1].x, 100);
  EXPECT_EQ(rs[1].y, 300 - 38);
  EXPECT_EQ(rs[1].chars, u"ABC");
  EXPECT_EQ(rs[3].y, 301 - 38);
  EXPECT_EQ(rs[3].rect.right - rs[3].rect.left, 50) << "the character cell is one em wide";
  // A fixed increment is written as a single advance for the whole string. Its start is checked
  // against the corner of the background box, (100, 262), which here is also the first glyph's
  // position less the ascent.
  EXPECT_EQ(rs[5].advances, (std::vector<int16_t>{25}));
  EXPECT_EQ(rs[5].x, bk.left);
  EXPECT_EQ(rs[5].y, bk.top);
  EXPECT_EQ(rs[6].advances, (std::vector<int16_t>{-25}));
  // For vertical text the advances are the steps in y: 350 - 300 = 50.
  EXPECT_EQ(rs[7].advances, (std::vector<int16_t>{50, 0}));
}

TEST_F(TextOutTest, OutlinesAreThePathsOfTheGlyphs) {
  // The family name is all digits, and on version 6 that sends the string to the outline route.
  pdev_->systemVersion.dwMajorVersion = 6;
  FONTOBJ* f = Font(u"0815");
  ASSERT_TRUE(Text(StrAt(f, u"I", {{100, 300}}, RECTL{100, 262, 130, 313}), f));
  auto rs = Drawing(Flushed());
  ASSERT_EQ(Ops(rs), (std::vector<int>{0x50, 0x51}));
  const Record& o = rs[1];
  EXPECT_EQ(o.b2, 1);
  EXPECT_EQ(o.ch, u'I');
  ASSERT_FALSE(o.subpaths.empty());
  HGLYPH hg = u'I';
  PVOID pv = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(f, FO_PATHOBJ, 1, &hg, &pv), 1u);
  RECTFX b{};
  PATHOBJ_vGetBounds(static_cast<GLYPHDATA*>(pv)->gdf.ppo, &b);
  // Path bounds are 28.4 fixed point, so a shift by 4 gives whole pixels, rounded down. An xLeft
  // of 40 (2.5 px) puts x at 102; a yTop of -600 (-37.5 px) becomes -38 and y is 262.
  EXPECT_EQ(o.x, 100 + (b.xLeft >> 4));
  EXPECT_EQ(o.y, 300 + (b.yTop >> 4));
  EXPECT_EQ(o.rect.right - o.rect.left, (b.xRight - b.xLeft) >> 4);
  // Every point lies in the glyph's box, relative to its origin.
  for (const auto& s : o.subpaths)
    for (const auto& seg : s.segments) {
      EXPECT_GE(seg.p[0].x, 0);
      // Points keep their sixteenths but count from the whole-pixel origin, hence the mask. With
      // xLeft 40 and xRight 200 the origin is 32 and the largest x is 168.
      EXPECT_LE(seg.p[0].x, b.xRight - (b.xLeft & ~0xF));
      EXPECT_GE(seg.p[0].y, 0);
    }
  size_t words = 0;
  // Each subpath takes 3 words plus 3 per segment, and one more word is added when there are
  // several. One subpath of 4 segments gives 15 words, two of them give 31.
  for (const auto& s : o.subpaths) words += 3 + 3 * s.segments.size();
  EXPECT_EQ(o.wordCount, words + (o.subpaths.size() > 1 ? 1 : 0));
}

TEST_F(TextOutTest, OpaqueAndExtraRectangles) {
  FONTOBJ* f = Font(u"Sans");
  // Left equals right, so this rectangle has no area: no 0x10 is written for it, yet the text is
  // still drawn.
  RECTL empty{10, 10, 10, 40};
  ASSERT_TRUE(Text(Str(f, u"A"), f, nullptr, &empty));
  RECTL opaque{100, 262, 150, 313};
  RECTL extra[4] = {{100, 305, 150, 308}, {100, 280, 150, 283}, {0, 0, 0, 0}, {1, 1, 5, 5}};
  ASSERT_TRUE(Text(Str(f, u"A"), f, extra, &opaque));
  auto all = Flushed();
  auto rs = Drawing(all);
  // The first call gives 0x50 and 0x52. The second writes the opaque rectangle before its text, so
  // the text is not covered, and the extra rectangles after it. The one behind the empty entry
  // does not appear.
  ASSERT_EQ(Ops(rs), (std::vector<int>{0x50, 0x52, 0x10, 0x52, 0x10, 0x10}));
  EXPECT_EQ(rs[2].rect.left, 100);
  EXPECT_EQ(rs[2].rect.bottom, 313);
  EXPECT_EQ(rs[5].rect.top, 280) << "up to the first empty rectangle";
  // The opaque rectangle in white, the text in black; colours as red, green, blue.
  std::vector<uint32_t> colours;
  for (const Record& r : all)
    if (r.op == 0x30) colours.push_back(r.colors[0]);
  // Three colour records serve five drawing records: black for the first text, white for the
  // opaque rectangle, black again for the second text. The extra rectangles follow in the same
  // black and need no record.
  EXPECT_EQ(colours, (std::vector<uint32_t>{0x000000, 0xFFFFFF, 0x000000}));
}

TEST_F(TextOutTest, TextUnderAClip) {
  FONTOBJ* f = Font(u"Sans");
  CLIPOBJ* clip = kelp::gdi::CreateClip(RECTL{0, 0, 4000, 4000}, {RECTL{90, 250, 400, 320}});
  // The expected single clip record depends on the engine treating this clip as one plain
  // rectangle.
  ASSERT_EQ(clip->iDComplexity, DC_RECT);
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(
        DrvTextOut(&so_, Str(f, u"AB"), f, clip, nullptr, nullptr, &black_, nullptr, nullptr, kCopyPen));
  ASSERT_TRUE(Text(Str(f, u"CD"), f));
  // The clip can go before the records are read, because they already hold its rectangle.
  kelp::gdi::DeleteClip(clip);
  auto rs = Drawing(Flushed());
  ASSERT_EQ(Ops(rs), (std::vector<int>{0x10, 0x50, 0x52, 0x52, 0x52}));
  EXPECT_EQ(rs[0].b2, 5) << "a clip rectangle, written once for the same clip";
  EXPECT_EQ(rs[0].rect.left, 90);
  EXPECT_EQ(rs[0].rect.bottom, 320);
}

TEST_F(TextOutTest, StringsWithoutTheirCharacters) {
  // A call may carry glyph handles only: they stand in for the characters.
  FONTOBJ* f = Font(u"Sans");
  STROBJ* s = Str(f, u"AB");
  // The sandbox's glyph handles equal the character codes, so the records can still be compared
  // with the letters.
  s->pwszOrg = nullptr;
  ASSERT_TRUE(Text(s, f));
  pdev_->textAsBitmap = 1;
  pdev_->fontState.sent = 0;
  STROBJ* d = Str(f, u"AA");
  d->pwszOrg = nullptr;
  ASSERT_TRUE(Text(d, f));
  auto rs = Drawing(Flushed());
  ASSERT_EQ(Ops(rs), (std::vector<int>{0x50, 0x52, 0x56, 0x54, 0x55}));
  EXPECT_EQ(rs[1].chars, u"AB");
  EXPECT_EQ(rs[3].ch, u'A');
}

TEST_F(TextOutTest, RefusalsAndFailures) {
  FONTOBJ* f = Font(u"Sans");
  STROBJ* s = Str(f, u"AB");
  // Clears the last error so that a code left from an earlier call cannot satisfy the check below.
  SetLastError(0);
  EXPECT_FALSE(DrvTextOut(&so_, nullptr, f, nullptr, nullptr, nullptr, &black_, nullptr, nullptr, kCopyPen));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DrvTextOut(&so_, s, nullptr, nullptr, nullptr, nullptr, &black_, nullptr, nullptr, kCopyPen));
  // Without output the call reports success, so the engine carries on, but it must leave no record
  // behind.
  pdev_->noOutput = 1;
  EXPECT_TRUE(Text(s, f));
  pdev_->noOutput = 0;
  EXPECT_TRUE(Flushed().empty()) << "nothing written without output";

  // Outlines: a glyph path the engine cannot give fails the call.
  pdev_->systemVersion.dwMajorVersion = 6;
  FONTOBJ* digits = Font(u"42");
  kelp::sandbox::FailCall("FONTOBJ_cGetGlyphs", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_FALSE(Text(Str(digits, u"AB"), digits));
  kelp::sandbox::ClearCallFailures();
  // Drops whatever the failed call had already queued, so that it does not mix with the records of
  // the next part.
  Flushed();

  // A glyph buffer that cannot be had: the cache is emptied and the buffer
  // tried once more; a second failure fails the call.
  pdev_->textAsBitmap = 1;
  pdev_->fontState.sent = 0;
  // A rotated font on the download route sends glyph by glyph, which is the path that needs the
  // glyph buffer.
  FONTOBJ* g = Font(u"Sans", 50, 900);
  ASSERT_TRUE(Text(Str(g, u"A"), g));
  const WORD generation = pdev_->glyphGeneration;
  kelp::sandbox::FailAllocations(0, 1);
  EXPECT_TRUE(Text(Str(g, u"B"), g));
  // One failed allocation must cost exactly one cache reset, and the generation going up by one
  // shows that the retry emptied the cache first.
  EXPECT_EQ(pdev_->glyphGeneration, generation + 1);
  kelp::sandbox::FailAllocations(0, 2);
  EXPECT_FALSE(Text(Str(g, u"C"), g));
  kelp::sandbox::StopFailingAllocations();
  // Whatever is still linked in the buckets must carry the current generation, so no entry from
  // before a reset has survived.
  for (GlyphCacheEntry* head : pdev_->glyphBuckets)
    for (GlyphCacheEntry* e = head; e; e = e->next) EXPECT_EQ(e->generation, pdev_->glyphGeneration);
}

TEST_F(TextOutTest, GlyphCacheBucketsAndReset) {
  const SIZE_T before = PoolBlockCount(pool_);
  // The bucket is the sum of the inputs cut to ten bits: 7 + 65 and 6 + 66 both give 72. The two
  // entries share a chain, so a lookup has to compare the whole key and not just the bucket.
  const DWORD b1 = GlyphCacheHash(pdev_, 7, 0, u'A');
  const DWORD b2 = GlyphCacheHash(pdev_, 6, 0, u'B');  // the same bucket
  ASSERT_EQ(b1, b2);
  EXPECT_EQ(b1, (7u + 'A') & 0x3FF);
  ASSERT_NE(GlyphCacheAdd(pdev_, b1, 7, 0, u'A', 2), nullptr);
  ASSERT_NE(GlyphCacheAdd(pdev_, b2, 6, 0, u'B', 2), nullptr);
  EXPECT_TRUE(GlyphCacheFind(pdev_, b1, 7, 0, u'A', 2));
  EXPECT_TRUE(GlyphCacheFind(pdev_, b2, 6, 0, u'B', 2));
  EXPECT_FALSE(GlyphCacheFind(pdev_, b1, 7, 0, u'A', 3)) << "text kind differs";
  // Buckets run from 0 to 1023, so 1024 is the first index out of range: the lookup finds nothing
  // and adding returns null.
  EXPECT_FALSE(GlyphCacheFind(pdev_, 1024, 7, 0, u'A', 2));
  EXPECT_EQ(GlyphCacheAdd(pdev_, 1024, 7, 0, u'A', 2), nullptr);
  // The sum wraps in 32 bits to 0x1FFFD, and its low ten bits are 0x3FD.
  EXPECT_EQ(GlyphCacheHash(pdev_, 0xFFFFFFFF, 0xFFFF, 0xFFFF), (0xFFFFFFFFu + 0xFFFF + 0xFFFF) & 0x3FF);
  GlyphCacheReset(pdev_);
  EXPECT_EQ(PoolBlockCount(pool_), before) << "every entry freed";
  EXPECT_EQ(pdev_->glyphBuckets[b1], nullptr);
  EXPECT_FALSE(GlyphCacheFind(pdev_, b1, 7, 0, u'A', 2));
  pdev_->glyphGeneration = 0xFFFF;
  GlyphCacheReset(pdev_);
  EXPECT_EQ(pdev_->glyphGeneration, 0) << "the generation wraps";
}

TEST_F(TextOutTest, DeviceFontQueries) {
  const DHPDEV dh = reinterpret_cast<DHPDEV>(pdev_);
  FONTOBJ* f = Font(u"Sans");
  // Starts at a value other than 0 so that the later check for 0 proves that the query wrote it.
  ULONG_PTR id = 9;
  // Without a table every query is refused.
  SetLastError(0);
  EXPECT_EQ(DrvQueryFont(dh, 0, 1, &id), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(DrvQueryFontTree(dh, 0, 1, QFT_KERNPAIRS, &id), nullptr);
  EXPECT_EQ(DrvQueryFontData(dh, f, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), static_cast<LONG>(FD_ERROR));
  HGLYPH hg[3] = {0x41, 0x889F, 0x8540};
  USHORT widths[3] = {};
  EXPECT_FALSE(DrvQueryAdvanceWidths(dh, f, QAW_GETWIDTHS, hg, widths, 3));
  // The glyph mode is answered even without a table, unlike the queries above.
  EXPECT_EQ(DrvGetGlyphMode(dh, f), static_cast<ULONG>(FO_GLYPHBITS));

  // A table of one font whose glyph set is shared by two slots.
  const SIZE_T before = PoolBlockCount(pool_);
  // The table and the font data come from the PDEV's pool because TextFreeFontTable gives them
  // back to it; the block count at the end checks this.
  auto* table = static_cast<DeviceFontTable*>(PoolAlloc(pool_, sizeof(DeviceFontTable)));
  std::memset(table, 0, sizeof *table);
  table->count = 1;
  // The font data starts with two DWORDs, the total size and the offset of the metrics (8),
  // followed by the IFIMETRICS.
  const DWORD size = 8 + sizeof(IFIMETRICS);
  BYTE* data = static_cast<BYTE*>(PoolAlloc(pool_, size));
  std::memset(data, 0, size);
  const DWORD offset = 8;
  std::memcpy(data, &size, 4);
  std::memcpy(data + 4, &offset, 4);
  auto* ifi = reinterpret_cast<IFIMETRICS*>(data + 8);
  ifi->cjThis = sizeof(IFIMETRICS);
  ifi->fwdUnitsPerEm = 1000;
  ifi->fwdAveCharWidth = 500;
  ifi->fwdMaxCharInc = 1000;
  ifi->rclFontBox = RECTL{0, 880, 1000, -120};
  ifi->flInfo = FM_INFO_CONSTANT_WIDTH;
  table->fonts[0] = DeviceFont{1, data, size};
  // A glyph set image: two runs of 2 and 1 glyphs, then their handles.
  std::vector<BYTE> image(offsetof(FD_GLYPHSET, awcrun) + 2 * sizeof(WCRUN) + 3 * sizeof(HGLYPH), 0);
  auto* set = reinterpret_cast<FD_GLYPHSET*>(image.data());
  set->cjThis = static_cast<ULONG>(image.size());
  set->cGlyphsSupported = 3;
  set->cRuns = 2;
  set->awcrun[0].wcLow = 0x20;
  set->awcrun[0].cGlyphs = 2;
  set->awcrun[1].wcLow = 0x41;
  set->awcrun[1].cGlyphs = 1;
  FD_GLYPHSET* loaded = TextGlyphSetFromImage(pdev_, image.data(), static_cast<ULONG>(image.size()));
  ASSERT_NE(loaded, nullptr);
  // The phg pointers are left null in the image, so the loader has to set them. The second run's
  // handles must start right after the two of the first.
  EXPECT_EQ(reinterpret_cast<BYTE*>(loaded->awcrun[1].phg) - reinterpret_cast<BYTE*>(loaded->awcrun[0].phg),
            static_cast<ptrdiff_t>(2 * sizeof(HGLYPH)));
  EXPECT_EQ(TextGlyphSetFromImage(pdev_, image.data(), static_cast<ULONG>(image.size() - 1)), nullptr)
      << "handles past the image's end";
  // With a WCRUN of 16 bytes, 0x10000000 runs come to exactly 2^32 bytes, which is 0 in 32-bit
  // arithmetic. The size check must refuse this count and not be misled by the wrap.
  set->cRuns = 0x10000000;
  EXPECT_EQ(TextGlyphSetFromImage(pdev_, image.data(), static_cast<ULONG>(image.size())), nullptr);
  table->sets[0] = loaded;  // as if loaded from the resources
  pdev_->deviceFonts = table;

  EXPECT_EQ(DrvQueryFont(dh, 0, 1, &id), ifi);
  EXPECT_EQ(id, 0u);
  // Font indexes count from 1 to the table's count, so with one font both 2 and 0 are refused.
  EXPECT_EQ(DrvQueryFont(dh, 0, 2, &id), nullptr) << "index above the count";
  EXPECT_EQ(DrvQueryFont(dh, 0, 0, &id), nullptr);
  auto* kern = static_cast<FD_KERNINGPAIR*>(DrvQueryFontTree(dh, 0, 1, QFT_KERNPAIRS, &id));
  ASSERT_NE(kern, nullptr);
  EXPECT_EQ(kern->wcFirst, 0);
  EXPECT_EQ(DrvQueryFontTree(dh, 0, 1, QFT_GLYPHSET, &id), loaded);
  EXPECT_EQ(table->sets[1], loaded) << "glyph-set type 1 shares the set of slot 0";
  EXPECT_EQ(DrvQueryFontTree(dh, 0, 1, QFT_LIGATURES, &id), nullptr);

  EXPECT_EQ(TextGlyphWidth(ifi, 0x41), 500);
  EXPECT_EQ(TextGlyphWidth(ifi, 0x889F), 1000);
  // 0x8540 and 0x8640 are two-byte codes like 0x889F but must get the half width of 500, so the
  // length of the code alone does not decide the width.
  EXPECT_EQ(TextGlyphWidth(ifi, 0x8540), 500);
  EXPECT_EQ(TextGlyphWidth(ifi, 0x8640), 500);
  f->iFace = 1;
  ASSERT_TRUE(DrvQueryAdvanceWidths(dh, f, QAW_GETWIDTHS, hg, widths, 3));
  EXPECT_EQ(widths[0] * 2, widths[1]) << "half-width and full-width advances";
  // Widths are 28.4 fixed point; a low nibble of 0 means that they are rounded to whole pixels.
  EXPECT_EQ(widths[0] & 0xF, 0);
  EXPECT_FALSE(DrvQueryAdvanceWidths(dh, f, 7, hg, widths, 3));
  // A count of 0 is a success with nothing to fill in, while the unknown mode above is refused.
  EXPECT_TRUE(DrvQueryAdvanceWidths(dh, f, QAW_GETEASYWIDTHS, hg, widths, 0));
  FD_DEVICEMETRICS dm{};
  // Without a buffer the call gives the size it needs, and with one it fills it and returns the
  // same number.
  EXPECT_EQ(DrvQueryFontData(dh, f, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), 124);
  EXPECT_EQ(DrvQueryFontData(dh, f, QFD_MAXEXTENTS, 0, nullptr, &dm, sizeof dm), 124);
  EXPECT_GT(dm.fxMaxAscender, 0);
  EXPECT_EQ(static_cast<LONG>(dm.cxMax), dm.lD) << "constant width";
  GLYPHDATA gd{};
  EXPECT_EQ(DrvQueryFontData(dh, f, QFD_GLYPHANDBITMAP, 0x889F, &gd, nullptr, 0), 0);
  EXPECT_EQ(gd.hg, 0x889Fu);
  EXPECT_EQ(gd.fxD, gd.fxAB);
  EXPECT_EQ(gd.fxD & 0xF, 0);
  // Device fonts have metrics only, so a request for an outline fails even for a character whose
  // width is known.
  EXPECT_EQ(DrvQueryFontData(dh, f, QFD_GLYPHANDOUTLINE, 0x41, &gd, nullptr, 0), static_cast<LONG>(FD_ERROR));

  // Freeing the table frees the shared set once.
  TextFreeFontTable(pdev_, table);
  // Clears the pointer to the freed table so that nothing reaches it through the PDEV later,
  // TearDown included.
  pdev_->deviceFonts = nullptr;
  EXPECT_EQ(PoolBlockCount(pool_), before);
}

}  // namespace
}  // namespace kelptest
