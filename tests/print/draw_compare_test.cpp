// Every page script of tests/print/scripts printed through the rendering
// library, in vector mode (drawing records) and in raster mode (bands drawn
// by the engine), decoded and rendered from the stream, and held against the
// same page drawn straight from the script with cairo. Both pictures are drawn
// at 100 dpi and averaged over boxes of 4 x 4 pixels (1/25 inch); a box is
// off when a colour channel differs by more than 40 levels. A page passes
// when at most 0.5% of its boxes are off and its mean difference is at most
// 2 levels (6 levels for monochrome raster pages, whose one-bit bands are
// dithered). The pictures of the last run are kept in
// build/<preset>/draw-compare/ (reference, stream, per script, mode and page).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/support/print_fixture.h"
#include "tools/gdiplay/gdi_player.h"
#include "tools/gdiplay/script_reference.h"
#include "tools/stream/stream_decoder.h"
#include "tools/stream/stream_render.h"

namespace kelptest {
namespace {

constexpr double kDpi = 100;
constexpr int kBox = 4;
constexpr int kThreshold = 40;
constexpr double kMaxOffShare = 0.005;

struct Mode {
  const char* name;
  std::vector<std::pair<std::string, long long>> settings;
  bool grey;  // monochrome output: compared as grey levels
  double maxMeanLevels;
};

const Mode kVector{"vector", {{"kdmImagePrint", 0}, {"kdmColorProcess", 2}, {"dmColor", 2}}, false, 2};
const Mode kRaster{"raster", {{"kdmImagePrint", 1}, {"kdmColorProcess", 2}, {"dmColor", 2}}, false, 2};
const Mode kVectorMono{
    "vector-mono", {{"kdmImagePrint", 0}, {"kdmColorProcess", 1}, {"dmColor", 1}}, true, 2};
const Mode kRasterMono{
    "raster-mono", {{"kdmImagePrint", 1}, {"kdmColorProcess", 1}, {"dmColor", 1}}, true, 6};

class ScriptPrintTest : public PrintTest {
 protected:
  // Prints the script `name` of tests/print/scripts in a mode and decodes the
  // stream: one page for each of the script's.
  void PrintFile(const std::string& name, const Mode& mode, kelpplay::PageScript& script,
                 kelpstream::Stream& s) {
    std::string why;
    ASSERT_TRUE(kelpplay::LoadPageScript(SourceDir() + "/tests/print/scripts/" + name + ".kps", script, &why))
        << why;
    kelpplay::PrintOptions o;
    o.printer = kPrintPrinter;
    o.settings = mode.settings;
    kelpplay::PrintReport report = kelpplay::PrintScript(script, o);
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.refusedCalls, 0) << (report.notes.empty() ? "" : report.notes.front());
    s = kelpstream::DecodeStream(StreamBytes());
    ASSERT_TRUE(s.problems.empty()) << s.problems.front().text;
    ASSERT_EQ(s.pages.size(), script.Pages());
  }
};

class DrawCompareTest : public ScriptPrintTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void Compare(const Mode& mode) {
    namespace fs = std::filesystem;
    const std::string name = GetParam();
    kelpplay::PageScript script;
    kelpstream::Stream s;
    std::string why;
    ASSERT_NO_FATAL_FAILURE(PrintFile(name, mode, script, s));
    const fs::path out = fs::path(BinaryDir()) / "draw-compare";
    fs::create_directories(out);
    for (size_t i = 0; i < s.pages.size(); ++i) {
      std::vector<kelpstream::Problem> problems;
      auto records = kelpstream::DecodeDisplayList(s.pages[i].displayList, problems);
      ASSERT_TRUE(problems.empty()) << problems.front().text;
      ASSERT_FALSE(records.empty());
      const double dpi = records.front().xres;
      kelpstream::Raster printed, reference;
      ASSERT_TRUE(kelpstream::RenderPage(records, kDpi / dpi, printed, &why)) << why;
      ASSERT_TRUE(kelpplay::RenderScriptPage(script, i, records.front().pageWidth, records.front().pageHeight,
                                             dpi, kDpi / dpi, reference, &why))
          << why;
      const std::string stem = name + "-" + mode.name + "-" + std::to_string(i + 1);
      kelpplay::SaveRasterPng(printed, (out / (stem + "-stream.png")).string());
      kelpplay::SaveRasterPng(reference, (out / (stem + "-reference.png")).string());
      kelpplay::PageDifference d = kelpplay::ComparePages(printed, reference, kBox, kThreshold, mode.grey);
      RecordProperty(stem + "-off-permille", static_cast<int>(d.OffShare() * 1000));
      std::printf("%-28s boxes %6d off %5d (%.2f%%) mean %.2f levels\n", stem.c_str(), d.boxes, d.off,
                  d.OffShare() * 100, d.meanLevels);
      EXPECT_LE(d.OffShare(), kMaxOffShare) << stem;
      EXPECT_LE(d.meanLevels, mode.maxMeanLevels) << stem;
    }
  }
};

