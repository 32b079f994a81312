// Threshold, ordered dither and error diffusion to 1 bit per pixel.
#include "scanner/filters/filter_objects.h"
#include "tests/scanner/filters/filter_images.h"

namespace {

using scntest::Bytes;
using scntest::FilterTest;
using scntest::Image;
using scntest::Take;

using BinaryTest = FilterTest;

// Sends one line through sipThreshold and returns the packed bits; Take frees the result block.
// The checks are EXPECT because gtest's ASSERT macros do a plain return, which does not compile in
// a function that returns Bytes.
Bytes Threshold(DWORD type, DWORD width, const Bytes& in, BYTE t, DWORD* out_type = nullptr) {
  ScnImageInfo img = Image(type, width, 1, in);
  SipThresholdParam p{t};
  EXPECT_EQ(sipThreshold(&img, &p), 0u);
  if (out_type) *out_type = img.type;
  // img.type is read after the call, so the line length must match the 1-bit output type: 9 gray
  // pixels come back as 2 bytes, not 9.
  EXPECT_EQ(img.bytes_per_line, ScnImageLineBytes(img.type, width));
  return Take(img);
}

// Pixel values are darkness, and the expected bits follow value + t > 255. With t = 128 the value
// 128 sets its bit (256) and 127 does not (255); with t = 1 only 255 does, and with t = 255
// everything but 0. The leftmost pixel is the top bit, so the ninth opens a second byte.
TEST_F(BinaryTest, ThresholdSetsDarkPixels) {
  const Bytes line = {0, 127, 128, 255, 254, 1, 200, 100, 128};
  DWORD type = 99;
  EXPECT_EQ(Threshold(kScnImageGray, 9, line, 128, &type), (Bytes{0x3A, 0x80}));
  EXPECT_EQ(type, kScnImageBitGray);
  EXPECT_EQ(Threshold(kScnImageGray, 9, line, 0), (Bytes{0x3A, 0x80})) << "0 means 128";
  EXPECT_EQ(Threshold(kScnImageGray, 9, line, 1), (Bytes{0x10, 0x00})) << "only full darkness";
  EXPECT_EQ(Threshold(kScnImageGray, 9, line, 255), (Bytes{0x7F, 0x80}));
  // Colour: three planes of ceil(width / 8) bytes each.
  EXPECT_EQ(Threshold(kScnImageColour, 2, {200, 0, 0, 200, 255, 255}, 128, &type), (Bytes{0x80, 0x40, 0xC0}));
  EXPECT_EQ(type, kScnImageBitColour);
}

Bytes Dither(DWORD matrix, DWORD type, DWORD width, DWORD lines, const Bytes& in, DWORD first_line = 0,
             DWORD flags = kScnStripWhole) {
  ScnImageInfo img = Image(type, width, lines, in, flags, first_line);
  SipDitherParam p{matrix};
  EXPECT_EQ(sipDither(&img, &p), 0u);
  EXPECT_EQ(img.type, type == kScnImageColour ? kScnImageBitColourHalftone : kScnImageBitGrayHalftone);
  return Take(img);
}

TEST_F(BinaryTest, DitherComparesWithTheComplementedMatrix) {
  // Matrix 3, thresholds 255 - M: row 0 144 128 112 96, row 1 160 240 224 80.
  EXPECT_EQ(Dither(3, kScnImageGray, 4, 2, Bytes(8, 128)), (Bytes{0x70, 0x10}));
  EXPECT_EQ(Dither(3, kScnImageGray, 4, 1, Bytes(4, 128), 1), (Bytes{0x10}))
      << "rows follow the image's line number";
  // Columns 3 and 7 share the threshold 96, and a value equal to its threshold sets the bit, hence
  // 0x11.
  EXPECT_EQ(Dither(3, kScnImageGray, 9, 1, {0, 0, 0, 96, 0, 0, 0, 96, 0}), (Bytes{0x11, 0x00}))
      << "columns wrap";
  EXPECT_EQ(Dither(3, kScnImageGray, 4, 4, Bytes(16, 0)), Bytes(4, 0x00));
  EXPECT_EQ(Dither(3, kScnImageGray, 4, 4, Bytes(16, 255)), Bytes(4, 0xF0));
  EXPECT_EQ(Dither(3, kScnImageGray, 4, 2, Bytes(8, 128)), (Bytes{0x70, 0x10}))
      << "the stored matrix is unchanged";
  // 1 to 10 are the matrices the filter takes; the parameter tests refuse 0 and 11. Full darkness
  // and full light must come out solid whatever the matrix.
  for (DWORD m = 1; m <= 10; ++m) {
    EXPECT_EQ(Dither(m, kScnImageColour, 3, 2, Bytes(18, 255)), Bytes(6, 0xE0)) << "matrix " << m;
    EXPECT_EQ(Dither(m, kScnImageGray, 3, 2, Bytes(6, 0)), Bytes(2, 0x00)) << "matrix " << m;
  }
}

TEST_F(BinaryTest, DitherStripsTileAsOneImage) {
  Bytes image(20 * 7);
  // 37 is odd, so the 140 values are all different modulo 256 and a shifted row or column is
  // likely to show.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<BYTE>(i * 37);
  const Bytes whole = Dither(1, kScnImageGray, 20, 7, image);
  Bytes strips = Dither(1, kScnImageGray, 20, 3, Bytes(image.begin(), image.begin() + 60), 0, kScnStripFirst);
  // The second strip passes first_line 3 so that its matrix row continues from the first strip
  // instead of starting again at row 0.
  const Bytes rest =
      Dither(1, kScnImageGray, 20, 4, Bytes(image.begin() + 60, image.end()), 3, kScnStripLast);
  strips.insert(strips.end(), rest.begin(), rest.end());
  EXPECT_EQ(strips, whole);
}

Bytes Diffuse(DWORD type, DWORD width, DWORD lines, const Bytes& in, DWORD first_line = 0,
              DWORD flags = kScnStripWhole) {
  ScnImageInfo img = Image(type, width, lines, in, flags, first_line);
  SipDiffusionParam p{0};
  EXPECT_EQ(sipErrorDiffusion(&img, &p), 0u);
  EXPECT_EQ(img.type, type == kScnImageColour ? kScnImageBitColourHalftone : kScnImageBitGrayHalftone);
  return Take(img);
}

TEST_F(BinaryTest, ErrorDiffusionCarriesTheErrorForward) {
  // Line 0 (thresholds 121 119 117): 100 stays light (error 100); 25 + 100 = 125 is
  // dark (error -130); -20 + 100 = 80 is light. Line 1 (105 103 101): 13 + 100 dark,
  // -45 + 100 light, 6 + 100 dark.
  EXPECT_EQ(Diffuse(kScnImageGray, 3, 2, Bytes(6, 100)), (Bytes{0x40, 0xA0}));
  // A dark pixel stands for 255 and a light one for 0, so solid input leaves no error to pass on
  // and every pixel keeps its own value.
  EXPECT_EQ(Diffuse(kScnImageGray, 12, 3, Bytes(36, 255)), (Bytes{0xFF, 0xF0, 0xFF, 0xF0, 0xFF, 0xF0}));
  EXPECT_EQ(Diffuse(kScnImageColour, 5, 2, Bytes(30, 0)), Bytes(6, 0x00));
  // The planes of a colour image each carry their own error.
  EXPECT_EQ(Diffuse(kScnImageColour, 3, 2,
                    {100, 100, 100, 255, 255, 255, 0, 0, 0, 100, 100, 100, 255, 255, 255, 0, 0, 0}),
            (Bytes{0x40, 0xE0, 0x00, 0xA0, 0xE0, 0x00}));
}

TEST_F(BinaryTest, ErrorDiffusionErrorsCarryAcrossStrips) {
  EXPECT_EQ(Diffuse(kScnImageGray, 3, 1, Bytes(3, 100), 0, kScnStripFirst), (Bytes{0x40}));
  EXPECT_GT(ScnErrorDiffusionObject().ErrorRowEntries(), 0u) << "the rows stay for the next strip";
  EXPECT_EQ(Diffuse(kScnImageGray, 3, 1, Bytes(3, 100), 1, kScnStripLast), (Bytes{0xA0}));
  EXPECT_TRUE(ScnErrorDiffusionObject().Idle());
  EXPECT_EQ(ScnErrorDiffusionObject().ErrorRowEntries(), 0u) << "the last strip ends the image";
  // A wider image after an abandoned one gets rows of its own size.
  EXPECT_EQ(Diffuse(kScnImageGray, 3, 1, Bytes(3, 100), 0, kScnStripFirst), (Bytes{0x40}));
  EXPECT_EQ(Diffuse(kScnImageColour, 40, 1, Bytes(120, 255), 0, kScnStripMiddle), Bytes(15, 0xFF));
  // Each of the three planes has 40 + 4 entries, 132 in all. A middle strip leaves them allocated,
  // and sipDiscard in TearDown releases them.
  EXPECT_EQ(ScnErrorDiffusionObject().ErrorRowEntries(), 44u * 3u);
}

}  // namespace
