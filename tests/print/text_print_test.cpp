// Text printed through the rendering library by each of its routes (the
// printer's own characters, glyph outlines, downloaded glyph bitmaps) in the
// vector and in the raster mode: the records of each route, and the page the
// decoder and renderer draw from the stream against a reference drawn
// straight from the script with cairo.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/gdi_engine.h"
#include "tests/support/print_fixture.h"
#include "tools/gdiplay/gdi_player.h"
#include "tools/stream/stream_decoder.h"
#include "tools/stream/stream_render.h"

namespace kelptest {
namespace {

using kelpstream::Record;

constexpr double kPi = 3.14159265358979323846;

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
}

// ---- the reference: the script's text drawn with cairo from the glyphs' strokes

struct RefText {
  double x, y, size, angle;
  std::u16string text;
  double r, g, b;
};

void DrawReference(cairo_t* cr, const std::vector<RefText>& runs, double dpi, double scale) {
  for (const RefText& t : runs) {
    const double em = std::lround(t.size * dpi / 72.0);
    const double s = em / kelp::gdi::kStrokeFontEm;
    const double a = t.angle * kPi / 180.0;
    double x = t.x * dpi / 72.0, y = t.y * dpi / 72.0;
    for (char16_t c : t.text) {
      const kelp::gdi::StrokeGlyph& g = kelp::gdi::StrokeFontGlyph(c);
      cairo_save(cr);
      cairo_scale(cr, scale, scale);
      cairo_translate(cr, std::lround(x), std::lround(y));
      cairo_rotate(cr, -a);
      cairo_new_path(cr);
      for (const auto& stroke : g.strokes) {
        bool first = true;
        for (auto [px, py] : stroke) {
          if (first)
            cairo_move_to(cr, px * s, -py * s);
          else
            cairo_line_to(cr, px * s, -py * s);
          first = false;
        }
      }
      cairo_set_source_rgb(cr, t.r, t.g, t.b);
      cairo_set_line_width(cr, std::max(1.0, kelp::gdi::StrokeFontWeight(400) * s));
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
      cairo_restore(cr);
      const double adv = g.advance * s;
      x += adv * std::cos(a);
      y -= adv * std::sin(a);
    }
  }
}

struct Agreement {
  double meanDifference = 0;  // over the inked pixels of either image, 0-255
  double badShare = 0;        // inked pixels that differ by more than half the scale
  long inked = 0;
};

Agreement Compare(const kelpstream::Raster& got, const kelpstream::Raster& ref) {
  Agreement a;
  double sum = 0;
  long bad = 0;
  for (int y = 0; y < std::min(got.height, ref.height); ++y)
    for (int x = 0; x < std::min(got.width, ref.width); ++x) {
      const uint32_t p = got.At(x, y), q = ref.At(x, y);
      if (p == 0xFFFFFF && q == 0xFFFFFF) continue;
      ++a.inked;
      int d = 0;
      for (int sh = 0; sh <= 16; sh += 8)
        d = std::max(d, std::abs(static_cast<int>((p >> sh) & 0xFF) - static_cast<int>((q >> sh) & 0xFF)));
      sum += d;
      if (d > 128) ++bad;
    }
  if (a.inked) {
    a.meanDifference = sum / a.inked;
    a.badShare = static_cast<double>(bad) / a.inked;
  }
  return a;
}

void SavePng(const kelpstream::Raster& r, const std::string& name) {
  const char* dir = std::getenv("KELP_TEXT_PNG_DIR");
  if (!dir) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.width, r.height);
  cairo_surface_flush(s);
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  const int stride = cairo_image_surface_get_stride(s) / 4;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) data[y * stride + x] = r.At(x, y);
  cairo_surface_mark_dirty(s);
  cairo_surface_write_to_png(s, (std::string(dir) + "/" + name + ".png").c_str());
  cairo_surface_destroy(s);
}

// Pages are compared at a quarter of the device resolution (150 dots per
// inch), where a glyph's stroke is a few pixels wide: the mean difference
// over the inked pixels stays below 40 of 255 and at most 8% of them differ
// by more than half the scale.
TEST_F(TextPrintTest, PagesAgreeWithTheReference) {
  const std::vector<RefText> runs = {
      {36, 60, 20, 0, u"KELP text: ABBA 0123", 0, 0, 0},
      {36, 110, 20, 0, u"Outline WAVE", 0, 0, 0},
      {60, 400, 16, 90, u"Rotated ABBA", 0, 0, 0},
      {36, 160, 14, 0, u"colour ABBA", 0xC0 / 255.0, 0x20 / 255.0, 0x10 / 255.0},
  };
  const double scale = 0.25;
  for (const Route& route : kRoutes) {
    SCOPED_TRACE(route.name);
    kelpplay::PrintReport report;
    kelpstream::Stream s = PrintText(route, &report);
    ASSERT_EQ(s.pages.size(), 1u);
    kelpstream::Raster got;
    std::string why;
    ASSERT_TRUE(kelpstream::RenderPage(Records(s.pages[0]), scale, got, &why)) << why;
    kelpstream::Raster ref;
    ref.width = got.width;
    ref.height = got.height;
    ref.stride = got.width;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, ref.width, ref.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    DrawReference(cr, runs, report.gdi.ulLogPixelsX, scale);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    ref.pixels.resize(static_cast<size_t>(ref.width) * ref.height);
    for (int y = 0; y < ref.height; ++y)
      for (int x = 0; x < ref.width; ++x)
        ref.pixels[static_cast<size_t>(y) * ref.width + x] = data[y * stride + x] & 0xFFFFFF;
    cairo_surface_destroy(surface);
    std::string tag = route.name;
    std::replace(tag.begin(), tag.end(), ' ', '_');
    std::replace(tag.begin(), tag.end(), ',', '_');
    SavePng(got, tag + "-page");
    SavePng(ref, tag + "-reference");
    Agreement a = Compare(got, ref);
    EXPECT_GT(a.inked, 1000) << "the page has its text";
    EXPECT_LT(a.meanDifference, 40.0);
    EXPECT_LT(a.badShare, 0.08);
    std::printf("%s: %ld inked pixels, mean difference %.1f, %.2f%% differ by more than 128\n", route.name,
                a.inked, a.meanDifference, 100 * a.badShare);
  }
}

}  // namespace
}  // namespace kelptest
