// The display-list records as the writers make them, read back through the
// stream decoder.
#include <gtest/gtest.h>

#include <vector>

#include "gr64/draw/draw_state.h"
#include "gr64/records/dl_records.h"
#include "tests/gr64/gr_fixture.h"

namespace kelptest {
namespace {

using RecordsTest = PdevTest;
using kelpstream::Record;

// The writers return null when they fail and otherwise append to the stream in call order, so r[n]
// is the n-th record written. The tests read the records back by these positions.
TEST_F(RecordsTest, StateRecords) {
  OutStream* s = &pdev_->out;
  ASSERT_NE(DlPutRop(s, 0xF0), nullptr);
  ASSERT_NE(DlPutRop(s, 0x88), nullptr);
  ASSERT_NE(DlPutBackMode(s, 2), nullptr);
  ASSERT_NE(DlPutColor(s, 0, 0x123456, 0, 0), nullptr);
  ASSERT_NE(DlPutColor(s, kDlColorBackground | kDlColorText, 0x0000FF, 0xFFFFFF, 0), nullptr);
  ASSERT_NE(DlPutColor(s, kDlColorBackground | kDlColorThird, 1, 2, 3), nullptr);
  ASSERT_NE(DlPutLineStyle(s, 3, 0xFFC00000, 2), nullptr);
  ASSERT_NE(DlPutDashPhase(s, 5), nullptr);
  ASSERT_NE(DlPutLineCap(s, 2), nullptr);
  ASSERT_NE(DlPutLineJoin(s, 2, 2560), nullptr);
  ASSERT_NE(DlPutClipReset(s), nullptr);
  // The brush origin reports success but adds no record: twelve calls give eleven decoded records,
  // and the last is the clip reset.
  EXPECT_TRUE(DlPutBrushOrigin(s, 3, 4));
  auto r = Flushed();
  ASSERT_EQ(r.size(), 11u);
  EXPECT_EQ(r[0].b1, 0xCC) << "PATCOPY is written as SRCCOPY";
  EXPECT_EQ(r[1].b1, 0x88);
  EXPECT_EQ(r[2].b1, 2);
  // One colour: 8 bytes, byte 1 is the length, flags 0x01; colours read red, green, blue.
  EXPECT_EQ(r[3].size, 8u);
  EXPECT_EQ(r[3].b1, 8);
  EXPECT_EQ(r[3].b2, 0x01);
  // A COLORREF holds red in its low byte: 0x123456 is red 0x56, green 0x34 and blue 0x12, which
  // reads as 0x563412.
  EXPECT_EQ(r[3].colors[0], 0x563412u);
  // Each further colour adds 4 bytes: 4 + 2 * 4 = 12 for two colours and 4 + 3 * 4 = 16 for three.
  EXPECT_EQ(r[4].size, 12u);
  EXPECT_EQ(r[4].b2, 0x49);
  EXPECT_EQ(r[4].colorCount, 2);
  EXPECT_EQ(r[5].size, 16u);
  EXPECT_EQ(r[5].colorCount, 3);
  EXPECT_EQ(r[6].lineWidth, 3);
  EXPECT_EQ(r[6].dashMask, 0xFFC00000u);
  EXPECT_EQ(r[6].b1, 2);
  EXPECT_EQ(r[7].b1, 5);
  EXPECT_EQ(r[8].b1, 2);
  EXPECT_EQ(r[9].b1, 2);
  EXPECT_EQ(r[9].miterLimit, 2560u);
  EXPECT_EQ(r[10].op, 0x37);
}

TEST_F(RecordsTest, PatternsRectanglesAndPageRecords) {
  OutStream* s = &pdev_->out;
  // A 16 x 16 pattern takes 16 rows of 2 bytes at one bit and 16 * 16 * 3 = 768 bytes at 24 bits.
  std::vector<BYTE> bits1(32, 0xAA), bits24(16 * 16 * 3, 0x40);
  RealBrush one{2, 0, 0, 0, 0xFFFFFF, 1, 16, 0, bits1.data()};
  RealBrush colour{3, 0, 0, 0, 0, 24, 16, 1, bits24.data()};
  RealBrush solid{0, 0, 0, 0, 0, 0, 0, 0, nullptr};
  RealBrush odd{3, 0, 0, 0, 0, 8, 16, 0, bits1.data()};
  ASSERT_NE(DlPutPattern(s, one), nullptr);
  ASSERT_NE(DlPutPattern(s, colour), nullptr);
  ASSERT_NE(DlPutPattern(s, solid), nullptr);
  EXPECT_EQ(DlPutPattern(s, odd), nullptr) << "an 8-bit pattern has no layout";
  RECTL a{10, 20, 110, 220}, b{0, 0, 5, 5};
  ASSERT_NE(DlPutRect(s, a, a, kDlRectFill), nullptr);
  ASSERT_NE(DlPutRect(s, b, b, kDlRectClip), nullptr);
  ASSERT_NE(DlPutPageStart(s, 4763, 6818, 600, 600), nullptr);
  ASSERT_NE(DlPutPageEnd(s), nullptr);
  auto r = Flushed();
  // The refused 8-bit pattern must leave nothing behind in the stream: three patterns, two
  // rectangles, the page start and the page end make seven.
  ASSERT_EQ(r.size(), 7u);
  // A 16 x 16 one-bit pattern: 40 bytes, payload 32.
  EXPECT_EQ(r[0].size, 40u);
  EXPECT_EQ(r[0].patternBits.size(), 32u);
  EXPECT_EQ(r[0].b1, 0x80);
  EXPECT_EQ(r[0].patternSize, 16);
  EXPECT_EQ(r[1].b1, 0xC1);
  EXPECT_EQ(r[1].patternBits.size(), 768u);
  // A solid brush has no bits, so its record ends after the 8 bytes that come before the payload
  // in the other patterns.
  EXPECT_EQ(r[2].size, 8u);
  EXPECT_TRUE(r[2].patternBits.empty());
  // The filled rectangle carries both rectangles, the clip one alone: 24 + 16 = 40 bytes against 8
  // + 16 = 24.
  EXPECT_EQ(r[3].size, 40u);
  EXPECT_EQ(r[3].rect.right, 110);
  EXPECT_EQ(r[3].rect2.bottom, 220);
  EXPECT_EQ(r[4].size, 24u);
  EXPECT_EQ(r[4].b2, kDlRectClip);
  EXPECT_EQ(r[5].pageWidth, 4763);
  EXPECT_EQ(r[5].yres, 600);
  EXPECT_EQ(r[6].op, 0x61);
}

TEST_F(RecordsTest, PathsAndClipSpans) {
  OutStream* s = &pdev_->out;
  // A line segment uses one point and a curve three; each subpath has its starting point beside
  // its segments.
  DlPathSegment lines[3] = {{false, {{160, 0}}}, {false, {{160, 160}}}, {false, {{0, 160}}}};
  DlSubpath one{{0, 0}, lines, 3, true};
  RECTL bounds{0, 0, 10, 10};
  ASSERT_NE(DlPutPath(s, false, 1, bounds, &one, 1), nullptr);
  DlPathSegment curve = {true, {{16, 0}, {32, 16}, {48, 48}}};
  DlSubpath two[2] = {{{0, 0}, &curve, 1, false}, {{64, 64}, lines, 2, false}};
  ASSERT_NE(DlPutPath(s, true, 0, bounds, two, 2), nullptr);
  std::vector<LONG> spans;
  // A span is three numbers: the row, then its left and right ends.
  for (LONG y = 10; y < 13; ++y) spans.insert(spans.end(), {y, 5, 9});
  ASSERT_NE(DlPutClipRects(s, kDlSpanFirst | kDlSpanLast, bounds, spans.data(), 3), nullptr);
  // 0x8000 and 0x9000 are above the largest signed 16-bit value, 0x7FFF, so they need the wide
  // form to come back unchanged.
  std::vector<LONG> wide = {0x8000, 1, 0x9000};
  ASSERT_NE(DlPutClipRects(s, kDlSpanFirst | kDlSpanLast | kDlSpanWide, bounds, wide.data(), 1), nullptr);
  auto r = Flushed();
  ASSERT_EQ(r.size(), 4u);
  // One subpath of three lines: 3 x 3 + 3 = 12 data words, closed.
  EXPECT_EQ(r[0].op, 0x12);
  EXPECT_EQ(r[0].wordCount, 12u);
  EXPECT_EQ(r[0].b2, 0x09);
  // Behind 28 bytes come the 12 data words of 4 bytes each: 76 bytes in all.
  EXPECT_EQ(r[0].size, 28u + 4 * 12);
  ASSERT_EQ(r[0].subpaths.size(), 1u);
  EXPECT_EQ(r[0].subpaths[0].segments[1].p[0].x, 160);
  // Two subpaths: the count has one word more than the data.
  EXPECT_EQ(r[1].op, 0x11);
  EXPECT_EQ(r[1].b2, 0x10);
  EXPECT_EQ(r[1].wordCount, 7u + 3 * 2 + 3 + 3 + 1);
  EXPECT_EQ(r[1].size, 28u + 4 * (7 + 3 * 2 + 3 + 3));
  EXPECT_TRUE(r[1].subpaths[0].segments[0].curve);
  EXPECT_EQ(r[2].spans.size(), 3u);
  EXPECT_EQ(r[2].spans[2].y, 12);
  EXPECT_EQ(r[2].spans[2].x1, 9);
  // Each narrow entry takes three 16-bit values, so three spans make 18 bytes.
  EXPECT_EQ(r[2].size, 24u + 20);  // 18 bytes of entries padded to 20
  EXPECT_EQ(r[3].spans[0].y, 0x8000);
  EXPECT_EQ(r[3].spans[0].x1, 0x9000);
}

TEST_F(RecordsTest, ImagesKeepTheirRowsAfterThePalette) {
  OutStream* s = &pdev_->out;
  // 33 x 2 pixels at one bit with a palette: rows of 8 bytes start at offset
  // 62 and the record ends with two zero bytes (56 + 6 + 16 -> 80).
  std::vector<BYTE> rows = {0xFF, 0, 0, 0, 0x80, 0, 0, 0, 0x0F, 0, 0, 0, 0x80, 0, 0, 0};
  DWORD palette[2] = {0x000000, 0x0000FF};
  DlImageSource src{rows.data(), 8, false, palette};
  ASSERT_NE(DlPutImage(s, 5, 6, 33, 2, 0, 0, 33, 2, kDlImage1, src), nullptr);
  // The same rows bottom-up come out in display order.
  std::vector<BYTE> flipped(rows.begin() + 8, rows.end());
  // The second row is put first, as in a bottom-up bitmap. Both sources must give the same pixels
  // in the stream.
  flipped.insert(flipped.end(), rows.begin(), rows.begin() + 8);
  DlImageSource up{flipped.data(), 8, true, palette};
  ASSERT_NE(DlPutImage(s, 5, 6, 33, 2, 0, 0, 33, 2, kDlImage1, up), nullptr);
  // 24 bits become grey on monochrome output; print method 5 keeps them.
  std::vector<BYTE> rgb = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};  // red, green, blue pixels + pad
  DlImageSource c{rgb.data(), 12, false, nullptr};
  // Monochrome output on a colour machine is the combination under which the first of the two
  // conversions below turns to grey.
  pdev_->colorMachine = 1;
  pdev_->color = 1;
  ASSERT_NE(DlPutImageConverted(pdev_, 0, 0, 3, 1, 0, 0, 3, 1, kDlImage24, c), nullptr);
  pdev_->printMethod = 5;
  ASSERT_NE(DlPutImageConverted(pdev_, 0, 0, 3, 1, 0, 0, 3, 1, kDlImage24, c), nullptr);
  // The print method is reset before the raster mode is set, so the last record is made with one
  // special setting and not two.
  pdev_->printMethod = 0;
  pdev_->rasterMode = 1;
  ASSERT_NE(DlPutImage(s, 0, 0, 3, 1, 0, 0, 3, 1, kDlImage24, c), nullptr);
  auto r = Flushed();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].size, 80u);
  EXPECT_EQ(r[0].bitsPerPixel, 1u);
  EXPECT_EQ(r[0].palette[1], 0x0000FFu) << "a device colour 0x00RRGGBB travels as blue, green, red";
  EXPECT_EQ(r[0].pixels, rows);
  EXPECT_EQ(r[1].pixels, rows);
  EXPECT_EQ(r[2].b2, 0x32);
  EXPECT_EQ(r[2].bitsPerPixel, 8u);
  // The weights add up to 306 + 601 + 117 = 1024, so the shift by 10 divides by their sum. Pure
  // red gives 76, green 149 and blue 29, each rounded down.
  EXPECT_EQ(r[2].pixels[0], (255 * 306) >> 10);
  EXPECT_EQ(r[2].pixels[1], (255 * 601) >> 10);
  EXPECT_EQ(r[2].pixels[2], (255 * 117) >> 10);
  EXPECT_EQ(r[3].bitsPerPixel, 24u);
  EXPECT_EQ(r[4].b3 & kDlImageRasterMode, kDlImageRasterMode);
}