TEST_P(DrawCompareTest, VectorPagesMatchTheReference) { Compare(kVector); }
TEST_P(DrawCompareTest, RasterPagesMatchTheReference) { Compare(kRaster); }

INSTANTIATE_TEST_SUITE_P(Scripts, DrawCompareTest,
                         ::testing::Values("paths", "fills", "clips", "images", "masks"));

// Text by each route: the printer's characters and glyph outlines, glyph
// bitmaps downloaded with the page's glyph cache, and the engine's text in
// the bands.
const Mode kVectorDownload{
    "vector-download",
    {{"kdmImagePrint", 0}, {"kdmColorProcess", 2}, {"dmColor", 2}, {"kdmHiddenFunc26", 1}},
    false,
    2};
using DrawCompareTextTest = DrawCompareTest;
TEST_P(DrawCompareTextTest, VectorPagesMatchTheReference) { Compare(kVector); }
TEST_P(DrawCompareTextTest, DownloadedGlyphPagesMatchTheReference) { Compare(kVectorDownload); }
TEST_P(DrawCompareTextTest, RasterPagesMatchTheReference) { Compare(kRaster); }
TEST_P(DrawCompareTextTest, MonochromeVectorPagesMatchTheReference) { Compare(kVectorMono); }
TEST_P(DrawCompareTextTest, MonochromeRasterPagesMatchTheReference) { Compare(kRasterMono); }
INSTANTIATE_TEST_SUITE_P(Scripts, DrawCompareTextTest, ::testing::Values("text"));

// Monochrome output: 24-bit images become grey levels, bands are one bit.
using DrawCompareMonoTest = DrawCompareTest;
TEST_P(DrawCompareMonoTest, VectorPagesMatchTheReference) { Compare(kVectorMono); }
TEST_P(DrawCompareMonoTest, RasterPagesMatchTheReference) { Compare(kRasterMono); }
INSTANTIATE_TEST_SUITE_P(Scripts, DrawCompareMonoTest, ::testing::Values("images", "fills"));

// A masked stretch that the driver reduces itself (24 bits made smaller with
// "no enlargement" on), seen on the page at the device's own resolution: in
// masks.kps the same 480 x 480 image is drawn at half its size over a green
// ground without a mask (at 360, 360 device pixels) and through a checker
// mask (at 720, 360). The mask's squares are 60 image pixels wide, so each
// device pixel lies in one square wherever the reduction samples it: the
// masked image is, pixel for pixel, the plain one where the mask is 0 and
// the ground where it is 1.
using ReducedMaskTest = ScriptPrintTest;
TEST_F(ReducedMaskTest, TheMaskIsReducedWithTheImagePixelForPixel) {
  kelpplay::PageScript script;
  kelpstream::Stream s;
  std::string why;
  ASSERT_NO_FATAL_FAILURE(PrintFile("masks", kVector, script, s));
  std::vector<kelpstream::Problem> problems;
  auto records = kelpstream::DecodeDisplayList(s.pages[0].displayList, problems);
  ASSERT_TRUE(problems.empty()) << problems.front().text;
  ASSERT_FALSE(records.empty());
  ASSERT_EQ(records.front().xres, 600);
  // Only the page's top left corner, where the two images lie, is drawn.
  records.front().pageWidth = 1000;
  records.front().pageHeight = 640;
  kelpstream::Raster page;
  ASSERT_TRUE(kelpstream::RenderPage(records, 1, page, &why)) << why;
  constexpr int kSide = 240, kTop = 360, kPlain = 360, kMasked = 720;
  constexpr uint32_t kGround = 0x00FF00;
  ASSERT_NE(page.At(kPlain, kTop), kGround);
  std::string first;
  int off = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool ground = (x * 8 / kSide + y * 8 / kSide) % 2 == 1;
      const uint32_t want = ground ? kGround : page.At(kPlain + x, kTop + y),
                     got = page.At(kMasked + x, kTop + y);
      if (got != want && off++ == 0) {
        char b[96];
        std::snprintf(b, sizeof b, "first at %d,%d: %06X, not %06X", x, y, got, want);
        first = b;
      }
    }
  EXPECT_EQ(off, 0) << first;
}

}  // namespace
}  // namespace kelptest
