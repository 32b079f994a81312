// Text printed through the rendering library by each of its routes (the
// printer's own characters, glyph outlines, downloaded glyph bitmaps): the
// records of each route as the decoder reads them from the stream. The
// pictures of text are compared with their reference in draw_compare_test.cpp.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/print_fixture.h"
#include "tools/gdiplay/gdi_player.h"
#include "tools/stream/stream_decoder.h"

namespace kelptest {
namespace {

using kelpstream::Record;

// Three runs: one face, a face whose family is only digits (outlines on
// current systems), repeated characters, a rotated run and a coloured one.
const char kTextPage[] =
    "document \"Text\"\n"
    "page\n"
    "text 36 60 \"Sans\" 20 \"KELP text: ABBA 0123\"\n"
    "text 36 110 \"2024\" 20 \"Outline WAVE\"\n"
    "text 60 400 \"Sans\" 16 \"Rotated ABBA\" angle 90\n"
    "text 36 160 \"Sans\" 14 \"colour ABBA\" color #C02010\n";

struct Route {
  const char* name;
  std::vector<std::pair<std::string, long long>> settings;
  bool raster;
};

const Route kRoutes[] = {
    {"characters, vector", {}, false},
    {"downloaded glyphs, vector", {{"kdmHiddenFunc26", 1}}, false},
    {"characters, raster", {{"kdmImagePrint", 1}}, true},
    {"downloaded glyphs, raster", {{"kdmImagePrint", 1}, {"kdmHiddenFunc26", 1}}, true},
};

class TextPrintTest : public PrintTest {
 protected:
  kelpstream::Stream PrintText(const Route& route, kelpplay::PrintReport* out = nullptr) {
    kelpplay::PageScript script;
    std::string why;
    EXPECT_TRUE(kelpplay::ParsePageScript(kTextPage, script, &why)) << why;
    kelpplay::PrintOptions o;
    o.printer = kPrintPrinter;
    o.settings = route.settings;
    kelpplay::PrintReport report = kelpplay::PrintScript(script, o);
    EXPECT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.raster, route.raster);
    EXPECT_EQ(report.refusedCalls, 0);
    if (out) *out = report;
    kelpstream::Stream s = kelpstream::DecodeStream(StreamBytes());
    EXPECT_TRUE(s.problems.empty());
    return s;
  }
  static std::vector<Record> Records(const kelpstream::Page& page) {
    std::vector<kelpstream::Problem> problems;
    auto records = kelpstream::DecodeDisplayList(page.displayList, problems);
    for (const auto& p : problems) ADD_FAILURE() << "display list at " << p.offset << ": " << p.text;
    return records;
  }
};

std::map<int, int> Count(const std::vector<Record>& rs) {
  std::map<int, int> n;
  for (const Record& r : rs) ++n[r.op];
  return n;
}

TEST_F(TextPrintTest, RecordsOfEachRoute) {
  // Characters: a font record per font, one string record per run.
  auto chars = Records(PrintText(kRoutes[0]).pages.at(0));
  auto n = Count(chars);
  EXPECT_EQ(n[0x52], 2) << "the horizontal runs of the face as strings";
  EXPECT_EQ(n[0x53] + n[0x54] + n[0x55] + n[0x56] + n[0x57], 0);
  std::vector<std::string> faces;
  int outlines = 0, positions = 0;
  for (const Record& r : chars) {
    if (r.op == 0x50) faces.push_back(r.face);
    if (r.op == 0x51) (r.b2 == 1 ? outlines : positions)++;
  }
  EXPECT_EQ(faces, (std::vector<std::string>{"Sans", "2024", "Sans", "Sans"}));
  EXPECT_EQ(outlines, 11) << "\"Outline WAVE\" as outlines (the blank has none)";
  EXPECT_EQ(positions, 12) << "the rotated run character by character";

  // Downloaded glyphs: the horizontal runs define each glyph once for the
  // page and draw runs; the rotated run goes glyph by glyph, its repeated
  // glyphs without their bitmap.
  auto dl = Records(PrintText(kRoutes[1]).pages.at(0));
  n = Count(dl);
  EXPECT_EQ(n[0x55], 3) << "the horizontal runs";
  EXPECT_GT(n[0x56], 0);
  std::map<std::pair<std::string, int>, int> defined;
  std::string face;
  int emHeight = 0;
  for (const Record& r : dl) {
    if (r.op == 0x56) face = r.face, emHeight = r.emHeight;
    if (r.op == 0x54) {
      const auto key = std::make_pair(face + "/" + std::to_string(emHeight), static_cast<int>(r.ch));
      EXPECT_EQ(++defined[key], 1) << "defined twice";
    }
  }
  int held = 0, sent = 0;
  for (const Record& r : dl)
    if (r.op == 0x53) (r.bitmapOffset ? sent : held)++;
  EXPECT_EQ(held, 3) << "the second t, B and A of \"Rotated ABBA\"";
  EXPECT_EQ(sent, 9);

  // Raster mode: the engine draws the text into the bands, whatever the route.
  for (const Route* route : {&kRoutes[2], &kRoutes[3]}) {
    auto bands = Records(PrintText(*route).pages.at(0));
    for (const Record& r : bands) EXPECT_TRUE(r.op < 0x50 || r.op > 0x57) << route->name;
    EXPECT_GT(Count(bands)[0x20], 0) << route->name;
  }
}

}  // namespace
}  // namespace kelptest
