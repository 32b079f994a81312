// The stream decoder and renderer on streams built byte by byte as
// docs/stream-format.md lays them out, damaged ones included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/stream/stream_decoder.h"
#include "tools/stream/stream_render.h"

namespace {

using namespace kelpstream;

struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
  Bytes& rect(int32_t l, int32_t t, int32_t r, int32_t bt) {
    return u32(static_cast<uint32_t>(l))
        .u32(static_cast<uint32_t>(t))
        .u32(static_cast<uint32_t>(r))
        .u32(static_cast<uint32_t>(bt));
  }
  Bytes& raw(std::initializer_list<uint8_t> v) {
    b.insert(b.end(), v);
    return *this;
  }
  Bytes& add(const Bytes& o) {
    b.insert(b.end(), o.b.begin(), o.b.end());
    return *this;
  }
};

Bytes Block(uint8_t type, const Bytes& data) {
  Bytes out;
  out.u8(type).u8(0).u8(0).u8(0).u32(static_cast<uint32_t>(data.b.size())).add(data);
  return out;
}
Bytes PageStart(int32_t w, int32_t h) {
  Bytes r;
  return r.u8(0x60)
      .u8(0)
      .u16(0)
      .u32(static_cast<uint32_t>(w))
      .u32(static_cast<uint32_t>(h))
      .u16(600)
      .u16(600);
}
Bytes PageEnd() { return Bytes().u32(0x61); }

std::vector<Record> Decode(const Bytes& list, std::vector<Problem>& problems) {
  return DecodeDisplayList(list.b, problems);
}

