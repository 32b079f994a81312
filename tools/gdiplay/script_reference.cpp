/*
 * Draws page scripts with cairo, either as a PDF of all pages or as a raster of one page, and
 * measures how far two rasters differ. Both drawing routes split the script into pages and give
 * each page a new Painter, so pen, brush, clip and raster operation start from their defaults on
 * every page. Painter replays the commands in order: state commands are only remembered, and
 * shapes, text and images are drawn with what is remembered at that moment. It works in units of
 * one pixel at the given dpi, and the caller's cairo scale maps these to the output.
 */
#include "tools/gdiplay/script_reference.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gdi_engine.h"

namespace kelpplay {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The defaults describe a solid black pen of width 0, which Stroke draws as a thin line, so shapes
// before the first pen command still get an outline.
struct Pen {
  Rgb color;
  double width = 0;
  std::string style = "solid", cap = "round", join = "round";
};
struct Brush {
  std::string style = "solid";
  Rgb color, color2;
  std::string hatch;
};

// The rows must stay in the order of `names` in Fill, which finds the index. Each byte is one row
// of the 8 x 8 tile, with its highest bit at the left.
const uint8_t kHatchRows[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08}, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
};

// Holds the drawing state of one page. The cairo context is borrowed and must outlive the painter.
// Each drawing command leaves cairo's current path empty, which later commands count on.
class Painter {
 public:
  Painter(cairo_t* cr, double dpi) : cr_(cr), dpi_(dpi) {}

  void Play(const Command& c) {
    const auto& n = c.numbers;
    switch (c.op) {
      case Op::Page:
        break;
      case Op::Pen:
        pen_.color = c.color;
        pen_.width = n[0];
        pen_.style = c.style;
        pen_.cap = c.cap;
        pen_.join = c.join;
        break;
      case Op::Brush:
        brush_.style = c.style;
        brush_.color = c.color;
        brush_.color2 = c.color2;
        brush_.hatch = c.hatch;
        break;
      case Op::Rop:
        rop3_ = c.rop3;
        break;
      case Op::Clip:
        // The whole command is kept and turned into a cairo clip only when something is drawn,
        // because ApplyClip has to run inside each drawing's own save and restore.
        clip_ = c;
        break;
      case Op::Line:
      case Op::Curve:
        cairo_new_path(cr_);
        cairo_move_to(cr_, D(n[0]), D(n[1]));
        if (c.op == Op::Line) {
          for (size_t i = 2; i + 1 < n.size(); i += 2) cairo_line_to(cr_, D(n[i]), D(n[i + 1]));
        } else {
          for (size_t i = 2; i + 5 < n.size(); i += 6)
            cairo_curve_to(cr_, D(n[i]), D(n[i + 1]), D(n[i + 2]), D(n[i + 3]), D(n[i + 4]), D(n[i + 5]));
        }
        Stroke();
        break;
      case Op::Polygon:
        cairo_new_path(cr_);
        cairo_move_to(cr_, D(n[0]), D(n[1]));
        for (size_t i = 2; i + 1 < n.size(); i += 2) cairo_line_to(cr_, D(n[i]), D(n[i + 1]));
        cairo_close_path(cr_);
        // Fill comes before Stroke so that the outline lies on top, and it leaves the path in
        // place for Stroke to use.
        Fill(c.winding);
        Stroke();
        break;
      case Op::Rect:
        cairo_new_path(cr_);
        cairo_rectangle(cr_, D(n[0]), D(n[1]), D(n[2]), D(n[3]));
        Fill(false);
        Stroke();
        break;
      case Op::Ellipse:
        cairo_new_path(cr_);
        cairo_save(cr_);
        cairo_translate(cr_, D(n[0]), D(n[1]));
        cairo_scale(cr_, D(n[2]), D(n[3]));
        cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
        // The path survives the restore, but the scaling does not. Without it the pen would be
        // stretched along with the unit circle.
        cairo_restore(cr_);
        Fill(false);
        Stroke();
        break;
      case Op::Text:
        Text(c);
        break;
      case Op::Image:
        Image(c);
        break;
    }
  }

