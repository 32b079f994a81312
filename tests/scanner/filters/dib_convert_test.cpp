// DIBs to line images and back, and the byte complement.
#include <cstdint>

#include "scanner/filters/filter_status.h"
#include "tests/scanner/filters/filter_images.h"

namespace {

using scntest::Bytes;
using scntest::FilterTest;
using scntest::Image;

using DibTest = FilterTest;

// Reads a little-endian value. The top byte is widened before its shift because a byte of 0x80 or
// more, promoted to int, would run into the sign bit.
uint32_t U32(const Bytes& b, size_t off) {
  return b[off] | b[off + 1] << 8 | b[off + 2] << 16 | uint32_t(b[off + 3]) << 24;
}
uint16_t U16(const Bytes& b, size_t off) { return static_cast<uint16_t>(b[off] | b[off + 1] << 8); }
void Put32(Bytes& b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<BYTE>(v >> (8 * i));
}

// A packed DIB header of 40 bytes.
Bytes Header(int32_t width, int32_t height, uint16_t bits, uint32_t pels_x = 11811, uint32_t pels_y = 3937) {
  // Starting from zeros leaves the compression, image size and colour count fields at 0, which
  // means uncompressed with the default palette for the depth.
  Bytes h(40, 0);
  Put32(h, 0, 40);
  Put32(h, 4, static_cast<uint32_t>(width));
  // A negative height, the mark of a top-down DIB, is stored in two's complement: -2 becomes
  // 0xFFFFFFFE.
  Put32(h, 8, static_cast<uint32_t>(height));
  h[12] = 1;
  // Only the low byte of the depth is written, enough for the 8 and 24 used here.
  h[14] = static_cast<BYTE>(bits);
  Put32(h, 24, pels_x);
  Put32(h, 28, pels_y);
  return h;
}

// Consumes the DIB: the handle is freed once its bytes are copied, so a test calls this last.
Bytes DibBytes(HGLOBAL dib) {
  const Bytes out = scntest::Contents(dib, GlobalSize(dib));
  GlobalFree(dib);
  return out;
}

TEST_F(DibTest, TwentyFourBitDibToThreePlanes) {
  // 2 x 2, rows of 6 bytes padded to 8, bottom row first; pixels as blue, green, red.
  Bytes dib = Header(2, 2, 24);
  const Bytes bottom = {0, 0, 255, 255, 255, 255, 0, 0};  // red, white
  // Line images hold darkness, 255 minus the DIB value, one plane after another. Pixel (30, 20,
  // 10) therefore gives 225 in the red plane, 235 in the green and 245 in the blue.
  const Bytes top = {255, 0, 0, 10, 20, 30, 0, 0};        // blue, (30, 20, 10)
  dib.insert(dib.end(), bottom.begin(), bottom.end());
  dib.insert(dib.end(), top.begin(), top.end());
  HGLOBAL h = scntest::Block(dib);
  ScnImageInfo img{};
  ASSERT_EQ(sipDIB2Line(h, &img), 0u);
  EXPECT_EQ(img.flags, kScnStripWhole);
  EXPECT_EQ(img.type, kScnImageColour);
  EXPECT_EQ(img.width, 2u);
  EXPECT_EQ(img.lines, 2u);
  // Two pixels times three planes, without the two padding bytes of a DIB row.
  EXPECT_EQ(img.bytes_per_line, 6u);
  EXPECT_EQ(img.size, 12u);
  EXPECT_EQ(img.x_resolution, 299) << "11811 pels per metre, truncated";
  EXPECT_EQ(img.y_resolution, 99);
  // Top line: red plane, green plane, blue plane in darkness.
  EXPECT_EQ(scntest::Take(img), (Bytes{255, 225, 255, 235, 0, 245, 0, 0, 255, 0, 255, 0}));
  EXPECT_EQ(DibBytes(h), dib) << "the DIB stays the caller's, unchanged";
}

TEST_F(DibTest, DibsOutsideTheConverterAreRefused) {
  ScnImageInfo img{};
  EXPECT_EQ(sipDIB2Line(nullptr, &img), kSipNullArgument);
  Bytes eight = Header(2, 2, 8);
  // Room for 256 palette entries of 4 bytes and two padded rows of 4, so the size gives no reason
  // to refuse and the depth decides.
  eight.resize(40 + 1024 + 8, 7);
  HGLOBAL h = scntest::Block(eight);
  EXPECT_EQ(sipDIB2Line(h, nullptr), kSipNullArgument);
  EXPECT_EQ(sipDIB2Line(h, &img), kSipBadParameter);
  EXPECT_EQ(DibBytes(h), eight) << "left as it was";
  // Headers whose image does not lie within the block, or that run top-down.
  const Bytes bad[] = {Header(4, 4, 24), Header(2, -2, 24), Header(0, 2, 24),
                       Header(0x40000000, 0x40000000, 24), Bytes(20, 0)};
  for (const Bytes& b : bad) {
    Bytes dib = b;
    // With 16 bytes after the header, 4 x 4 falls short of its 48 bytes, while 2 x -2 would fit
    // exactly and is refused for its direction. The huge image needs 3 * 2^60 bytes, which wraps
    // to 0 in 32 bits and would seem to fit. The last block, 36 bytes, cannot hold a header.
    dib.resize(dib.size() + 16, 1);
    h = scntest::Block(dib);
    EXPECT_EQ(sipDIB2Line(h, &img), kSipBadParameter);
    EXPECT_EQ(img.block, nullptr);
    GlobalFree(h);
  }
}

// One conversion and its expected DIB. palette counts entries, 0 for 24 bits, and rows includes
// the padding to 4 bytes.
struct LineCase {
  DWORD type, width;
  Bytes lines;  // two lines
  uint16_t bits;
  uint32_t palette;
  Bytes rows;  // DIB rows, bottom-up
};

TEST_F(DibTest, LineImagesToDibs) {
  const LineCase cases[] = {
      {kScnImageBitGray, 10, {0xF0, 0x40, 0x01, 0x80}, 1, 2, {0xFE, 0x7F, 0, 0, 0x0F, 0xBF, 0, 0}},
      {kScnImageGray, 3, {0, 100, 255, 1, 2, 3}, 8, 256, {254, 253, 252, 0, 255, 155, 0, 0}},
      // 1-bit colour: index bit 2 when plane 0's bit is clear, bit 1 for plane 1, bit 0 for plane 2.
      {kScnImageBitColour,
       3,
       {0x80, 0x40, 0x20, 0x00, 0xE0, 0x00},
       4,
       8,
       {0x55, 0x50, 0, 0, 0x35, 0x60, 0, 0}},
      {kScnImageColour, 1, {10, 20, 30, 0, 0, 255}, 24, 0, {0, 255, 255, 0, 225, 235, 245, 0}},
  };
  for (const LineCase& c : cases) {
    ScnImageInfo img = Image(c.type, c.width, 2, c.lines);
    img.x_resolution = 300;
    img.y_resolution = 600;
    HGLOBAL dib = nullptr;
    ASSERT_EQ(sipLine2DIB(&img, &dib), 0u) << "type " << c.type;
    const Bytes d = DibBytes(dib);
    // ASSERT, because the reads below index into d by these sizes.
    ASSERT_EQ(d.size(), 40 + 4 * c.palette + c.rows.size());
    EXPECT_EQ(U32(d, 0), 40u);
    EXPECT_EQ(U32(d, 4), c.width);
    EXPECT_EQ(U32(d, 8), 2u);
    EXPECT_EQ(U16(d, 12), 1);
    EXPECT_EQ(U16(d, 14), c.bits);
    EXPECT_EQ(U32(d, 16), 0u);
    // 300 dots per inch divided by 0.0254 is 11811.02 per metre, and 600 gives 23622.05; the
    // fraction is dropped.
    EXPECT_EQ(U32(d, 24), 11811u);
    EXPECT_EQ(U32(d, 28), 23622u);
    EXPECT_EQ(U32(d, 32), c.palette);
    EXPECT_EQ(Bytes(d.begin() + 40 + 4 * c.palette, d.end()), c.rows) << "type " << c.type;
    for (uint32_t i = 0; i < c.palette; ++i) {
      const BYTE* e = d.data() + 40 + 4 * i;
      int expect[3];  // blue, green, red
      if (c.palette == 256) {
        expect[0] = expect[1] = expect[2] = static_cast<int>(i);
      } else if (c.palette == 8) {
        // Index bits 0, 1 and 2 switch on blue, green and red. Index 5, dark in the green plane
        // only, is thus magenta.
        expect[0] = i & 1 ? 255 : 0, expect[1] = i & 2 ? 255 : 0, expect[2] = i & 4 ? 255 : 0;
      } else {
        // Entry 0 is black and entry 1 white, which is why the set bits of dark pixels arrive
        // complemented in the rows.
        expect[0] = expect[1] = expect[2] = i ? 255 : 0;
      }
      EXPECT_EQ((Bytes{e[0], e[1], e[2], e[3]}),
                (Bytes{BYTE(expect[0]), BYTE(expect[1]), BYTE(expect[2]), 0}))
          << "type " << c.type << " entry " << i;
    }
    EXPECT_EQ(scntest::Contents(img.block, img.size), c.lines) << "the source stays the caller's";
    GlobalFree(img.block);
  }
}

// Both directions complement the values and turn the line order over, so the planes must return
// exactly, without the 3 padding bytes of each 9-byte row. The resolution does not: 300 becomes
// 11811 per metre, and that truncates to 299.
TEST_F(DibTest, LineImageRoundTripsThroughADib) {
  const Bytes planes = {1, 2, 3, 40, 50, 60, 200, 210, 220, 7, 8, 9, 70, 80, 90, 0, 128, 255};
  ScnImageInfo img = Image(kScnImageColour, 3, 2, planes);
  HGLOBAL dib = nullptr;
  ASSERT_EQ(sipLine2DIB(&img, &dib), 0u);
  GlobalFree(img.block);
  ScnImageInfo back{};
  ASSERT_EQ(sipDIB2Line(dib, &back), 0u);
  GlobalFree(dib);
  EXPECT_EQ(back.x_resolution, 299);
  EXPECT_EQ(scntest::Take(back), planes);
}

TEST_F(DibTest, LineImagesOutsideTheConverterAreRefused) {
  // A non-null dummy that must not be freed; dib holds a real handle only after the successful
  // call at the end.
  HGLOBAL dib = reinterpret_cast<HGLOBAL>(1);
  EXPECT_EQ(sipLine2DIB(nullptr, &dib), kSipNullArgument);
  ScnImageInfo img = Image(kScnImageGray, 4, 2, Bytes(8, 1));
  EXPECT_EQ(sipLine2DIB(&img, nullptr), kSipNullArgument);
  const DWORD bad_types[] = {5, 6, 8};
  for (DWORD t : bad_types) {
    // The altered descriptors are copies that share one block. A refusal must leave that block
    // alone, since the next case uses it and the test frees it once.
    ScnImageInfo bad = img;
    bad.type = t;
    EXPECT_EQ(sipLine2DIB(&bad, &dib), kSipBadParameter) << "type " << t;
  }
  ScnImageInfo lying = img;
  lying.lines = 3;  // beyond the block
  EXPECT_EQ(sipLine2DIB(&lying, &dib), kSipBadParameter);
  lying = img;
  lying.bytes_per_line = 3;  // shorter than the width
  EXPECT_EQ(sipLine2DIB(&lying, &dib), kSipBadParameter);
  ScnImageInfo none = img;
  none.block = nullptr;
  EXPECT_EQ(sipLine2DIB(&none, &dib), kSipBadParameter);
  GlobalFree(img.block);

  // No lines: a header-only DIB.
  ScnImageInfo empty{kScnStripWhole, 0, kScnImageColour, 300, 300, 5, 0, 15, 0, scntest::Block({}, 4)};
  ASSERT_EQ(sipLine2DIB(&empty, &dib), 0u);
  // 24-bit colour has no palette, so without rows only the header remains.
  EXPECT_EQ(GlobalSize(dib), 40u);
  GlobalFree(dib);
  GlobalFree(empty.block);
}

TEST_F(DibTest, ReverseComplementsBytesInPlace) {
  BYTE data[4] = {0, 1, 0x80, 0xFF};
  EXPECT_EQ(sipReverseImage(data, 3), 0u);
  // The length counts bytes: the fourth byte lies beyond it and keeps its 0xFF.
  EXPECT_EQ(Bytes(data, data + 4), (Bytes{0xFF, 0xFE, 0x7F, 0xFF}));
  EXPECT_EQ(sipReverseImage(data, 0), 0u);
  EXPECT_EQ(sipReverseImage(nullptr, 4), kSipNullArgument);
}

}  // namespace