TEST(GlyphPackingTest, TokensUnpackToTheirBitmaps) {
  struct Case {
    std::vector<uint8_t> packed, expected;
  } cases[] = {
      // The zero bytes after the last token's are left out.
      {{}, {}},
      {{0x92, 0x41}, {0, 0, 0x41, 0x41, 0x41, 0x41}},
      {{0x04, 0x41, 0x42, 0x42, 0x42, 0x43}, {0x41, 0x42, 0x42, 0x42, 0x43}},
      {{0x00, 0x41, 0x81, 0x42, 0x08, 0x43}, {0x41, 0x42, 0x42, 0x42, 0, 0x43}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    std::string why;
    ASSERT_TRUE(UnpackGlyph(c.packed.data(), c.packed.size(), 7, out, &why)) << why;
    EXPECT_EQ(out, c.expected);
  }
  // 20 zero bytes: Z = 15 with the extension byte 5.
  std::vector<uint8_t> zeros = {0x78 | 0x00, 5, 0x41}, out;
  ASSERT_TRUE(UnpackGlyph(zeros.data(), zeros.size(), 21, out, nullptr));
  EXPECT_EQ(out[20], 0x41);
  EXPECT_EQ(out[19], 0);
  // A run of 300: L = 7 with the extension bytes 255, 36.
  std::vector<uint8_t> run = {0x87, 255, 36, 0x55};
  ASSERT_TRUE(UnpackGlyph(run.data(), run.size(), 300, out, nullptr));
  EXPECT_EQ(out[299], 0x55);
  // A bitmap of 4 GB claimed by a two-byte packing holds what was written.
  std::vector<uint8_t> tiny = {0x81, 0x7E};
  ASSERT_TRUE(UnpackGlyph(tiny.data(), tiny.size(), 0xFFFFFFFFu, out, nullptr));
  EXPECT_EQ(out, (std::vector<uint8_t>{0x7E, 0x7E, 0x7E}));
  // Damaged tokens are refused, never followed past their input or bitmap.
  for (std::vector<uint8_t> bad :
       {std::vector<uint8_t>{0x87, 255}, {0x04, 0x41}, {0x92, 0x41, 0x92, 0x41}, {0x80}}) {
    std::string why;
    EXPECT_FALSE(UnpackGlyph(bad.data(), bad.size(), 7, out, &why));
    EXPECT_FALSE(why.empty());
  }
}

TEST(StreamDecoderTest, BlocksMakePagesAndDamagedBlocksAreReported) {
  Bytes s;
  s.add(Block(0xF3, Bytes().raw({'J'}))).add(Block(0xF4, Bytes().raw({'P'}))).add(Block(0xF0, Bytes()));
  s.add(Block(0xF5, PageStart(10, 10))).add(Block(0xF5, Bytes())).add(Block(0xF5, PageEnd()));
  s.add(Block(0xF1, Bytes().raw({'T'})));
  Stream ok = DecodeStream(s.b);
  EXPECT_TRUE(ok.problems.empty());
  ASSERT_EQ(ok.pages.size(), 1u);
  EXPECT_EQ(ok.pages[0].chunks, 3u);
  EXPECT_EQ(ok.pages[0].displayList.size(), 20u);
  EXPECT_EQ(ok.pages[0].trailer, "T");

  struct Case {
    Bytes stream;
    const char* why;
  } cases[] = {
      {Bytes().raw({0xF3, 0, 0}), "header runs past"},
      {Bytes().raw({0xF3, 0, 0, 0, 9, 0, 0, 0, 'x'}), "runs past the end"},
      {Block(0xF2, Bytes()), "unknown block type"},
      {Bytes().raw({0xF0, 1, 0, 0, 0, 0, 0, 0}), "reserved bytes"},
  };
  for (const Case& c : cases) {
    Stream bad = DecodeStream(c.stream.b);
    ASSERT_FALSE(bad.problems.empty()) << c.why;
    EXPECT_NE(bad.problems[0].text.find(c.why), std::string::npos) << bad.problems[0].text;
  }
}

TEST(StreamDecoderTest, DamagedRecordsStopTheWalk) {
  struct Case {
    Bytes record;
    const char* why;
  } cases[] = {
      {Bytes().u32(0x99), "unknown opcode"},
      {Bytes().u8(0x10).u8(0).u8(1).u8(0).u32(30), "not a valid length"},
      {Bytes().u8(0x10).u8(0).u8(1).u8(0).u32(400).rect(0, 0, 1, 1), "runs past"},
      {Bytes().u8(0x10).u8(0).u8(1).u8(0).u32(24).rect(0, 0, 1, 1), "shorter than 40"},
      // A path whose count does not match its subpaths.
      {Bytes().u8(0x12).u8(0).u8(0).u8(0).u32(40).rect(0, 0, 1, 1).u32(9).u32(0).u32(0).u32(0),
       "data word count"},
      // A path of lines that holds a curve.
      {Bytes()
           .u8(0x12)
           .u8(0)
           .u8(0)
           .u8(0)
           .u32(68)
           .rect(0, 0, 1, 1)
           .u32(10)
           .u32(1)
           .u32(0)
           .u32(0)
           .u32(1)
           .u32(1)
           .u32(1)
           .u32(1)
           .u32(1)
           .u32(1)
           .u32(1),
       "holds a curve"},
      // An image whose rows do not fill it.
      {Bytes()
           .u8(0x20)
           .u8(0)
           .u8(0x24)
           .u8(0)
           .u32(60)
           .rect(0, 0, 1, 1)
           .u32(0)
           .u32(0)
           .u32(1)
           .u32(2)
           .u32(0)
           .u32(0)
           .u32(1)
           .u32(1)
           .u32(0),
       "image length"},
      // An image of 2,863,311,530 x 2^31 pixels in a record of its header
      // alone: rows x row bytes is 2^64, which must not wrap to nothing.
      {Bytes()
           .u8(0x20)
           .u8(0)
           .u8(0x24)
           .u8(0)
           .u32(56)
           .rect(0, 0, 1, 1)
           .u32(0)
           .u32(0)
           .u32(2863311530u)
           .u32(0x80000000u)
           .u32(0)
           .u32(0)
           .u32(1)
           .u32(1),
       "image length"},
      // A glyph marked as held by the printer that carries a bitmap.
      {[] {
         Bytes g;
         g.u8(0x53)
             .u8(0)
             .u8(0x48)
             .u8(0)
             .u32(68)
             .rect(0, 0, 8, 1)
             .u32(0)
             .u32(0)
             .u32(64)
             .u32(0)
             .u32(0)
             .u32(8)
             .u32(1);
         return g.u32(1).u32(0).u16('A').u8(0).u8(0).u32(0xFF);
       }(),
       "held by the printer"},
  };
  for (const Case& c : cases) {
    std::vector<Problem> problems;
    Bytes list = PageStart(10, 10);
    list.add(c.record).add(PageEnd());
    auto records = Decode(list, problems);
    ASSERT_FALSE(problems.empty()) << c.why;
    EXPECT_NE(problems[0].text.find(c.why), std::string::npos) << problems[0].text;
    EXPECT_EQ(records.size(), 1u) << "the walk stops at the damaged record";
  }
}

// A display list that comes in pieces (as its blocks follow one another in
// a stream) decodes as the whole list does: the same records and the same
// problems at the same offsets, whatever the pieces' size, damaged lists
// included; and a stream file's summary is what PrintSummary prints of it.
TEST(StreamDecoderTest, ListsInPiecesAndStreamFilesDecodeAsWhole) {
  const Bytes rect = Bytes().u8(0x10).u8(0).u8(1).u8(0).u32(40).rect(0, 0, 1, 1).rect(0, 0, 0, 0);
  const Bytes image = Bytes()
                          .u8(0x20)
                          .u8(0)
                          .u8(0x24)
                          .u8(0)
                          .u32(64)
                          .rect(0, 0, 1, 1)
                          .u32(0)
                          .u32(0)
                          .u32(1)
                          .u32(1)
                          .u32(0)
                          .u32(0)
                          .u32(1)
                          .u32(1)
                          .u32(0x00FFFFFF);
  const std::vector<Bytes> lists = {
      Bytes(PageStart(10, 10)).add(rect).add(image).add(PageEnd()),
      Bytes(PageStart(10, 10)).add(rect).add(Bytes().u32(0x99)).add(PageEnd()),
      Bytes(PageStart(10, 10)).add(Bytes().u8(0x10).u8(0).u8(1).u8(0).u32(400).rect(0, 0, 1, 1)),
      Bytes(PageStart(10, 10)).add(rect).raw({0x61, 0}),
      Bytes(rect).add(PageEnd()),
      Bytes(),
  };
  for (size_t i = 0; i < lists.size(); ++i)
    for (size_t piece : {size_t{1}, size_t{3}, size_t{7}, size_t{4096}}) {
      SCOPED_TRACE("list " + std::to_string(i) + ", pieces of " + std::to_string(piece));
      std::vector<Problem> wholeProblems, pieceProblems;
      const std::vector<Record> whole = DecodeDisplayList(lists[i].b, wholeProblems);
      std::vector<Record> pieces;
      ListWalker walker(pieceProblems);
      const auto keep = [&pieces](Record&& r) { pieces.push_back(std::move(r)); };
      for (size_t at = 0; at < lists[i].b.size(); at += piece)
        walker.Feed(lists[i].b.data() + at, std::min(piece, lists[i].b.size() - at), keep);
      walker.End(keep);
      ASSERT_EQ(pieces.size(), whole.size());
      for (size_t k = 0; k < whole.size(); ++k) {
        EXPECT_EQ(pieces[k].op, whole[k].op);
        EXPECT_EQ(pieces[k].offset, whole[k].offset);
        EXPECT_EQ(pieces[k].pixels, whole[k].pixels);
      }
      ASSERT_EQ(pieceProblems.size(), wholeProblems.size());
      for (size_t k = 0; k < wholeProblems.size(); ++k) {
        EXPECT_EQ(pieceProblems[k].offset, wholeProblems[k].offset);
        EXPECT_EQ(pieceProblems[k].text, wholeProblems[k].text);
      }
    }

  // Two pages, the second's list in three blocks and damaged, then a block
  // that runs past the end.
  Bytes s;
  s.add(Block(0xF3, Bytes().raw({'J'}))).add(Block(0xF4, Bytes().raw({'P'}))).add(Block(0xF0, Bytes()));
  s.add(Block(0xF5, lists[0])).add(Block(0xF1, Bytes().raw({'T'})));
  s.add(Block(0xF4, Bytes().raw({'Q'})));
  const std::vector<uint8_t>& damaged = lists[1].b;
  s.add(Block(0xF5, Bytes().raw({damaged[0], damaged[1], damaged[2]})));
  s.add(Block(0xF5, [&] {
    Bytes b;
    b.b.assign(damaged.begin() + 3, damaged.end() - 5);
    return b;
  }()));
  s.add(Block(0xF5, [&] {
    Bytes b;
    b.b.assign(damaged.end() - 5, damaged.end());
    return b;
  }()));
  s.add(Block(0xF1, Bytes())).raw({0xF3, 0, 0, 0, 9, 0, 0, 0, 'x'});
  const std::string path = ::testing::TempDir() + "/pieces.stream";
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(s.b.data(), 1, s.b.size(), f);
    std::fclose(f);
  }
  char* expected = nullptr;
  size_t expectedSize = 0;
  FILE* out = open_memstream(&expected, &expectedSize);
  std::fprintf(out, "stream %s: %zu bytes\n", path.c_str(), s.b.size());
  PrintSummary(out, DecodeStream(s.b));
  std::fclose(out);
  char* got = nullptr;
  size_t gotSize = 0;
  out = open_memstream(&got, &gotSize);
  std::string why;
  EXPECT_TRUE(SummariseStreamFile(out, path, &why)) << why;
  std::fclose(out);
  EXPECT_EQ(std::string(got, gotSize), std::string(expected, expectedSize));
  EXPECT_NE(std::string(got).find("PROBLEMS"), std::string::npos);
  std::free(got);
  std::free(expected);
  // Read back with the first page's list only.
  Stream first;
  EXPECT_TRUE(ReadStreamFile(path, 1, first, &why)) << why;
  ASSERT_EQ(first.pages.size(), 2u);
  EXPECT_EQ(first.pages[0].displayList, lists[0].b);
  EXPECT_TRUE(first.pages[1].displayList.empty());
  EXPECT_EQ(first.pages[1].chunks, 3u);
  EXPECT_FALSE(SummariseStreamFile(stdout, path + ".missing", &why));
}

