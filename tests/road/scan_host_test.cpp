// `kelphost scan` as a user runs it: the bitmap file alone, and with --png a
// picture of the same pixels (compressed for speed, so its bytes are not
// compared: its decoded pixels are, against the bitmap's).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/host_tool.h"
#include "tests/support/rgb_picture.h"
#include "tests/support/sandbox_test.h"
#include "tools/kelphost/scan_arguments.h"

namespace {

namespace fs = std::filesystem;

using Rgb = testpics::RgbPicture;
using testpics::ReadPng;

uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A bitmap file's pixels: rows bottom-up, blue first, or indexes into its
// palette (an index past the palette shows its first colour).
bool ReadBitmap(const std::string& path, Rgb* out) {
  std::ifstream f(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || U32(b, 2) != b.size() || U32(b, 14) != 40) return false;
  const uint32_t width = U32(b, 18), height = U32(b, 22), bits = b[28] | b[29] << 8, colours = U32(b, 46);
  const size_t offset = U32(b, 10), row = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  if (offset != 54 + 4ull * colours || offset + row * height > b.size()) return false;
  out->width = width;
  out->height = height;
  out->rgb.assign(3ull * width * height, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const unsigned char* r = &b[offset + row * (height - 1 - y)];
    for (uint32_t x = 0; x < width; ++x) {
      unsigned char* o = &out->rgb[3 * (static_cast<size_t>(y) * width + x)];
      if (bits == 24) {
        o[0] = r[3 * x + 2], o[1] = r[3 * x + 1], o[2] = r[3 * x];
        continue;
      }
      const uint32_t per = 8 / bits, shift = 8 - bits * (x % per + 1);
      uint32_t index = (r[x / per] >> shift) & ((1u << bits) - 1);
      if (index >= colours) index = 0;
      const unsigned char* entry = &b[54 + 4 * index];
      o[0] = entry[2], o[1] = entry[1], o[2] = entry[0];
    }
  }
  return true;
}

class ScanHost : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = kelptest::MakeTempDir("kelp-scan-host");
    ASSERT_FALSE(root_.empty());
  }
  void TearDown() override { kelptest::RemoveTree(root_); }
  std::string Scan(const std::string& args, int* status) {
    return kelptest::RunHost(root_ + "/machine", "scan " + args, status);
  }
  std::string root_;
};

TEST_F(ScanHost, WritesTheBitmapAloneUnlessAPictureIsAsked) {
  const std::string bmp = root_ + "/page.bmp";
  int status = -1;
  const std::string text = Scan("--area 40x30 --dpi 100 --out " + bmp, &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("wrote " + bmp + "\n"), std::string::npos) << text;
  Rgb page;
  ASSERT_TRUE(ReadBitmap(bmp, &page));
  EXPECT_EQ(page.width, 157u);  // 40 x 30 mm at 100 dpi
  EXPECT_EQ(page.height, 118u);
  EXPECT_FALSE(fs::exists(root_ + "/page.png"));
}

// Each kind of DIB the scan makes (24-bit colour, 8-bit grey, 4-bit eight
// colours, 1-bit text) goes into a picture of the bitmap's pixels, as colour
// or as a palette picture.
TEST_F(ScanHost, ThePictureHoldsTheBitmapsPixelsInEveryMode) {
  for (const char* mode : {"Colour", "Gray", "EightColour", "Text", "Halftone"}) {
    SCOPED_TRACE(mode);
    const std::string bmp = root_ + "/" + mode + ".bmp", png = root_ + "/" + mode + "-picture.png";
    int status = -1;
    const std::string text =
        Scan(std::string("--mode ") + mode + " --area 50x60+10+20 --dpi 150 --out " + bmp + " --png " + png,
             &status);
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find("wrote " + bmp + " and " + png), std::string::npos) << text;
    Rgb page, picture;
    ASSERT_TRUE(ReadBitmap(bmp, &page));
    ASSERT_TRUE(ReadPng(png, &picture));
    EXPECT_EQ(picture.width, page.width);
    EXPECT_EQ(picture.height, page.height);
    EXPECT_TRUE(picture.rgb == page.rgb);
    EXPECT_FALSE(fs::exists(root_ + "/" + mode + ".png"));  // only the file asked for
  }
}

