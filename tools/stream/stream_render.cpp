/*
 * Plays a page's decoded records in order through cairo, into a raster in memory or into a PNG
 * file written band by band. PageRenderer holds the state that some records set (colours, pen,
 * pattern, clip, font, glyphs) and that later ones draw with, so the list must be played from its
 * first record, and each band starts over with a fresh renderer. A page made up of unscaled band
 * images skips cairo when it is drawn smaller: its pixels are averaged directly. Both entry points
 * need a 0x60 record in front, which gives the page size, and both draw through RenderBand.
 */
#include "tools/stream/stream_render.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "platform/gdi_engine.h"
#include "tools/stream/png_rows.h"

namespace kelpstream {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Components run from 0 to 1, as cairo takes them. A negative r serves as "no colour forced"
// between ApplyRop and its callers.
struct Color {
  double r = 0, g = 0, b = 0;
};
Color ColorOf(uint32_t rgb) {
  return Color{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A cairo image of 0x00RRGGBB pixels with full opacity, or with a transparent
// background for glyph masks.
// Null when cairo cannot make an image of that size (more than 32,767
// pixels a side, or no memory).
SurfacePtr NewImage(cairo_format_t format, uint32_t w, uint32_t h) {
  if (w == 0 || h == 0 || w > 32767 || h > 32767) return nullptr;
  // cairo reports a failed creation through the surface's status and not with a null pointer, so
  // the status has to be asked before the pixels are touched.
  SurfacePtr s(cairo_image_surface_create(format, static_cast<int>(w), static_cast<int>(h)));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return s;
}

// Writes straight into the image memory, with no bounds check. The caller flushes the surface
// before a series of these writes and marks it dirty after, or cairo may miss them.
void PutArgb(cairo_surface_t* s, int x, int y, uint32_t argb) {
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  std::memcpy(data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, &argb, 4);
}

// Pixel x of an image row as 0x00RRGGBB.
uint32_t PixelOf(const Record& r, const uint8_t* row, uint32_t x) {
  // Blue is stored first: the bytes 10 20 30 (hex) give 0x302010.
  if (r.bitsPerPixel == 24) return (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
  uint32_t v;
  // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 is read from byte 1 shifted
  // right by 5; at 4 bits, an even x takes the upper half of its byte.
  if (r.bitsPerPixel == 1)
    v = (row[x / 8] >> (7 - (x & 7))) & 1;
  else if (r.bitsPerPixel == 4)
    v = (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
  else
    v = row[x];
  // An index without a palette entry becomes a grey spread over the full range: at 4 bits, 5 gives
  // 5 * 255 / 15 = 85, which is 0x555555.
  if (v < r.palette.size()) return r.palette[v];
  uint32_t g = v * 255 / ((1u << r.bitsPerPixel) - 1);
  return (g << 16) | (g << 8) | g;
}

// A glyph bitmap as a cairo mask, made once when the glyph is defined. The
// mask holds the rows the bitmap has bytes for; the rows below are blank.
struct Glyph {
  int32_t left = 0, top = 0;
  // Shared, so that copying a Glyph out of a map copies a reference and not the pixels. Null for a
  // glyph that draws nothing.
  std::shared_ptr<cairo_surface_t> mask;
};

Glyph MakeGlyph(int32_t left, int32_t top, uint32_t width, const std::vector<uint8_t>& bits,
                uint32_t height) {
  Glyph g{left, top, nullptr};
  const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
  // A blank glyph still comes back as a valid Glyph without a mask, so it can be stored like the
  // others and PaintBits skips it.
  if (bits.empty() || rowBytes == 0) return g;
  // Rounds up to count a last row that is only partly there: 5 bytes at 2 bytes a row give 3 rows,
  // but never more than the declared height.
  const uint32_t rows =
      static_cast<uint32_t>(std::min<size_t>(height, (bits.size() + rowBytes - 1) / rowBytes));
  SurfacePtr mask = NewImage(CAIRO_FORMAT_A8, width, rows);
  if (!mask) return g;
  cairo_surface_flush(mask.get());
  unsigned char* data = cairo_image_surface_get_data(mask.get());
  const int stride = cairo_image_surface_get_stride(mask.get());
  for (uint32_t y = 0; y < rows; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      size_t at = static_cast<size_t>(y) * rowBytes + x / 8;
      // The last row may end early; its absent bytes count as blank.
      bool on = at < bits.size() && (bits[at] & (0x80 >> (x & 7)));
      data[static_cast<size_t>(y) * stride + x] = on ? 255 : 0;
    }
  cairo_surface_mark_dirty(mask.get());
  g.mask.reset(mask.release(), cairo_surface_destroy);
  return g;
}

// Draws one pass over a page's records on a context that it borrows and does not destroy. Records
// that set state only store it; the clip, operator and pen reach cairo when something is drawn.
// The member defaults are what holds until a record changes them.
class PageRenderer {
 public:
  PageRenderer(cairo_t* cr, bool downscale) : cr_(cr), downscale_(downscale) {}

  void Run(const std::vector<Record>& records) {
    for (size_t i = 0; i < records.size(); ++i) Draw(records[i]);
  }

 private:
  cairo_t* cr_;
  bool downscale_;  // images are averaged, not sampled, when the page is drawn smaller
  // Drawing state.
  uint8_t rop_ = 0xCC;
  uint8_t backMode_ = 1;
  // third_ is the outline colour of paths that are both filled and stroked; bg_ fills the zero
  // bits of a 1-bit pattern and the box behind opaque text.
  Color fg_, bg_, third_;
  bool textColors_ = false;
  double lineWidth_ = 1;
  uint32_t dashMask_ = 0xFFFFFFFF;
  int dashScale_ = 1, dashPhase_ = 0;
  int cap_ = 0, join_ = 0;
  double miter_ = 10;
  // Pattern: none, or the tile as an image.
  SurfacePtr pattern_;
  // Kept after the tile is made, because a change of colours builds the tile again from these
  // bits.
  std::vector<uint8_t> patternBits_;
  bool pattern24_ = false;
  int patternSize_ = 0;
  // Clip: 0 none, 1 rectangle, 2 path, 3 spans.
  int clipKind_ = 0;
  Rect clipRect_;
  // The whole record that set a path clip; ApplyClip builds the path from it again before each
  // drawing.
  Record clipPathCopy_;
  // pendingSpans_ gathers spans over several 0x13 records. The clip in force stays as it is until
  // a record with bit 0x08 copies them to clipSpans_.
  std::vector<Span> clipSpans_, pendingSpans_;
  // Fonts.
  std::string face_;
  // The escapement is in whole degrees, counterclockwise on the page. An em height of zero or less
  // is drawn as 16.
  int emHeight_ = 0, emWidth_ = 0, escapement_ = 0;
  uint16_t fontFlags_ = 0;
  int16_t weight_ = 400;
  // Bitmaps that arrived with a 0x53 record, by font key and character. download_ holds those that
  // 0x54 defined, under the same kind of key.
  std::map<std::pair<std::string, uint16_t>, Glyph> cached_;
  std::map<std::pair<std::string, uint16_t>, Glyph> download_;

  // Built from values and not from a running number, so that selecting the same font again finds
  // the glyphs stored under it earlier.
  std::string FontKey() const {
    return face_ + "/" + std::to_string(emHeight_) + "/" + std::to_string(fontFlags_);
  }

  // Sets cairo's clip anew from the stored one. cairo_clip can only narrow the current clip, so
  // without the reset each new clip would be cut by all those before it. Kind 0 stops after the
  // reset and leaves the whole surface open.
  void ApplyClip() {
    cairo_reset_clip(cr_);
    switch (clipKind_) {
      case 1:
        AddRect(clipRect_);
        cairo_clip(cr_);
        break;
      case 2:
        cairo_new_path(cr_);
        AddPath(clipPathCopy_, 0, 0, true);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr_);
        break;
      case 3:
        cairo_new_path(cr_);
        for (const Span& s : clipSpans_) {
          // Taken as a double so that the width cannot overflow 32 bits. Both ends count: a span
          // from 3 to 5 is 5 - 3 + 1 = 3 wide.
          const double x0 = s.x0;
          cairo_rectangle(cr_, x0, s.y, s.x1 - x0 + 1, 1);
        }
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr_);
        break;
    }
  }

  // The operator of the raster operation; false when nothing is drawn.
  bool ApplyRop(Color* forced) {
    // Starts from plain painting each time, since the operator of an earlier record would
    // otherwise stay in the context. Codes without a case below keep it.
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    switch (rop_) {
      case 0xAA:
        // The page stays as it is, so the caller must skip its painting.
        return false;
      case 0xFF:
        *forced = Color{0, 0, 0};
        break;
      case 0x00:
        *forced = Color{1, 1, 1};
        break;
      case 0x88:
        cairo_set_operator(cr_, CAIRO_OPERATOR_MULTIPLY);
        break;
      case 0xEE:
        cairo_set_operator(cr_, CAIRO_OPERATOR_LIGHTEN);
        break;
      case 0x66:
        cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
        break;
      case 0x55:
        // The difference from white inverts what is there: 0.25 becomes 0.75.
        cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
        *forced = Color{1, 1, 1};
        break;
    }
    return true;
  }

  // The paint of fills: the pattern tile, or the foreground colour.
  bool SetFillSource(const Color* color = nullptr) {
    // The order of choice is a colour forced by the raster operation, then the argument, then the
    // pattern tile, then the foreground. ApplyRop writes to forced only for codes with a fixed
    // colour, so r stays negative otherwise.
    Color forced{-1, 0, 0};
    if (!ApplyRop(&forced)) return false;
    if (forced.r >= 0) {
      cairo_set_source_rgb(cr_, forced.r, forced.g, forced.b);
    } else if (color) {
      cairo_set_source_rgb(cr_, color->r, color->g, color->b);
    } else if (pattern_) {
      cairo_pattern_t* p = cairo_pattern_create_for_surface(pattern_.get());
      // The tile repeats from the page's origin and not from the shape's corner, so neighbouring
      // shapes, and the bands of one picture, join without a jump.
      cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
      // A page drawn smaller averages the pattern's pixels.
      cairo_pattern_set_filter(p, downscale_ ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
      cairo_set_source(cr_, p);
      // The context holds its own reference to the pattern, so this one can go at once.
      cairo_pattern_destroy(p);
    } else {
      cairo_set_source_rgb(cr_, fg_.r, fg_.g, fg_.b);
    }
    return true;
  }

  void AddRect(const Rect& r) {
    // Right and bottom are exclusive: 10 to 20 is 10 wide. Doubles keep the subtraction from
    // overflowing for extreme coordinates.
    const double left = r.left, top = r.top;
    cairo_rectangle(cr_, left, top, r.right - left, r.bottom - top);
  }

  // Builds the tile from the stored bits. A 1-bit tile has the foreground and background colours
  // painted in, so this must run after a change of colours as well as after a new pattern. With no
  // bits, pattern_ stays null and fills use the plain foreground.
  void MakePattern() {
    pattern_.reset();
    if (patternBits_.empty() || patternSize_ <= 0) return;
    int n = patternSize_;
    pattern_ = NewImage(CAIRO_FORMAT_ARGB32, static_cast<uint32_t>(n), static_cast<uint32_t>(n));
    if (!pattern_) return;
    cairo_surface_flush(pattern_.get());
    auto argb = [](const Color& c) {
      return 0xFF000000u | (static_cast<uint32_t>(c.r * 255) << 16) |
             (static_cast<uint32_t>(c.g * 255) << 8) | static_cast<uint32_t>(c.b * 255);
    };
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        uint32_t px;
        if (pattern24_) {
          size_t at = (static_cast<size_t>(y) * n + x) * 3;
          // A pixel that the bits do not reach keeps the zero of a new cairo image, which is
          // transparent.
          if (at + 2 >= patternBits_.size()) continue;
          px = 0xFF000000u | (patternBits_[at + 2] << 16) | (patternBits_[at + 1] << 8) | patternBits_[at];
        } else {
          // Rows are n / 8 bytes with no padding. With n = 16, pixel (9, 2) is in byte 2 * 2 + 1 =
          // 5, under mask 0x40.
          size_t at = static_cast<size_t>(y) * (n / 8) + x / 8;
          if (at >= patternBits_.size()) continue;
          px = (patternBits_[at] & (0x80 >> (x & 7))) ? argb(fg_) : argb(bg_);
        }
        PutArgb(pattern_.get(), x, y, px);
      }
    cairo_surface_mark_dirty(pattern_.get());
  }

  // Appends the subpaths to the current path; the caller clears that path first. Coordinates are
  // in sixteenths, so 168 means 10.5, while ox and oy are whole page units that place a glyph
  // outline at its origin. A straight segment uses only its first point.
  void AddPath(const Record& r, double ox, double oy, bool close) {
    for (const Subpath& s : r.subpaths) {
      cairo_move_to(cr_, ox + s.start.x / 16.0, oy + s.start.y / 16.0);
      for (const Segment& seg : s.segments) {
        if (seg.curve)
          cairo_curve_to(cr_, ox + seg.p[0].x / 16.0, oy + seg.p[0].y / 16.0, ox + seg.p[1].x / 16.0,
                         oy + seg.p[1].y / 16.0, ox + seg.p[2].x / 16.0, oy + seg.p[2].y / 16.0);
        else
          cairo_line_to(cr_, ox + seg.p[0].x / 16.0, oy + seg.p[0].y / 16.0);
      }
      if (close) cairo_close_path(cr_);
    }
  }

  // Loads the complete pen, dashes included, so nothing from an earlier stroke carries over. A
  // width below 1 is drawn as one page unit. Cap and join values above 2 fall back to round.
  void SetPen(const Color& c) {
    cairo_set_source_rgb(cr_, c.r, c.g, c.b);
    cairo_set_line_width(cr_, lineWidth_ < 1 ? 1 : lineWidth_);
    static const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_SQUARE};
    static const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL,
                                              CAIRO_LINE_JOIN_MITER};
    cairo_set_line_cap(cr_, caps[cap_ <= 2 ? cap_ : 0]);
    cairo_set_line_join(cr_, joins[join_ <= 2 ? join_ : 0]);
    cairo_set_miter_limit(cr_, miter_);
    // A mask of equal bits has no runs to alternate, so both all ones and zero give a solid line.
    if (dashMask_ == 0xFFFFFFFF || dashMask_ == 0) {
      cairo_set_dash(cr_, nullptr, 0, 0);
      return;
    }
    // Runs of equal bits of the 32-bit mask, most significant bit first.
    std::vector<double> dashes;
    // Example: 0x0000FFFF at scale 2 has a gap of 16 bits and then 16 of ink, which gives 32, 32.
    // The zero put in front and the one added behind make it 0, 32, 32, 0.
    bool ink = (dashMask_ & 0x80000000u) != 0;
    int run = 0;
    for (int bit = 31; bit >= 0; --bit) {
      bool b = (dashMask_ >> bit) & 1;
      if (b == ink) {
        ++run;
      } else {
        dashes.push_back(run * dashScale_);
        run = 1;
        ink = b;
      }
    }
    dashes.push_back(run * dashScale_);
    // The phase counts mask bits, so it is scaled like the runs.
    double offset = dashPhase_ * dashScale_;
    if (!(dashMask_ & 0x80000000u)) {
      // A pattern that starts with a gap: begin with an ink run of length 0.
      dashes.insert(dashes.begin(), 0.0);
    }
    // cairo plays a list of odd length with ink and gap swapped on every second pass. A closing
    // gap of 0 prevents that: 0xF000000F becomes 4, 24, 4, 0 and repeats after 32 bits.
    if (dashes.size() % 2) dashes.push_back(0);
    cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), offset);
  }

  // The low three bits of b2 choose the use: 5 makes the path the clip and draws nothing, 1 and 2
  // fill, 3 and 4 fill and then stroke, and the others stroke only. Kinds 2 and 4 fill by the
  // winding rule, 1 and 3 by even-odd.
  void DrawPath(const Record& r) {
    int kind = r.b2 & 0x07;
    if (kind == 5) {
      clipKind_ = 2;
      clipPathCopy_ = r;
      return;
    }
    ApplyClip();
    cairo_new_path(cr_);
    // Only kind 0 can leave its subpaths open, and bit 0x08 closes them there too.
    bool close = kind != 0 || (r.b2 & 0x08);
    AddPath(r, 0, 0, close);
    if (kind == 1 || kind == 2 || kind == 3 || kind == 4) {
      cairo_set_fill_rule(cr_, (kind == 2 || kind == 4) ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
      // The path is preserved because the outline below strokes the same one; it is dropped at the
      // end of the method.
      if (SetFillSource()) cairo_fill_preserve(cr_);
      if (kind == 3 || kind == 4) {
        // The outline is painted plainly in third_, whatever the raster operation did to the fill.
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        SetPen(third_);
        cairo_stroke_preserve(cr_);
      }
    } else {
      Color forced{-1, 0, 0};
      if (ApplyRop(&forced)) {
        SetPen(forced.r >= 0 ? forced : fg_);
        cairo_stroke_preserve(cr_);
      }
    }
    cairo_new_path(cr_);
  }

  // Converts the whole image to opaque pixels. PixelOf does not check its reads, so pixels must
  // hold rows * rowBytes bytes and a row must be long enough for srcWidth.
  SurfacePtr ImageOf(const Record& r) {
    SurfacePtr img = NewImage(CAIRO_FORMAT_ARGB32, r.srcWidth, r.rows);
    if (!img) return nullptr;
    cairo_surface_flush(img.get());
    for (uint32_t y = 0; y < r.rows; ++y) {
      const uint8_t* row = r.pixels.data() + static_cast<size_t>(y) * r.rowBytes;
      for (uint32_t x = 0; x < r.srcWidth; ++x)
        PutArgb(img.get(), static_cast<int>(x), static_cast<int>(y), 0xFF000000u | PixelOf(r, row, x));
    }
    cairo_surface_mark_dirty(img.get());
    return img;
  }

  void DrawImage(const Record& r) {
    // A zero destination size would give a scale of 0, a matrix that cairo cannot invert and that
    // puts the context in an error state. Negative sizes are allowed and mirror the image.
    if (!r.srcWidth || !r.rows || !r.dstWidth || !r.dstHeight) return;
    ApplyClip();
    Color forced{-1, 0, 0};
    if (!ApplyRop(&forced)) return;
    // An image wholly outside what is drawn (another band of the picture, or
    // clipped away) is not converted at all.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The extents come back in page units, so they compare directly with the destination.
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    const double left = std::min<double>(r.dstX, static_cast<double>(r.dstX) + r.dstWidth),
                 top = std::min<double>(r.dstY, static_cast<double>(r.dstY) + r.dstHeight);
    if (left >= x2 || top >= y2 || left + std::fabs(static_cast<double>(r.dstWidth)) <= x1 ||
        top + std::fabs(static_cast<double>(r.dstHeight)) <= y1)
      return;
    SurfacePtr img = ImageOf(r);
    if (!img) return;
    // The source part runs from (srcX, srcY) to the image's end: with srcWidth 100 and srcX 20, 80
    // pixels are stretched over dstWidth. With bit 0x80 the part is as large as the destination,
    // so the scale is 1 and pixels map one to one.
    double partW = static_cast<double>(r.srcWidth) - r.srcX, partH = static_cast<double>(r.rows) - r.srcY;
    if (r.b2 & 0x80) {
      partW = std::fabs(static_cast<double>(r.dstWidth));
      partH = std::fabs(static_cast<double>(r.dstHeight));
    }
    if (partW <= 0 || partH <= 0) return;
    cairo_save(cr_);
    // Images that meet (the bands of a page) share their edge pixels exactly.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    const double x = r.dstX, y = r.dstY, w = r.dstWidth, h = r.dstHeight;
    // A negative size extends left or up from the corner: dstX 100 with dstWidth -40 covers 60 to
    // 100.
    cairo_rectangle(cr_, std::min(x, x + w), std::min(y, y + h), std::fabs(w), std::fabs(h));
    cairo_clip(cr_);
    cairo_translate(cr_, r.dstX, r.dstY);
    cairo_scale(cr_, r.dstWidth / partW, r.dstHeight / partH);
    // Puts source pixel (srcX, srcY) on the destination corner. This makes a new source pattern,
    // so the filter and extend mode have to be set after it.
    cairo_set_source_surface(cr_, img.get(), -static_cast<double>(r.srcX), -static_cast<double>(r.srcY));
    // The printer enlarges an image by repeating its pixels; only a page
    // drawn smaller averages the pixels of an image the printer reduces.
    const bool enlarged = std::fabs(w) >= partW && std::fabs(h) >= partH;
    cairo_pattern_set_filter(cairo_get_source(cr_),
                             downscale_ && !enlarged ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // The edges of the rows are not blended with what lies outside them.
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    cairo_paint(cr_);
    cairo_restore(cr_);
  }

  // Lays the foreground through the mask, whose top left corner goes to (x, y); blank pixels leave
  // the page as it is.
  void PaintBits(const Glyph& g, double x, double y) {
    if (!g.mask) return;
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgb(cr_, fg_.r, fg_.g, fg_.b);
    cairo_mask_surface(cr_, g.mask.get(), x, y);
  }

  // A character of the selected font drawn with the built-in stroke shapes.
  void StrokeChar(uint16_t ch, double x, double y) {
    const kelp::gdi::StrokeGlyph& g = kelp::gdi::StrokeFontGlyph(ch);
    double em = emHeight_ > 0 ? emHeight_ : 16;
    double s = em / kelp::gdi::kStrokeFontEm;
    double a = escapement_ * kPi / 180.0;
    bool italic = (fontFlags_ & 0x0001) != 0;
    cairo_save(cr_);
    cairo_translate(cr_, x, y);
    // Turns counterclockwise for a positive escapement. The strokes below have y pointing up from
    // the baseline, hence the negated py.
    cairo_rotate(cr_, -a);
    cairo_new_path(cr_);
    for (const auto& stroke : g.strokes) {
      bool first = true;
      for (auto [px, py] : stroke) {
        // Slants by a fifth of the height: a point 10 units above the baseline moves 2 to the
        // right.
        if (italic) px += py * 0.2;
        if (first)
          cairo_move_to(cr_, px * s, -py * s);
        else
          cairo_line_to(cr_, px * s, -py * s);
        first = false;
      }
    }
    cairo_set_source_rgb(cr_, fg_.r, fg_.g, fg_.b);
    cairo_set_line_width(cr_, std::max(1.0, kelp::gdi::StrokeFontWeight(weight_) * s));
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    // Text strokes are solid, even when the last pen drawn with had dashes; cairo_restore brings
    // those back.
    cairo_set_dash(cr_, nullptr, 0, 0);
    cairo_stroke(cr_);
    cairo_restore(cr_);
  }

  void DrawString(const Record& r) {
    ApplyClip();
    // Mode 2 is opaque text: the record's rectangle is filled with the background before the
    // characters are drawn.
    if (backMode_ == 2) {
      cairo_set_source_rgb(cr_, bg_.r, bg_.g, bg_.b);
      AddRect(r.rect);
      cairo_fill(cr_);
    }
    double a = escapement_ * kPi / 180.0;
    const bool vertical = (fontFlags_ & 0x0080) != 0;
    double x = r.x, y = r.y;
    for (size_t i = 0; i < r.chars.size(); ++i) {
      StrokeCharAt(r.chars[i], x, y);
      // A single advance serves the whole string, and none leaves the characters on one spot. With
      // more than one, the list needs an entry for each character.
      double adv = r.advances.empty() ? 0 : r.advances[r.advances.size() == 1 ? 0 : i];
      if (vertical) {
        y += adv;
      } else {
        // Follows the baseline; y is subtracted because it grows downwards. At an escapement of
        // 90, an advance of 10 moves 10 up the page.
        x += adv * std::cos(a);
        y -= adv * std::sin(a);
      }
    }
  }

  // A character whose cell's top left corner (the ascent above the origin,
  // along the font's escapement) is at (x, y).
  void StrokeCharAt(uint16_t ch, double x, double y) {
    double em = emHeight_ > 0 ? emHeight_ : 16;
    double ascent = em * kelp::gdi::kStrokeFontAscent / kelp::gdi::kStrokeFontEm;
    double a = escapement_ * kPi / 180.0;
    // Moves from the cell's corner to the baseline origin that StrokeChar takes: straight down by
    // the ascent at escapement 0, straight right by it at 90.
    StrokeChar(ch, x + ascent * std::sin(a), y + ascent * std::cos(a));
  }

  // Handles one record by its op code; codes without a case are skipped.
  void Draw(const Record& r) {
    switch (r.op) {
      case 0x31:
        // 0xF0 is taken as 0xCC, plain painting.
        rop_ = r.b1 == 0xF0 ? 0xCC : r.b1;
        break;
      case 0x32:
        backMode_ = r.b1;
        break;
      case 0x30:
        fg_ = ColorOf(r.colors[0]);
        if (r.b2 & 0x08) bg_ = ColorOf(r.colors[1]);
        // The third colour is the last one the record carries, not a fixed slot: without a
        // background it is colors[1], with one it is colors[2].
        if (r.b2 & 0x10) third_ = ColorOf(r.colors[r.colorCount - 1]);
        textColors_ = (r.b2 & 0x40) != 0;
        MakePattern();
        break;
      case 0x33:
        lineWidth_ = r.lineWidth;
        dashMask_ = r.dashMask;
        // A zero scale would make every dash zero long, which cairo treats as an error.
        dashScale_ = r.b1 ? r.b1 : 1;
        break;
      case 0x34:
        dashPhase_ = r.b1;
        break;
      case 0x35:
        cap_ = r.b1;
        break;
      case 0x36:
        join_ = r.b1;
        // The limit comes in 1/256 units: 2560 means 10.
        miter_ = r.miterLimit / 256.0;
        break;
      case 0x37:
        clipKind_ = 0;
        break;
      case 0x40:
        patternBits_ = r.patternBits;
        patternSize_ = r.patternSize;
        pattern24_ = (r.b1 & 0x01) != 0;
        MakePattern();
        break;
      case 0x10:
        // These two values make the rectangle the clip instead of painting it.
        if (r.b2 == 5 || r.b2 == 6) {
          clipKind_ = 1;
          clipRect_ = r.rect;
          break;
        }
        ApplyClip();
        if (SetFillSource()) {
          AddRect(r.rect);
          cairo_fill(cr_);
        }
        break;
      case 0x11:
      case 0x12:
        DrawPath(r);
        break;
      case 0x13:
        // Bit 0x02 starts a new list. Without it the spans add to those already gathered.
        if (r.b2 & 0x02) pendingSpans_.clear();
        pendingSpans_.insert(pendingSpans_.end(), r.spans.begin(), r.spans.end());
        if (r.b2 & 0x08) {
          clipKind_ = 3;
          clipSpans_ = pendingSpans_;
        }
        break;
      case 0x20:
        DrawImage(r);
        break;
      case 0x50:
      case 0x56:
        face_ = r.face;
        emHeight_ = r.emHeight;
        emWidth_ = r.emWidth;
        escapement_ = r.escapement;
        fontFlags_ = r.fontFlags;
        weight_ = r.weight;
        break;
      case 0x51:
        ApplyClip();
        if (r.b2 == 0) {
          StrokeCharAt(r.ch, r.x, r.y);
        } else {
          cairo_new_path(cr_);
          AddPath(r, r.x, r.y, true);
          cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
          cairo_set_source_rgb(cr_, fg_.r, fg_.g, fg_.b);
          cairo_fill(cr_);
        }
        break;
      case 0x52:
        DrawString(r);
        break;
      case 0x53:
      case 0x57: {
        ApplyClip();
        Glyph g;
        auto key = std::make_pair(FontKey(), r.ch);
        // An offset of 0 means the record brings no bitmap and refers to a stored glyph. If
        // neither map has it, g keeps a null mask and nothing is drawn.
        if (r.bitmapOffset == 0) {
          auto it = cached_.find(key);
          if (it != cached_.end()) {
            g = it->second;
          } else if ((it = download_.find(key)) != download_.end()) {
            g = it->second;  // a glyph of the download font is held as well
          }
        } else {
          g = MakeGlyph(0, 0, r.bitmapWidth, r.bitmap, r.bitmapHeight);
          // Only 0x53 stores its bitmap for later use; one from 0x57 is drawn once.
          if (r.op == 0x53) cached_[key] = g;
        }
        // The position comes from this record, so one stored glyph can be drawn anywhere.
        PaintBits(g, r.bitmapLeft, r.bitmapTop);
        break;
      }
      case 0x54:
        // Defines without drawing, and replaces an earlier glyph under the same key.
        download_[std::make_pair(FontKey(), r.ch)] = MakeGlyph(0, 0, r.bitmapWidth, r.bitmap, r.bitmapHeight);
        break;
      case 0x55: {
        ApplyClip();
        double x = r.x, y = r.y;
        for (const RunEntry& e : r.run) {
          // Each step applies before its glyph and adds up: from x = 100, steps of 5 and 7 draw at
          // 105 and 112. A character that was not downloaded is left out, but its step still
          // counts.
          x += e.dx;
          y += e.dy;
          auto it = download_.find(std::make_pair(FontKey(), e.ch));
          if (it != download_.end()) PaintBits(it->second, x, y);
        }
        break;
      }
    }
  }
};

}  // namespace