 private:
  cairo_t* cr_;
  double dpi_;
  Pen pen_;
  Brush brush_;
  uint8_t rop3_ = 0;
  Command clip_{Op::Clip};

  // Points to pixels at the page's dpi: 72 points at 600 dpi are 600 units.
  double D(double points) const { return points * dpi_ / 72.0; }

  void Source(const Rgb& c) { cairo_set_source_rgb(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

  // Builds its own path and so destroys the current one; callers with a path to draw must copy it
  // first and append it again. Call it between cairo_save and cairo_restore, so the clip ends with
  // the drawing.
  void ApplyClip() {
    cairo_reset_clip(cr_);
    const auto& n = clip_.numbers;
    if (clip_.clipKind == "rect") {
      cairo_new_path(cr_);
      for (size_t i = 0; i + 3 < n.size(); i += 4)
        cairo_rectangle(cr_, D(n[i]), D(n[i + 1]), D(n[i + 2]), D(n[i + 3]));
      // With the winding rule, overlapping rectangles of positive size add up to one area;
      // even-odd would cut a hole where two of them overlap.
      cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
      cairo_clip(cr_);
    } else if (clip_.clipKind == "ellipse") {
      cairo_new_path(cr_);
      cairo_save(cr_);
      cairo_translate(cr_, D(n[0]), D(n[1]));
      cairo_scale(cr_, D(n[2]), D(n[3]));
      cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
      cairo_restore(cr_);
      cairo_clip(cr_);
    }
  }

  // The ternary raster operations the scripts use: the brush copied, kept
  // where both are dark (a0), inverted with the brush (5a).
  void Operator() {
    // Any other value, including the initial 0, paints over what is there. Fill is the only
    // caller, so outlines, text and images don't follow the raster operation. With 5A a white
    // brush turns white into black, as the difference is 0.
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
    if (rop3_ == 0xA0) op = CAIRO_OPERATOR_MULTIPLY;
    if (rop3_ == 0x5A) op = CAIRO_OPERATOR_DIFFERENCE;
    cairo_set_operator(cr_, op);
  }

  void Fill(bool winding) {
    // The path is still current at this return, so a shape without a brush keeps its outline.
    if (brush_.style == "none") return;
    cairo_path_t* path = cairo_copy_path(cr_);
    cairo_save(cr_);
    ApplyClip();
    cairo_new_path(cr_);
    cairo_append_path(cr_, path);
    // Set after ApplyClip, which may have left the winding rule behind.
    cairo_set_fill_rule(cr_, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    Operator();
    cairo_surface_t* tile = nullptr;
    if (brush_.style == "hatch") {
      // The hatch at the device's own pixels: 8 x 8, one pixel a line.
      static const char* names[] = {"horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"};
      int h = 0;
      for (int i = 0; i < 6; ++i)
        if (brush_.hatch == names[i]) h = i;
      tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
      cairo_surface_flush(tile);
      auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(tile));
      // The stride comes in bytes, while `px` steps in 32-bit pixels.
      int stride = cairo_image_surface_get_stride(tile) / 4;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          const Rgb& c = (kHatchRows[h][y] & (0x80 >> x)) ? brush_.color : brush_.color2;
          px[y * stride + x] = (c.r << 16) | (c.g << 8) | c.b;
        }
      cairo_surface_mark_dirty(tile);
      cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
      cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
      double device = dpi_ / 600.0;  // one hatch pixel is one device pixel at 600 dpi
      cairo_matrix_t m;
      // A pattern matrix maps from drawing units to tile pixels, hence the inverse. At 1200 dpi
      // `device` is 2, the scale is 0.5 and each tile pixel covers two units.
      cairo_matrix_init_scale(&m, 1 / device, 1 / device);
      cairo_pattern_set_matrix(p, &m);
      cairo_set_source(cr_, p);
      // The context holds its own reference to the pattern, so ours can go before the fill.
      cairo_pattern_destroy(p);
    } else {
      Source(brush_.color);
    }
    cairo_fill(cr_);
    if (tile) cairo_surface_destroy(tile);
    cairo_restore(cr_);
    // The outline strokes the same path.
    cairo_new_path(cr_);
    cairo_append_path(cr_, path);
    cairo_path_destroy(path);
  }

  void Stroke() {
    // The path is dropped here, or the next shape or image rectangle would be added to it.
    if (pen_.color.none) {
      cairo_new_path(cr_);
      return;
    }
    cairo_path_t* path = cairo_copy_path(cr_);
    cairo_save(cr_);
    ApplyClip();
    cairo_new_path(cr_);
    cairo_append_path(cr_, path);
    double w = D(pen_.width);
    const double pixel = dpi_ / 600.0;
    // Widths up to one and a half pixels at 600 dpi become exactly one. At that dpi a 0.1 point
    // pen is 0.83 units and thin, while 0.2 points are 1.67 units and keep their width.
    const bool thin = pen_.width <= 0 || w <= 1.5 * pixel;
    cairo_set_line_width(cr_, thin ? pixel : w);
    cairo_set_line_cap(cr_, thin                   ? CAIRO_LINE_CAP_BUTT
                            : pen_.cap == "flat"   ? CAIRO_LINE_CAP_BUTT
                            : pen_.cap == "square" ? CAIRO_LINE_CAP_SQUARE
                                                   : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, pen_.join == "bevel"   ? CAIRO_LINE_JOIN_BEVEL
                             : pen_.join == "miter" ? CAIRO_LINE_JOIN_MITER
                                                    : CAIRO_LINE_JOIN_ROUND);
    std::vector<double> units;
    if (pen_.style == "dash") units = {3, 1};
    if (pen_.style == "dot") units = {1, 1};
    if (pen_.style == "dashdot") units = {3, 1, 1, 1};
    if (!units.empty()) {
      // Thin lines: one unit is 1/50 inch; wide lines: twice the width.
      for (double& u : units) u *= thin ? dpi_ / 50.0 : 2 * w;
      cairo_set_dash(cr_, units.data(), static_cast<int>(units.size()), 0);
    }
    Source(pen_.color);
    cairo_stroke(cr_);
    cairo_restore(cr_);
    cairo_path_destroy(path);
  }

  // Draws the text glyph by glyph as stroked lines, moving x and y along the writing direction by
  // each advance. Every byte of the string is one character.
  void Text(const Command& c) {
    double em = D(c.numbers[2]);
    double s = em / kelp::gdi::kStrokeFontEm;
    double a = c.angle * kPi / 180.0;
    double x = D(c.numbers[0]), y = D(c.numbers[1]);
    cairo_save(cr_);
    ApplyClip();
    std::u16string text;
    for (unsigned char ch : c.text) text.push_back(ch);
    if (c.opaque) {
      // The advances are summed first because the background box must be painted before any glyph.
      // In the rotated frame it reaches from 0.8 em above the origin to 0.3 em below, with 0.1 em
      // to spare at each end.
      double adv = 0;
      for (char16_t ch : text) adv += kelp::gdi::StrokeFontGlyph(ch).advance * s;
      cairo_save(cr_);
      cairo_translate(cr_, x, y);
      cairo_rotate(cr_, -a);
      cairo_rectangle(cr_, -em * 0.1, -em * 0.8, adv + em * 0.2, em * 1.1);
      Source(c.opaqueColor);
      cairo_fill(cr_);
      cairo_restore(cr_);
    }
    for (char16_t ch : text) {
      const kelp::gdi::StrokeGlyph& g = kelp::gdi::StrokeFontGlyph(ch);
      cairo_save(cr_);
      cairo_translate(cr_, x, y);
      // cairo's y axis points down, so the negative angle turns the text counterclockwise.
      cairo_rotate(cr_, -a);
      cairo_new_path(cr_);
      for (const auto& stroke : g.strokes) {
        bool first = true;
        // The point is a copy, so the slant doesn't alter the font's own data. A point 10 units up
        // moves 2 units to the right.
        for (auto [px, py] : stroke) {
          if (c.italic) px += py * 0.2;
          if (first)
            cairo_move_to(cr_, px * s, -py * s);
          else
            cairo_line_to(cr_, px * s, -py * s);
          first = false;
        }
      }
      cairo_restore(cr_);
      Source(c.textColor);
      // The line never gets thinner than one pixel at 600 dpi, which keeps small text visible.
      cairo_set_line_width(cr_, std::max(dpi_ / 600.0, kelp::gdi::StrokeFontWeight(c.bold ? 700 : 400) * s));
      cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr_);
      // The same turn as the rotation above: at 90 degrees cos is 0 and sin is 1, so the next
      // glyph starts further up the page.
      x += g.advance * s * std::cos(a);
      y -= g.advance * s * std::sin(a);
    }
    cairo_restore(cr_);
  }