TEST(StreamRendererTest, FillsClipsImagesAndPaths) {
  Bytes list = PageStart(20, 20);
  // Red fill of (2,2)-(10,10).
  list.u8(0x30).u8(8).u8(1).u8(0).raw({0xFF, 0, 0, 0});
  list.u8(0x10).u8(0).u8(1).u8(0).u32(40).rect(2, 2, 10, 10).rect(2, 2, 10, 10);
  // Clip to (12,0)-(14,20), then a green fill of the whole page.
  list.u8(0x10).u8(0).u8(5).u8(0).u32(24).rect(12, 0, 14, 20);
  list.u8(0x30).u8(8).u8(1).u8(0).raw({0, 0xFF, 0, 0});
  list.u8(0x10).u8(0).u8(1).u8(0).u32(40).rect(0, 0, 20, 20).rect(0, 0, 20, 20);
  list.u32(0x37);
  // A one-bit image without palette, 2 x 1 pixels (black, white) stretched to (0,15)-(4,17).
  list.u8(0x20)
      .u8(0)
      .u8(0x20)
      .u8(0)
      .u32(60)
      .rect(0, 15, 4, 17)
      .u32(0)
      .u32(0)
      .u32(2)
      .u32(1)
      .u32(0)
      .u32(15)
      .u32(4)
      .u32(2);
  list.u8(0x40).u8(0).u8(0).u8(0);
  // A blue triangle filled by the winding rule.
  list.u8(0x30).u8(8).u8(1).u8(0).raw({0, 0, 0xFF, 0});
  list.u8(0x12)
      .u8(0)
      .u8(2)
      .u8(0)
      .u32(28 + 4 * 9)
      .rect(15, 15, 19, 19)
      .u32(9)
      .u32(2)
      .u32(15 * 16)
      .u32(15 * 16)
      .u32(0)
      .u32(19 * 16)
      .u32(15 * 16)
      .u32(0)
      .u32(19 * 16)
      .u32(19 * 16);
  list.add(PageEnd());
  std::vector<Problem> problems;
  auto records = Decode(list, problems);
  ASSERT_TRUE(problems.empty()) << problems[0].text;
  Raster r;
  std::string why;
  ASSERT_TRUE(RenderPage(records, 1.0, r, &why)) << why;
  EXPECT_EQ(r.width, 20);
  EXPECT_EQ(r.At(5, 5), 0xFF0000u);
  EXPECT_EQ(r.At(11, 5), 0xFFFFFFu);
  EXPECT_EQ(r.At(13, 5), 0x00FF00u) << "inside the clip";
  EXPECT_EQ(r.At(15, 5), 0xFFFFFFu) << "outside the clip";
  EXPECT_EQ(r.At(0, 15), 0x000000u);
  EXPECT_EQ(r.At(3, 16), 0xFFFFFFu);
  EXPECT_EQ(r.At(18, 16), 0x0000FFu);
  EXPECT_EQ(r.At(16, 18), 0xFFFFFFu) << "the triangle's other half";
}

