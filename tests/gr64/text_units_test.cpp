// The pieces of the text records that stand alone: glyph packing (checked
// against the stream decoder's unpacking), the angle and length arithmetic of
// fonts, and the 8-bit conversion of names.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "gr64/text/glyph_pack.h"
#include "gr64/text/text_convert.h"
#include "gr64/text/text_geometry.h"
#include "tools/stream/stream_decoder.h"

namespace kelptest {
namespace {

using Bytes = std::vector<BYTE>;

// Allocates one byte more than it offers, so a write past the capacity changes the 0xEE guard. The
// guard is read only after a successful call. A failure and an all-zero input both return an empty
// vector, so callers that must tell them apart read the count through result.
Bytes Pack(const Bytes& in, DWORD capacity, int* result = nullptr) {
  Bytes out(capacity + 1, 0xEE);
  int n = DlPackGlyph(in.data(), static_cast<DWORD>(in.size()), out.data(), capacity);
  if (result) *result = n;
  if (n < 0) return {};
  EXPECT_EQ(out[capacity], 0xEE) << "written past the capacity";
  out.resize(static_cast<size_t>(n));
  return out;
}

Bytes Same(size_t n, BYTE b) { return Bytes(n, b); }
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The expected bytes follow one pattern: the top bit marks a repeat, the next four bits count
// skipped zeros, and the low three bits hold the length, less two for a repeat and less one for a
// literal. So 0x92 is a repeat after 2 zeros with length 2 + 2 = 4. A full field continues in
// further bytes: 20 zeros are 15 + 5, and the run of 300 is 7 + 255 + 36 + 2.
TEST(GlyphPackTest, TokensOfKnownInputs) {
  struct Case {
    const char* name;
    Bytes in;
    Bytes out;
  } cases[] = {
      {"all zero", Same(9, 0), {}},
      {"repeat after zeros, trailing zero dropped", {0, 0, 0x41, 0x41, 0x41, 0x41, 0}, {0x92, 0x41}},
      {"run of three inside a literal", {0x41, 0x42, 0x42, 0x42, 0x43}, {0x04, 0x41, 0x42, 0x42, 0x42, 0x43}},
      {"run of three before a zero ends the literal",
       {0x41, 0x42, 0x42, 0x42, 0, 0x43},
       {0x00, 0x41, 0x81, 0x42, 0x08, 0x43}},
      {"20 zeros: zero count extension", Cat(Same(20, 0), {0x55}), {0x78, 5, 0x55}},
      {"run of 300: length extension", Same(300, 0x7F), {0x87, 255, 36, 0x7F}},
      {"run of four ends a literal", {0x11, 0x22, 0x22, 0x22, 0x22}, {0x00, 0x11, 0x82, 0x22}},
      {"two equal bytes stay literal", {0x11, 0x11, 0x22}, {0x02, 0x11, 0x11, 0x22}},
  };
  for (const Case& c : cases) {
    int n = 0;
    Bytes got = Pack(c.in, 64, &n);
    EXPECT_EQ(got, c.out) << c.name;
    EXPECT_EQ(n, static_cast<int>(c.out.size())) << c.name;
  }
}

TEST(GlyphPackTest, CapacityTooSmallFailsAtEveryByteKind) {
  // A control byte, an extension byte, a repeated byte and literal data each
  // need their room.
  const Bytes inputs[] = {{0x41, 0x42, 0x42, 0x42, 0x43}, Same(300, 0x7F), Cat(Same(20, 0), {0x55})};
  for (const Bytes& in : inputs) {
    int full = 0;
    Pack(in, 64, &full);
    // Each capacity below the full size must fail, so the limit falls once on every output byte.
    // The three inputs pack to 6, 4 and 3 bytes.
    for (int cap = 0; cap < full; ++cap) {
      int n = 0;
      Pack(in, static_cast<DWORD>(cap), &n);
      EXPECT_EQ(n, -1) << "capacity " << cap;
    }
  }
  std::vector<BYTE> blank(32, 0), out(32);
  EXPECT_EQ(GlyphPackBitmap(nullptr, blank.data(), out.data(), 32, 4, 8), 0u) << "a blank glyph goes raw";
}

TEST(GlyphPackTest, RandomBitmapsComeBackThroughTheDecoder) {
  // The fixed seed repeats the same bitmaps on each run, so a reported round can be reproduced.
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    const DWORD rowBytes = 1 + rng() % 6, rows = 1 + rng() % 40;
    Bytes bitmap(rowBytes * rows);
    const int style = round % 3;
    for (BYTE& b : bitmap) {
      unsigned r = rng() % 16;
      // Style 0 is plain noise, style 1 mixes zeros and 0xFF with some noise to form runs, and
      // style 2 is mostly zeros with 0x18 in about a quarter of the bytes.
      b = style == 0   ? static_cast<BYTE>(rng())
          : style == 1 ? (r < 10   ? 0
                          : r < 13 ? 0xFF
                                   : static_cast<BYTE>(rng()))
                       : (r < 4 ? 0x18 : 0);
    }
    Bytes packed(bitmap.size() + 4);
    DWORD n = GlyphPackBitmap(nullptr, bitmap.data(), packed.data(), static_cast<DWORD>(packed.size()), rows,
                              rowBytes);
    if (n == 0) continue;  // did not fit or blank: sent raw
    std::vector<uint8_t> back;
    std::string why;
    ASSERT_TRUE(kelpstream::UnpackGlyph(packed.data(), n, bitmap.size(), back, &why)) << why;
    // The packer drops trailing zeros, so the decoded data may end early and is padded before the
    // comparison.
    back.resize(bitmap.size(), 0);
    ASSERT_EQ(back, std::vector<uint8_t>(bitmap.begin(), bitmap.end())) << "round " << round;
  }
}

TEST(TextGeometryTest, TablesAnglesAndLengths) {
  EXPECT_EQ(TextSineTable(21), 5871);
  EXPECT_EQ(TextSineTable(90), 16384);
  // The tangent index is in tenths of a degree and the value is scaled by 32768: 0.41421 * 32768
  // is about 13573. The sine table takes whole degrees and scales by 16384.
  EXPECT_EQ(TextTangentTable(225), 13573);  // tan 22.5 degrees
  EXPECT_EQ(TextTangentTable(0), 0);
  EXPECT_EQ(TextTangentTable(450), 0) << "outside the table";
  struct Esc {
    FLOATL m11, m12;
    SHORT expected;
  } esc[] = {{1, 0, 0},
             {1, -0.5f, 26},
             {0, -1, 90},
             {-1, 0, 180},
             {0, 1, 270},
             {0.7071f, -0.7071f, 45},
             {-0.5f, 1, 243},
             // Large text (7 device pixels per font unit and more) keeps its
             // direction: the terms times 5000 no longer fit 16 bits.
             {7, 0, 0},
             {0, -7, 90},
             {-7, 0, 180},
             {0, 7, 270},
             {20, -10, 26},
             {1e6f, 0, 0},
             {0, -1e6f, 90},
             {1e6f, -1e6f, 45},
             {-1e6f, -1e6f, 135}};
  for (const Esc& e : esc) {
    XFORML m{e.m11, e.m12, 0, 1, 0, 0};
    // The angle is that of the vector (m11, -m12), in whole degrees from 0 up, with the fraction
    // cut off: (1, -0.5) gives 26.57 and so 26.
    EXPECT_EQ(TextEscapement(m), e.expected) << e.m11 << "," << e.m12;
  }
  EXPECT_EQ(TextAngleFactorX(0), 0);
  EXPECT_EQ(TextAngleFactorY(0), 16384);
  EXPECT_EQ(TextAngleFactorX(90), 16384);
  EXPECT_EQ(TextAngleFactorY(180), -16384);
  // The X factor is the sine and the Y factor the cosine, both times 16384. 201 and 339 degrees
  // each lie 21 degrees from the horizontal axis, below it, hence minus the table's entry for 21.
  EXPECT_EQ(TextAngleFactorX(201), -5871);
  EXPECT_EQ(TextAngleFactorX(339), -5871);
  EXPECT_EQ(TextAngleFactorX(450), 16384) << "reduced by whole turns";
  // Signs do not matter and fractions round up: 1.41 becomes 2, and 65534.7 becomes 65535. In the
  // last case the sum of squares exceeds a signed 32-bit integer.
  const LONG hyp[][3] = {{3, 4, 5}, {0, -7, 7}, {-9, 0, 9}, {1, 1, 2}, {46340, 46340, 65535}};
  for (const auto& h : hyp) EXPECT_EQ(TextHypot(h[0], h[1]), h[2]) << h[0] << "," << h[1];
  // Both products, 3.5 and -3.5, are cut toward zero rather than rounded down.
  EXPECT_EQ(TextScale(0.5f, 7), 3);
  EXPECT_EQ(TextScale(-0.5f, 7), -3);
  EXPECT_EQ(TextScaledMetric(2048, 0.0244140625f, 0), 50);  // 2048 units at 50 px per em
}

TEST(TextConvertTest, CapacityHoldsWithTheTerminator) {
  const WCHAR text[] = {'A', 'b', 0x80, 'c', 0};
  char out[8];
  std::memset(out, 'x', sizeof out);
  // A capacity of 3 leaves room for two characters and the terminator, and the returned count
  // leaves the terminator out.
  EXPECT_EQ(TextWideToMultiByte(text, -1, out, 3, SHIFTJIS_CHARSET), 2);
  EXPECT_STREQ(out, "Ab");
  EXPECT_EQ(out[3], 'x') << "nothing written past the capacity";
  EXPECT_EQ(TextWideToMultiByte(text, 4, out, sizeof out, SHIFTJIS_CHARSET), 4);
  EXPECT_EQ(static_cast<BYTE>(out[2]), 0x80);
  // A null source still leaves an empty, terminated string in the buffer.
  EXPECT_EQ(TextWideToMultiByte(nullptr, 3, out, sizeof out, SHIFTJIS_CHARSET), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(TextWideToMultiByte(text, -1, out, 0, SHIFTJIS_CHARSET), 0);
}

}  // namespace
}  // namespace kelptest