  void Image(const Command& c) {
    ScriptBitmap b = MakeScriptBitmap(c);
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b.width, b.height);
    cairo_surface_flush(img);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(img));
    int stride = cairo_image_surface_get_stride(img) / 4;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) px[y * stride + x] = b.Rgb(x, y);
    cairo_surface_mark_dirty(img);
    const auto& n = c.numbers;
    cairo_save(cr_);
    ApplyClip();
    // This rectangle joins the current path, which must be empty at this point. The clip is needed
    // because painting covers everything the clip allows, and the padded source has no edge of its
    // own.
    cairo_rectangle(cr_, D(n[0]), D(n[1]), D(n[2]), D(n[3]));
    cairo_clip(cr_);
    cairo_translate(cr_, D(n[0]), D(n[1]));
    cairo_scale(cr_, D(n[2]) / b.width, D(n[3]) / b.height);
    cairo_set_source_surface(cr_, img, 0, 0);
    // Padding repeats the border pixels, so filtering at the edges doesn't blend with
    // transparency.
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    // An enlarged bitmap shows its pixels as blocks; a reduced one averages them.
    const bool enlarged = D(n[2]) >= b.width && D(n[3]) >= b.height;
    const cairo_filter_t filter = enlarged ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD;
    cairo_pattern_set_filter(cairo_get_source(cr_), filter);
    // A mask lets the image show where it is 0; what lies beneath stays
    // where it is 1. It is scaled as the image is.
    const ScriptBitmap m = MakeScriptMask(c);
    if (m.width > 0) {
      cairo_surface_t* shown = cairo_image_surface_create(CAIRO_FORMAT_A8, m.width, m.height);
      cairo_surface_flush(shown);
      unsigned char* alpha = cairo_image_surface_get_data(shown);
      const int alphaStride = cairo_image_surface_get_stride(shown);
      for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
          alpha[y * alphaStride + x] = m.values[static_cast<size_t>(y) * m.width + x] ? 0 : 255;
      cairo_surface_mark_dirty(shown);
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(shown);
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
      cairo_pattern_set_filter(pattern, filter);
      cairo_mask(cr_, pattern);
      cairo_pattern_destroy(pattern);
      cairo_surface_destroy(shown);
    } else {
      cairo_paint(cr_);
    }
    cairo_restore(cr_);
    cairo_surface_destroy(img);
  }
};

}  // namespace