namespace {

// A page printed in raster mode: its only drawing records are band images
// drawn pixel for pixel.
bool IsBandedPage(const std::vector<Record>& records) {
  // Stays false for a page without images, which then takes the cairo path.
  bool bands = false;
  for (const Record& r : records) {
    if (r.op >= 0x30 && r.op <= 0x37) continue;  // state
    if (r.op == 0x60 || r.op == 0x61) continue;
    // Averaging places source pixels one to one on the page, so a scaled or offset image, or
    // another kind of drawing record, rules it out.
    if (r.op != 0x20 || !(r.b3 & 0x04) || (r.b2 & 0x80) || r.srcX != 0 || r.srcY != 0 ||
        r.dstWidth != static_cast<int32_t>(r.srcWidth) || r.dstHeight != static_cast<int32_t>(r.rows))
      return false;
    bands = true;
  }
  return bands;
}

// Scales the bands of a raster page down by averaging the page pixels that
// fall into each output pixel, across band edges alike: the output rows from
// `top` on, as many as `out` holds.
void AverageBands(const std::vector<Record>& records, double scale, int top, Raster& out) {
  const size_t n = static_cast<size_t>(out.width) * out.height;
  // Sums for each colour and a pixel count for each output pixel. They run over all records before
  // the division, so an output row that straddles two bands mixes both.
  std::vector<uint32_t> sum(n * 3, 0), count(n, 0);
  for (const Record& r : records) {
    if (r.op != 0x20) continue;
    for (uint32_t y = 0; y < r.rows; ++y) {
      const double pageY = static_cast<double>(r.dstY) + y;
      const int oy = static_cast<int>(pageY * scale) - top;
      // The cast drops the fraction towards zero, so page row -1 at scale 0.25 would land in
      // output row 0; testing pageY itself keeps it out.
      if (pageY < 0 || oy < 0 || oy >= out.height) continue;
      const uint8_t* row = r.pixels.data() + static_cast<size_t>(y) * r.rowBytes;
      for (uint32_t x = 0; x < r.srcWidth; ++x) {
        const double pageX = static_cast<double>(r.dstX) + x;
        const int ox = static_cast<int>(pageX * scale);
        if (pageX < 0 || ox >= out.width) continue;
        const size_t at = static_cast<size_t>(oy) * out.width + ox;
        const uint32_t rgb = PixelOf(r, row, x);
        sum[3 * at] += rgb >> 16;
        sum[3 * at + 1] += (rgb >> 8) & 0xFF;
        sum[3 * at + 2] += rgb & 0xFF;
        ++count[at];
      }
    }
  }
  out.stride = out.width;
  // Output pixels that no image covers stay white.
  out.pixels.assign(n, 0xFFFFFF);
  for (size_t i = 0; i < n; ++i)
    if (count[i])
      out.pixels[i] =
          ((sum[3 * i] / count[i]) << 16) | ((sum[3 * i + 1] / count[i]) << 8) | (sum[3 * i + 2] / count[i]);
}

// The page's size in output pixels at `scale`; false with the reason when it
// is none or beyond 40,000 pixels a side.
bool PageSize(const std::vector<Record>& records, double scale, int* w, int* h, std::string* error) {
  if (records.empty() || records.front().op != 0x60) {
    if (error) *error = "the page's display list does not start with a page-start record";
    return false;
  }
  // Rounds up so that a partial last pixel is kept: 1001 units at 0.5 give 501.
  const double width = std::ceil(records.front().pageWidth * scale),
               height = std::ceil(records.front().pageHeight * scale);
  // Stated as what must hold and then negated, so a NaN from the scale is refused too.
  if (!(width > 0 && height > 0 && width <= 40000 && height <= 40000)) {
    if (error) *error = "page size out of range";
    return false;
  }
  *w = static_cast<int>(width);
  *h = static_cast<int>(height);
  return true;
}

// Draws the output rows from `top` on of a page `width` pixels wide into
// `out` (its height already set): every record is played again for each band,
// and cairo leaves out what falls outside it.
bool RenderBand(const std::vector<Record>& records, double scale, bool banded, int width, int top,
                Raster& out, std::string* error) {
  out.width = width;
  if (banded) {
    AverageBands(records, scale, top, out);
    return true;
  }
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, out.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    if (error) *error = "no memory for the page";
    return false;
  }
  cairo_t* cr = cairo_create(surface.get());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Set before the scale, so top counts in output pixels: at scale 0.5 and top 100, page row 200
  // lands in row 0.
  cairo_translate(cr, 0, -top);
  cairo_scale(cr, scale, scale);
  // At full size or larger the edges stay hard; only a reduced page is smoothed.
  cairo_set_antialias(cr, scale < 1 ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  PageRenderer(cr, scale < 1).Run(records);
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  // cairo gives the stride in bytes and Raster counts pixels. It may exceed the width, so the copy
  // below takes whole strides.
  out.stride = cairo_image_surface_get_stride(surface.get()) / 4;
  const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface.get()));
  out.pixels.assign(data, data + static_cast<size_t>(out.stride) * out.height);
  return true;
}