// Scans started together on one sandbox: each puts the scanner library and
// its stand-ins there while the others have them loaded, and each writes
// its whole page.
TEST_F(ScanHost, ScansStartedTogetherOnOneSandboxEachWriteTheirPage) {
  constexpr int kScans = 8;
  std::vector<std::string> texts(kScans);
  std::vector<int> status(kScans, -1);
  std::vector<std::thread> scans;
  for (int i = 0; i < kScans; ++i)
    scans.emplace_back([&, i] {
      texts[i] =
          Scan("--area 40x30 --dpi 100 --out " + root_ + "/page" + std::to_string(i) + ".bmp", &status[i]);
    });
  for (std::thread& t : scans) t.join();
  Rgb first;
  ASSERT_TRUE(ReadBitmap(root_ + "/page0.bmp", &first)) << texts[0];
  for (int i = 0; i < kScans; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(status[i], 0) << texts[i];
    Rgb page;
    ASSERT_TRUE(ReadBitmap(root_ + "/page" + std::to_string(i) + ".bmp", &page));
    EXPECT_TRUE(page.width == first.width && page.height == first.height && page.rgb == first.rgb);
  }
}

// The area and the resolution are read whole and held to the glass
// (297 x 432 mm); what is refused says why in one line.
TEST(ScanArguments, AreasAndResolutionsAreReadWholeAndHeldToTheGlass) {
  struct Case {
    const char* text;
    KtwScanArea area;  // in tenths of a millimetre; {} with a refusal
    const char* says;  // in the refusal, "" when taken
  };
  const Case areas[] = {
      {"A3", {0, 0, 2970, 4200}, ""},
      {"40x30", {0, 0, 400, 300}, ""},
      {"50x60+10+20", {100, 200, 500, 600}, ""},
      {"12.34x5.6+0.05+1", {0, 10, 123, 56}, ""},
      {"297x432", {0, 0, 2970, 4320}, ""},
      {"100x50+197+382", {1970, 3820, 1000, 500}, ""},
      {"100x50+197.1+0", {}, "does not lie on the glass"},
      {"100x50+0+382.1", {}, "does not lie on the glass"},
      {"10x10+300+0", {}, "does not lie on the glass"},
      {"10x10+429496.8+0", {}, "no area"},
      {"10x10+4294967296+0", {}, "no area"},
      {"nanx10", {}, "no area"},
      {"10xnan", {}, "no area"},
      {"infx10", {}, "no area"},
      {"100x50junk", {}, "no area"},
      {"0x10x20", {}, "no area"},
      {"0x10", {}, "no width or no length"},
      {"10x0.01", {}, "no width or no length"},
      {"-10x10", {}, "no area"},
      {"1e2x10", {}, "no area"},
      {"10x10+5", {}, "no area"},
      {"10x10+5+", {}, "no area"},
      {"10x", {}, "no area"},
      {"", {}, "no area"},
      {"A0", {}, "no area"},
  };
  for (const Case& c : areas) {
    SCOPED_TRACE(c.text);
    KtwScanArea area{};
    std::string why;
    const bool taken = kelphost::ParseScanArea(c.text, &area, &why);
    EXPECT_EQ(taken, !*c.says) << why;
    if (taken) {
      EXPECT_EQ(area.left, c.area.left);
      EXPECT_EQ(area.top, c.area.top);
      EXPECT_EQ(area.width, c.area.width);
      EXPECT_EQ(area.length, c.area.length);
    } else {
      EXPECT_NE(why.find(c.says), std::string::npos) << why;
      EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
  }
  const std::pair<const char*, DWORD> resolutions[] = {
      {"1", 1},    {"100", 100}, {"1200", 1200}, {"0", 0}, {"1201", 0},
      {"0x10", 0}, {"16 ", 0},   {"+16", 0},     {"", 0},  {"99999999999", 0}};
  for (const auto& [text, dpi] : resolutions) {
    SCOPED_TRACE(text);
    DWORD got = 0;
    std::string why;
    EXPECT_EQ(kelphost::ParseScanDpi(text, &got, &why), dpi != 0) << why;
    if (dpi) {
      EXPECT_EQ(got, dpi);
    }
  }
  // Less than a pixel: 0.1 mm at 100 dpi is 0.39 pixels; 0.3 mm is one.
  std::string why;
  EXPECT_FALSE(kelphost::ScanAreaHoldsAPixel({0, 0, 1, 100}, 100, 100, &why));
  EXPECT_NE(why.find("less than a pixel at 100 dpi"), std::string::npos) << why;
  EXPECT_FALSE(kelphost::ScanAreaHoldsAPixel({0, 0, 100, 1}, 100, 200, &why));
  EXPECT_TRUE(kelphost::ScanAreaHoldsAPixel({0, 0, 3, 3}, 100, 100, &why));
}

}  // namespace