namespace {

// The commands of each page of a script.
std::vector<std::vector<const Command*>> ScriptPages(const PageScript& script) {
  // The lists point into script.commands, so the script must stay alive and unchanged while they
  // are used. Page commands only open a new list and are not stored in it.
  std::vector<std::vector<const Command*>> pages;
  for (const Command& c : script.commands) {
    if (c.op == Op::Page)
      pages.emplace_back();
    else if (!pages.empty())
      pages.back().push_back(&c);
  }
  return pages;
}

}  // namespace

bool WriteScriptPdf(const PageScript& script, int widthPx, int heightPx, double dpi, const std::string& file,
                    std::string* error) {
  if (widthPx <= 0 || heightPx <= 0 || dpi <= 0) {
    if (error) *error = "page size out of range";
    return false;
  }
  // PDF surfaces are measured in points. A width of 5100 pixels at 600 dpi becomes 5100 * 0.12 =
  // 612 points, and the same factor scales the painter's units.
  const double points = 72.0 / dpi;
  cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), widthPx * points, heightPx * points);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    if (error) *error = "cannot write " + file;
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, points, points);
  for (const auto& page : ScriptPages(script)) {
    cairo_save(cr);
    Painter painter(cr, dpi);
    for (const Command* c : page) painter.Play(*c);
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes out the rest of the PDF, so the status is read after it to catch a late write
  // error, and before the surface is destroyed.
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok && error) *error = "cannot write " + file;
  return ok;
}