TEST(StreamRendererTest, BandsScaledDownShowNoSeamWhereTheyMeet) {
  // A raster page of 8 x 12 pixels in bands of 5 and 7 rows, its rows black
  // and white in turn: at half size every pixel is the same grey, also where
  // the bands meet inside an output row.
  auto band = [](int top, int rows) {
    Bytes r;
    r.u8(0x20).u8(0).u8(0x20).u8(0x04).u32(56 + 4 * rows).rect(0, top, 8, top + rows);
    r.u32(0).u32(0).u32(8).u32(static_cast<uint32_t>(rows)).u32(0).u32(static_cast<uint32_t>(top)).u32(8);
    r.u32(static_cast<uint32_t>(rows));
    for (int y = top; y < top + rows; ++y) r.u8(y % 2 ? 0xFF : 0x00).u8(0).u8(0).u8(0);
    return r;
  };
  Bytes list = PageStart(8, 12);
  list.add(band(0, 5)).add(band(5, 7)).add(PageEnd());
  std::vector<Problem> problems;
  auto records = Decode(list, problems);
  ASSERT_TRUE(problems.empty()) << problems[0].text;
  Raster r;
  std::string why;
  ASSERT_TRUE(RenderPage(records, 0.5, r, &why)) << why;
  ASSERT_EQ(r.height, 6);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) EXPECT_EQ(r.At(x, y), 0x7F7F7Fu) << x << "," << y;
}

}  // namespace