TEST_F(RecordsTest, LargeImagesGoInRunsAcrossChunksAndBlocks) {
  OutStream* s = &pdev_->out;
  // 1000 pixels of 3 bytes make rows of 3000, which is already a multiple of 4, so the rows hold
  // no padding that the comparison would have to skip.
  const DWORD width = 1000, height = 1500, rowBytes = 3000;  // 24 bits: 4.5 MB
  std::vector<BYTE> bits(static_cast<size_t>(rowBytes) * height);
  // The added row number shifts the pattern from row to row, so a lost, repeated or displaced run
  // does not compare equal.
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<BYTE>(i * 7 + i / 3000);
  DlImageSource src{bits.data(), static_cast<LONG>(rowBytes), false, nullptr};
  // The log is cleared first, so pieces found after the call were flushed during this image.
  Log().pieces.clear();
  ASSERT_NE(DlPutImage(s, 0, 0, width, height, 0, 0, width, height, kDlImage24, src), nullptr);
  EXPECT_FALSE(Log().pieces.empty()) << "runs of 1 MB flushed the queue on the way";
  // The last part of the record is still queued and has to be written before decoding.
  ASSERT_TRUE(DlFlush(s));
  kelpstream::Stream out = kelpstream::DecodeStream(Log().Bytes());
  // A record may begin in one block and end in another, so the contents of the blocks are joined
  // before the list is decoded.
  std::vector<uint8_t> list;
  size_t blocks = 0;
  for (const auto& b : out.blocks) {
    EXPECT_EQ(b.type, 0xF5);
    list.insert(list.end(), b.data.begin(), b.data.end());
    ++blocks;
  }
  EXPECT_GT(blocks, 4u);
  std::vector<kelpstream::Problem> problems;
  auto r = kelpstream::DecodeDisplayList(list, problems);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].rows, height);
  EXPECT_EQ(r[0].pixels, bits) << "the record continues across blocks without a byte lost";
}