// `pageIndex` counts from 0, though the error message counts from 1. `scale` is output pixels per
// pixel at `dpi`: 5100 x 6600 at 0.25 gives 1275 x 1650.
bool RenderScriptPage(const PageScript& script, size_t pageIndex, int widthPx, int heightPx, double dpi,
                      double scale, kelpstream::Raster& out, std::string* error) {
  const auto pages = ScriptPages(script);
  if (pageIndex >= pages.size()) {
    if (error) *error = "the script has no page " + std::to_string(pageIndex + 1);
    return false;
  }
  int w = static_cast<int>(std::ceil(widthPx * scale)), h = static_cast<int>(std::ceil(heightPx * scale));
  if (w <= 0 || h <= 0 || w > 40000 || h > 40000) {
    if (error) *error = "page size out of range";
    return false;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  // The page is painted white before the scale is set, so the whole raster is covered, including a
  // last column or row that ceil added.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  Painter painter(cr, dpi);
  for (const Command* c : pages[pageIndex]) painter.Play(*c);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  out.width = w;
  out.height = h;
  // Raster strides count pixels where cairo counts bytes, and `pixels` keeps any padding at the
  // row ends.
  out.stride = cairo_image_surface_get_stride(surface) / 4;
  const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
  out.pixels.assign(data, data + static_cast<size_t>(out.stride) * h);
  cairo_surface_destroy(surface);
  return true;
}

bool SaveRasterPng(const kelpstream::Raster& r, const std::string& file) {
  // cairo wants writable memory and doesn't copy it, so this copy has to live until the surface is
  // destroyed.
  std::vector<uint32_t> px = r.pixels;
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(px.data()), CAIRO_FORMAT_RGB24, r.width, r.height, r.stride * 4);
  bool ok = cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

// Compares the average colour of square boxes and not single pixels, so fine patterns with the
// same mean count as alike: a box half black and half white differs from level 128 by only 0.5.
PageDifference ComparePages(const kelpstream::Raster& a, const kelpstream::Raster& b, int box, int threshold,
                            bool grey) {
  PageDifference d;
  const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
  if (box <= 0) box = 1;
  double total = 0;
  // Only whole boxes within the area common to both pages are compared. With a width of 1275 and a
  // box of 4, the last 3 columns are left out.
  for (int by = 0; by + box <= h; by += box)
    for (int bx = 0; bx + box <= w; bx += box) {
      double sa[3] = {0, 0, 0}, sb[3] = {0, 0, 0};
      for (int y = by; y < by + box; ++y)
        for (int x = bx; x < bx + box; ++x) {
          uint32_t pa = a.At(x, y), pb = b.At(x, y);
          for (int k = 0; k < 3; ++k) {
            sa[k] += (pa >> (16 - 8 * k)) & 0xFF;
            sb[k] += (pb >> (16 - 8 * k)) & 0xFF;
          }
        }
      const double n = static_cast<double>(box) * box;
      if (grey) {
        // The weights add up to 1024, so equal components keep their value.
        double ga = (sa[0] * 306 + sa[1] * 601 + sa[2] * 117) / 1024,
               gb = (sb[0] * 306 + sb[1] * 601 + sb[2] * 117) / 1024;
        sa[0] = sa[1] = sa[2] = ga;
        sb[0] = sb[1] = sb[2] = gb;
      }
      // A box is judged by its worst component, but the mean takes all three. Differences of 30, 0
      // and 0 with a threshold of 20 mark the box as off and add 10 to the total.
      double worst = 0;
      for (int k = 0; k < 3; ++k) {
        double diff = std::fabs(sa[k] - sb[k]) / n;
        worst = std::max(worst, diff);
        total += diff / 3;
      }
      ++d.boxes;
      if (worst > threshold) ++d.off;
    }
  d.meanLevels = d.boxes ? total / d.boxes : 0;
  return d;
}

}  // namespace kelpplay