// The memory one band of a picture written to a file may take.
constexpr size_t kBandBytes = 32u << 20;

}  // namespace

bool RenderPage(const std::vector<Record>& records, double scale, Raster& out, std::string* error) {
  int w = 0, h = 0;
  if (!PageSize(records, scale, &w, &h, error)) return false;
  out.height = h;
  // The whole page is a single band that starts at row 0.
  return RenderBand(records, scale, scale < 1 && IsBandedPage(records), w, 0, out, error);
}

bool RenderPagePng(const Stream& stream, size_t pageIndex, double dpi, const std::string& png,
                   std::string* error) {
  if (pageIndex >= stream.pages.size()) {
    if (error) *error = "the stream has no page " + std::to_string(pageIndex + 1);
    return false;
  }
  std::vector<Problem> problems;
  // Decoding stops at the first record it cannot read, and the page is drawn from the records
  // before it.
  std::vector<Record> records = DecodeDisplayList(stream.pages[pageIndex].displayList, problems);
  if (records.empty() || records.front().op != 0x60) {
    if (error) *error = "page " + std::to_string(pageIndex + 1) + " has no page-start record";
    return false;
  }
  // A page of 600 dots per inch asked for at 300 is drawn at 0.5. Without a requested dpi or a
  // page resolution it is drawn at its own size.
  const double scale = dpi > 0 && records.front().xres ? dpi / records.front().xres : 1.0;
  int w = 0, h = 0;
  if (!PageSize(records, scale, &w, &h, error)) return false;
  const bool banded = scale < 1 && IsBandedPage(records);
  // Averaging takes 20 bytes for an output pixel, drawing 4.
  const size_t perRow = static_cast<size_t>(w) * (banded ? 20 : 4);
  // At least one row, however wide the page. For 5,000 pixels across, 32 MiB hold 1,677 drawn rows
  // or 335 averaged ones.
  const int bandRows = static_cast<int>(std::max<size_t>(1, std::min<size_t>(h, kBandBytes / perRow)));
  PngRows out;
  const uint32_t fileDpi =
      static_cast<uint32_t>(std::lround(dpi > 0 ? dpi : static_cast<double>(records.front().xres)));
  if (!out.Open(png, static_cast<uint32_t>(w), static_cast<uint32_t>(h), fileDpi, error)) return false;
  std::vector<uint8_t> row(3 * static_cast<size_t>(w));
  Raster band;
  for (int top = 0; top < h; top += bandRows) {
    // The last band takes the rows that are left; RenderBand reads the height from here.
    band.height = std::min(bandRows, h - top);
    if (!RenderBand(records, scale, banded, w, top, band, error)) return false;
    for (int y = 0; y < band.height; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t p = band.At(x, y);
        row[3 * x] = static_cast<uint8_t>(p >> 16);
        row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(p);
      }
      if (!out.Row(row.data())) break;
    }
  }
  return out.Finish(error);
}

}  // namespace kelpstream