TEST_F(RecordsTest, FontAndTextRecords) {
  OutStream* s = &pdev_->out;
  DlFontSpec font{};
  font.fontKind = 2;
  font.charset = 128;
  font.pitchAndFamily = 0x11;
  font.weight = 700;
  font.sizeA = 50;
  font.sizeB = 25;
  font.faceName = "Arial";  // 5 bytes: 6 with its terminator, then one zero byte
  ASSERT_NE(DlPutFontSelect(s, font), nullptr);
  font.fontKind = 5;
  ASSERT_NE(DlPutFontDefine(s, font), nullptr);
  RECTL cell{0, 0, 10, 10};
  ASSERT_NE(DlPutTextPos(s, cell, 100, 200, u'A'), nullptr);
  SHORT adv[3] = {30, 30, 0};
  WCHAR abc[3] = {'A', 'B', 'C'};
  ASSERT_NE(DlPutGlyphString(s, cell, 100, 200, adv, 3, abc, 3), nullptr);
  // One advance for three characters is accepted too. The record then has flag byte 0 and a single
  // advance, where one advance per character gives 0x80.
  ASSERT_NE(DlPutGlyphString(s, cell, 100, 200, adv, 1, abc, 3), nullptr);
  BYTE glyph[2] = {0xF0, 0x0F};
  // Eight pixels by two rows at one bit need exactly the 2 bytes given.
  DlGlyphBitmap bm{-1, -2, 8, 2, glyph, 2, 0};
  ASSERT_NE(DlPutGlyph(s, kDlGlyphCached, 0x08, cell, 100, 200, u'A', bm), nullptr);
  // Null bits stand for a glyph sent before: it can be drawn again without its bitmap, but it
  // cannot be defined.
  DlGlyphBitmap held{-1, -2, 8, 2, nullptr, 0, 0};
  ASSERT_NE(DlPutGlyph(s, kDlGlyphCached, 0x48, cell, 130, 200, u'A', held), nullptr);
  ASSERT_NE(DlPutGlyphDefine(s, 0x08, u'B', bm), nullptr);
  EXPECT_EQ(DlPutGlyphDefine(s, 0x08, u'B', held), nullptr) << "no definition without its bitmap";
  DlGlyphRunEntry run[2] = {{0, 0, 'B'}, {30, 0, 'B'}};
  ASSERT_NE(DlPutGlyphRun(s, 0x08, cell, 100, 200, run, 2), nullptr);
  auto r = Flushed();
  // Ten calls give nine records, since the refused definition writes none.
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(r[0].face, "Arial");
  EXPECT_EQ(r[0].size, 32u);  // (7 + 28) rounded down to 4
  EXPECT_EQ(r[0].fontFlags, 0x0008);
  EXPECT_EQ(r[0].b2, 128);
  EXPECT_EQ(r[1].op, 0x56);
  EXPECT_EQ(r[1].face, "Arial");
  EXPECT_EQ(r[1].b1, 128);
  EXPECT_EQ(r[1].fontFlags, 0x2000);
  EXPECT_EQ(r[2].ch, u'A');
  EXPECT_EQ(r[3].b2, 0x80);
  EXPECT_EQ(r[3].advances.size(), 3u);
  EXPECT_EQ(r[3].chars, u"ABC");
  EXPECT_EQ(r[4].b2, 0);
  EXPECT_EQ(r[4].advances.size(), 1u);
  EXPECT_EQ(r[5].bitmapWidth, 8u);
  EXPECT_EQ(r[5].bitmap, (std::vector<uint8_t>{0xF0, 0x0F}));
  // Offset 0 tells the reader that this record has no bitmap of its own.
  EXPECT_EQ(r[6].bitmapOffset, 0u);
  EXPECT_EQ(r[6].size, 64u);
  EXPECT_EQ(r[7].op, 0x54);
  // Both entries name the glyph defined just before, the second 30 units to the right.
  EXPECT_EQ(r[8].run.size(), 2u);
  EXPECT_EQ(r[8].run[1].dx, 30);
}

}  // namespace
}  // namespace kelptest
