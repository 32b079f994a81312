// Device contexts: memory DCs that draw into the pixels of their bitmap and
// window DCs whose drawing is recorded with the window. Every drawing call is
// recorded with the DC's colours and font; raster operations work on
// 0x00RRGGBB pixels through the generic three-operand table.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/src/gdi_internal.h"
#include "platform/src/user_internal.h"

namespace kelpwin::gdi {
namespace {

using kelp::sandbox::ui::GdiRecord;

// The shared pointer keeps the DC's object alive until the calling function is done with it.
std::shared_ptr<Dc> NeedDc(HDC h) {
  auto d = As<Dc>(h);
  if (!d) SetLastError(ERROR_INVALID_HANDLE);
  return d;
}

// Where a DC's drawing lands: a memory DC's bitmap, a client DC's window
// surface.
std::shared_ptr<Bitmap> Target(const std::shared_ptr<Dc>& dc) {
  if (dc->memory) return As<Bitmap>(dc->st.bitmap);
  // A window DC that is not for the client area has no surface: its calls are recorded, but no
  // pixel is painted and none can be read back.
  if (dc->hwnd && dc->client) return user::ClientSurface(dc->hwnd);
  return nullptr;
}

// COLORREF keeps red in its lowest byte, while a pixel keeps it in the highest of the three.
// RGB(0x11, 0x22, 0x33) is 0x00332211 and becomes 0x112233; Cr turns it back.
uint32_t Px(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
COLORREF Cr(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }
// The weights add up to 100, so luma stays within 0 to 255. Full green gives 150 and turns white;
// full red gives 76 and turns black. Monochrome bitmaps hold just these two values, which lets
// Blit test a source pixel against zero.
uint32_t Mono(uint32_t p) {
  int luma = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
  return luma >= 128 ? 0xFFFFFF : 0;
}

// Bits 16 to 23 of the operation code are its truth table: entry i holds the result for pattern
// bit i&4, source bit i&2 and destination bit i&1. SRCCOPY's 0xCC has entries 2, 3, 6 and 7 set,
// exactly those where the source bit is 1. Each pass handles all bits of the pixel at once, and
// the final mask removes the top byte that the complements set.
uint32_t Rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
  unsigned idx = (rop >> 16) & 0xFF;
  uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!((idx >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r & 0xFFFFFF;
}

// Modes without a case of their own paint the pen's colour over the pixel.
uint32_t Rop2(int rop2, uint32_t pen, uint32_t d) {
  switch (rop2) {
    case R2_BLACK:
      return 0;
    case R2_WHITE:
      return 0xFFFFFF;
    case R2_NOT:
      return ~d & 0xFFFFFF;
    case R2_XORPEN:
      return (pen ^ d) & 0xFFFFFF;
  }
  return pen;
}

// The box, in device coordinates, that drawing may touch: the bitmap's area, or the DC's limit
// when no bitmap is given, narrowed by the clip. A window surface is also held to the limit.
// Excluded rectangles are not taken off here, so callers test those themselves.
RECT Bounds(const std::shared_ptr<Dc>& dc, const std::shared_ptr<Bitmap>& b) {
  RECT r = b ? RECT{0, 0, b->width, b->height} : dc->limit;
  if (b && !dc->memory && !IntersectRect(&r, &r, &dc->limit)) r = RECT{};
  if (dc->st.clipped) {
    RECT c = dc->st.clip;
    if (!IntersectRect(&r, &r, &c)) r = RECT{};
  }
  return r;
}

// Paints for one drawing call. The target and its bounds are worked out once in the constructor,
// so it must be built after any change to the clip or the bitmap. Put, Fill and Line take logical
// coordinates and add the viewport origin; In and At take device coordinates.
struct Raster {
  std::shared_ptr<Dc> dc;
  std::shared_ptr<Bitmap> b;
  RECT bound{};
  bool ok = false;
  explicit Raster(const std::shared_ptr<Dc>& d) : dc(d), b(Target(d)) {
    // While a path is being collected nothing may reach the pixels, so the raster is switched off.
    ok = b && !d->in_path;
    if (ok) bound = Bounds(d, b);
  }
  bool In(int x, int y) const {
    // Right and bottom are exclusive, as in every RECT here.
    if (x < bound.left || y < bound.top || x >= bound.right || y >= bound.bottom) return false;
    for (const RECT& e : dc->st.excluded)
      if (x >= e.left && x < e.right && y >= e.top && y < e.bottom) return false;
    return true;
  }
  // Does no checking: the caller must have passed the point through In or cut it to the bounds.
  uint32_t* At(int x, int y) { return &b->px[static_cast<size_t>(y) * b->width + x]; }
  void Put(int x, int y, uint32_t v) {
    x += dc->st.viewport.x;
    y += dc->st.viewport.y;
    if (!ok || !In(x, y)) return;
    *At(x, y) = b->mono ? Mono(v) : v;
  }
  void Fill(RECT r, uint32_t v) {
    // Goes through Put for each pixel, so the clip and the excluded rectangles hold. An empty or
    // inverted rectangle paints nothing.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) Put(x, y, v);
  }
  // A Bresenham walk that stops before painting the end point, as GDI lines do. Equal points
  // therefore paint nothing, and joined segments do not paint their shared point twice with a pen
  // one pixel wide.
  void Line(POINT a, POINT c, uint32_t color, int width) {
    int dx = std::abs(c.x - a.x), sx = a.x < c.x ? 1 : -1;
    int dy = -std::abs(c.y - a.y), sy = a.y < c.y ? 1 : -1;
    int err = dx + dy, x = a.x, y = a.y;
    while (x != c.x || y != c.y) {
      for (int ox = 0; ox < width; ++ox)
        for (int oy = 0; oy < width; ++oy) {
          // A wide pen is a square around the current point: width 3 covers offsets -1 to 1, width
          // 2 covers -1 and 0.
          int px = x + ox - width / 2, py = y + oy - width / 2;
          if (!ok) continue;
          int vx = px + dc->st.viewport.x, vy = py + dc->st.viewport.y;
          if (!In(vx, vy)) continue;
          uint32_t* p = At(vx, vy);
          uint32_t v = Rop2(dc->st.rop2, color, *p);
          *p = b->mono ? Mono(v) : v;
        }
      // The doubled error is taken once, before either test, because the first step changes err.
      // From (0,0) to (4,2) the points painted are (0,0), (1,1), (2,1) and (3,2).
      int e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
  }
};

// Gives the colour in pixel layout. The returned pointer may be null, and then *null is set, so
// callers test that flag before they read the width. The stock DC pen takes its colour from the DC
// and not from the shared object.
std::shared_ptr<Pen> PenOf(const std::shared_ptr<Dc>& dc, uint32_t* color, bool* null) {
  auto p = As<Pen>(dc->st.pen);
  *null = !p || p->style == PS_NULL;
  *color = p ? Px(dc->st.pen == GetStockObject(DC_PEN) ? dc->st.dc_pen : p->color) : 0;
  return p;
}

// Even-odd scan fill: each row is cut at its centre line, the crossings are sorted, and the spans
// between the first and second, third and fourth, and so on are painted.
void FillPolygon(Raster& ras, const std::vector<POINT>& pts, uint32_t color) {
  if (pts.size() < 3 || !ras.ok) return;
  LONG top = pts[0].y, bottom = pts[0].y;
  for (const POINT& p : pts) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  for (LONG y = top; y < bottom; ++y) {
    double cy = y + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < pts.size(); ++i) {
      POINT a = pts[i], c = pts[(i + 1) % pts.size()];
      // Vertices are whole numbers and cy lies halfway between two rows, so no vertex falls on the
      // line and a horizontal edge never matches. That also keeps the divisor below from being
      // zero.
      if ((a.y <= cy && c.y > cy) || (c.y <= cy && a.y > cy))
        xs.push_back(a.x + (cy - a.y) * (c.x - a.x) / static_cast<double>(c.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    // A pixel belongs to a span when its centre does: crossings at 2.0 and 5.0 paint columns 2, 3
    // and 4. Shapes that share an edge thus do not both paint its pixels.
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (LONG x = static_cast<LONG>(std::ceil(xs[i] - 0.5));
           x < static_cast<LONG>(std::ceil(xs[i + 1] - 0.5)); ++x)
        ras.Put(x, y, color);
  }
}

void DrawShapePath(const std::shared_ptr<Dc>& dc, const std::vector<POINT>& pts, bool closed, bool fill,
                   bool stroke) {
  // Points are logical, since the raster adds the viewport. The inside is filled first so that the
  // outline lies on top of it.
  Raster ras(dc);
  bool hollow = false;
  COLORREF bc = BrushColor(dc, dc->st.brush, &hollow);
  if (fill && !hollow) FillPolygon(ras, pts, Px(bc));
  uint32_t pc;
  bool null_pen;
  auto pen = PenOf(dc, &pc, &null_pen);
  if (stroke && !null_pen && pts.size() >= 2) {
    for (size_t i = 0; i + 1 < pts.size(); ++i) ras.Line(pts[i], pts[i + 1], pc, pen->width);
    if (closed) ras.Line(pts.back(), pts.front(), pc, pen->width);
  }
}

// Logical to device coordinates; the only mapping is the viewport's shift. Records, clips and
// excluded rectangles are kept in device coordinates, while the raster's drawing methods want
// logical ones, so points must not be shifted twice.
POINT Dev(const std::shared_ptr<Dc>& dc, int x, int y) {
  return POINT{x + dc->st.viewport.x, y + dc->st.viewport.y};
}

// The raster operation on one pixel: the two a page's paint uses most (the
// source copied, the brush's pattern) without the table's walk.
uint32_t ApplyRop(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
  switch ((rop >> 16) & 0xFF) {
    case 0xCC:  // SRCCOPY
      return s & 0xFFFFFF;
    case 0xF0:  // PATCOPY
      return p & 0xFFFFFF;
  }
  return Rop3(rop, p, s, d);
}

// Copies pixels with a raster operation: the source (when the operation
// uses one) is stretched to the destination, a monochrome source paints the
// DC's text colour for black and its background colour for white, and a
// colour source painted into a monochrome target is white where it has the
// source DC's background colour. Only the destination pixels the DC reaches
// are visited.
// The source offset each of `to` destination offsets reads, from `from`
// source pixels. A shrink walks the source as the system's line step does
// (one destination pixel for each run of source pixels, the run's last
// pixel kept): the first and the last source pixel both land, and those
// dropped are spread between (a box's frame shrunk by a pixel stays whole).
// Otherwise each destination offset reads its share of the source.
std::vector<int> SourceOffsets(int to, int from) {
  std::vector<int> at(static_cast<size_t>(std::max(to, 0)));
  // Shrinking 5 source pixels to 3 starts with err at 1 and ends with offsets 0, 2 and 4: source
  // pixels 1 and 3 are written first and then overwritten by their successors.
  if (from > to && to > 0) {
    int d = 0;
    int64_t err = 2 * int64_t{to} - from;
    for (int s = 0; s < from && d < to; ++s) {
      at[static_cast<size_t>(d)] = s;
      if (err > 0) {
        ++d;
        err += 2 * (int64_t{to} - from);
      } else {
        err += 2 * int64_t{to};
      }
    }
    return at;
  }
  // Stretching 2 pixels to 4 gives 0, 0, 1, 1. The product is formed in 64 bits so that large
  // sizes do not overflow.
  for (int d = 0; d < to; ++d)
    at[static_cast<size_t>(d)] = static_cast<int>(static_cast<int64_t>(d) * from / to);
  return at;
}

// The destination is in logical coordinates, the source position in pixels of src, with any source
// viewport already added. A null src means that only the brush and the destination take part.
// Destination pixels whose source falls outside pw by ph keep their value.
void Blit(const std::shared_ptr<Dc>& dc, int x, int y, int w, int h, const uint32_t* src, LONG pw, LONG ph,
          bool src_mono, COLORREF src_back, int sx, int sy, int sw, int sh, DWORD rop) {
  Raster ras(dc);
  if (!ras.ok || w == 0 || h == 0) return;
  bool hollow = false;
  uint32_t pat = Px(BrushColor(dc, dc->st.brush, &hollow));
  const int aw = std::abs(w), ah = std::abs(h);
  // The destination in device coordinates; a negative width or height
  // mirrors, so that a destination column or row maps back to one of the
  // source's.
  const int left = (w < 0 ? x - aw : x) + dc->st.viewport.x, top = (h < 0 ? y - ah : y) + dc->st.viewport.y;
  RECT span{left, top, left + aw, top + ah};
  // Cutting the span to the bounds first keeps the loops to pixels that exist, which is what
  // allows the rows below to be written without a check on each pixel.
  if (!IntersectRect(&span, &span, &ras.bound)) return;
  bool excluded = false;
  // The test per pixel is needed only if an excluded rectangle touches the span.
  for (const RECT& e : dc->st.excluded) {
    RECT hit;
    excluded = excluded || IntersectRect(&hit, &e, &span);
  }
  std::vector<int> columns, rows;
  if (src) {
    const std::vector<int> across = SourceOffsets(aw, sw);
    rows = SourceOffsets(ah, sh);
    columns.resize(static_cast<size_t>(span.right - span.left));
    for (int vx = span.left; vx < span.right; ++vx) {
      // With x 10 and w -4 the box covers columns 6 to 9: column 6 reads destination offset 3 and
      // column 9 reads offset 0, which mirrors the picture.
      const int dx = w < 0 ? left + aw - 1 - vx : vx - left;
      columns[static_cast<size_t>(vx - span.left)] = sx + across[static_cast<size_t>(dx)];
    }
  }
  // A colour source copied into a colour target, or the brush filled in,
  // needs no operation per pixel; a source of one column (a fill's colour)
  // gives each row one value.
  const unsigned op = (rop >> 16) & 0xFF;
  const bool plain = !excluded && !ras.b->mono && ((op == 0xCC && src && !src_mono) || (op == 0xF0 && !src));
  const bool oneColumn =
      plain && src && std::all_of(columns.begin(), columns.end(), [](int fx) { return fx == 0; });
  const uint32_t back = Px(dc->st.back), text = Px(dc->st.text);
  for (int vy = span.top; vy < span.bottom; ++vy) {
    const int dy = h < 0 ? top + ah - 1 - vy : vy - top;
    const uint32_t* from = nullptr;
    if (src) {
      const int fy = sy + rows[static_cast<size_t>(dy)];
      if (fy < 0 || fy >= ph) continue;
      from = src + static_cast<size_t>(fy) * pw;
    }
    // The start of the whole row, so that it can be indexed by device column.
    uint32_t* row = ras.At(0, vy);
    if (plain) {
      if (!from) {
        std::fill(row + span.left, row + span.right, pat & 0xFFFFFF);
      } else if (oneColumn) {
        // A source without columns has no pixel to read, so the row is left alone.
        if (pw > 0) std::fill(row + span.left, row + span.right, from[0] & 0xFFFFFF);
      } else {
        for (int vx = span.left; vx < span.right; ++vx) {
          const int fx = columns[static_cast<size_t>(vx - span.left)];
          if (fx >= 0 && fx < pw) row[vx] = from[fx] & 0xFFFFFF;
        }
      }
      continue;
    }
    for (int vx = span.left; vx < span.right; ++vx) {
      if (excluded && !ras.In(vx, vy)) continue;
      uint32_t s = 0;
      if (from) {
        const int fx = columns[static_cast<size_t>(vx - span.left)];
        if (fx < 0 || fx >= pw) continue;
        s = from[fx];
        // Between two monochrome bitmaps neither conversion applies and the pixels pass as they
        // are.
        if (src_mono && !ras.b->mono) s = s ? back : text;
        // CLR_INVALID marks a source that came without a DC, such as a DIB; with no background
        // colour to compare, brightness decides.
        if (!src_mono && ras.b->mono)
          s = src_back == CLR_INVALID ? Mono(s) : (s == Px(src_back) ? 0xFFFFFF : 0);
      }
      uint32_t* d = row + vx;
      uint32_t v = ApplyRop(rop, pat, s, *d);
      *d = ras.b->mono ? Mono(v) : v;
    }
  }
}

}  // namespace

// Yields a COLORREF, which painters still pass through Px. A handle value from 1 to 31 is not an
// object but a system colour index plus one, as window classes use it: 6 asks for colour 5. A
// handle that is no brush counts as hollow. dc may be null; the stock DC brush then gives its own
// colour.
COLORREF BrushColor(const std::shared_ptr<Dc>& dc, HGDIOBJ brush, bool* hollow) {
  *hollow = false;
  ULONG_PTR v = reinterpret_cast<ULONG_PTR>(brush);
  if (v > 0 && v <= 31) return user::SysColor(static_cast<int>(v - 1));
  auto b = As<Brush>(brush);
  if (!b) {
    *hollow = true;
    return 0;
  }
  if (b->style == BS_NULL) *hollow = true;
  if (brush == GetStockObject(DC_BRUSH) && dc) return dc->st.dc_brush;
  return b->color;
}

// Stamps the record with the DC's current state, so it has to run before the caller changes that
// state. The record then goes to one of three places: the open path, the window's list, or the
// list of the bitmap selected into a memory DC.
void Record(const std::shared_ptr<Dc>& dc, GdiRecord r) {
  bool hollow;
  r.brush = BrushColor(dc, dc->st.brush, &hollow);
  if (auto p = As<Pen>(dc->st.pen)) r.pen = p->color;
  r.text_color = dc->st.text;
  r.back_color = dc->st.back;
  r.transparent = dc->st.bk_mode == TRANSPARENT;
  user::FontInfo f = user::FontOf(static_cast<HFONT>(dc->st.font));
  r.font = f.lf.lfFaceName;
  r.font_height = f.lf.lfHeight;
  if (dc->in_path) {
    // Held until FinishPath merges and paints it; neither the window nor the bitmap sees it before
    // that.
    dc->path.push_back(std::move(r));
    return;
  }
  if (dc->hwnd) {
    // The lock covers both the lookup and the changes to the window's list.
    std::lock_guard<std::recursive_mutex> lock(user::TableLock());
    if (auto w = user::Find(dc->hwnd)) {
      // Pixels copied over all of what the DC can reach hide what was drawn
      // before; and the pixels a window's records keep stay bounded.
      const RECT& all = dc->limit;
      // Even one kNoPixel, left by clipping or by a source that was too small, means that older
      // drawing may still show, so the list is kept.
      if (!r.pixels.empty() && r.rop == SRCCOPY && r.rect.left <= all.left && r.rect.top <= all.top &&
          r.rect.right >= all.right && r.rect.bottom >= all.bottom &&
          std::find(r.pixels.begin(), r.pixels.end(), kelp::sandbox::ui::kNoPixel) == r.pixels.end())
        w->drawing.clear();
      size_t kept = r.pixels.size();
      // Counts from the newest record back, starting with the one about to be added. If that has
      // 10 million pixels and the one before it 10 million too, the sum passes 16777216 and the
      // older one loses its pixels; its rectangle and operation stay.
      for (auto it = w->drawing.rbegin(); it != w->drawing.rend(); ++it) {
        kept += it->pixels.size();
        if (kept > (size_t{1} << 24)) it->pixels.clear();
      }
      // A full list takes no more records until it is cleared.
      if (w->drawing.size() < 20000) w->drawing.push_back(std::move(r));
    }
    return;
  }
  if (auto b = Target(dc))
    if (b->drawing.size() < 20000) b->drawing.push_back(std::move(r));
}

// The source pixels of a transfer as they land on the destination rectangle
// (normalised: a negative width or height mirrors), for a window's record.
std::vector<uint32_t> Landing(const std::shared_ptr<Dc>& dc, POINT origin, int w, int h, const uint32_t* src,
                              LONG pw, LONG ph, bool src_mono, int sx, int sy, int sw, int sh) {
  const int aw = std::abs(w), ah = std::abs(h);
  std::vector<uint32_t> out;
  // Without a source, or with more than 16777216 pixels to store, the result is empty and the
  // record carries no pixels.
  if (!src || aw == 0 || ah == 0 || static_cast<int64_t>(aw) * ah > (int64_t{1} << 24)) return out;
  // Row by row over the full rectangle, clipped parts included, so that an index always follows
  // from the rectangle's size. Whatever is not written below stays marked as absent.
  out.assign(static_cast<size_t>(aw) * ah, kelp::sandbox::ui::kNoPixel);
  // What the DC may draw on, in device coordinates.
  const RECT bound = Bounds(dc, nullptr);
  const int left = std::min(origin.x, origin.x + w), top = std::min(origin.y, origin.y + h);
  RECT span{left, top, left + aw, top + ah};
  if (!IntersectRect(&span, &span, &bound)) return out;
  bool excluded = false;
  for (const RECT& e : dc->st.excluded) {
    RECT hit;
    excluded = excluded || IntersectRect(&hit, &e, &span);
  }
  // Uses the same offsets and mirroring as Blit, so the record matches what is painted. The two
  // have to be changed together. The raster operation is not applied here; it is stored in the
  // record beside the source's pixels.
  const std::vector<int> across = SourceOffsets(aw, sw), down = SourceOffsets(ah, sh);
  std::vector<int> columns(static_cast<size_t>(span.right - span.left));
  for (int vx = span.left; vx < span.right; ++vx) {
    const int col = vx - left, dx = w < 0 ? aw - 1 - col : col;
    columns[static_cast<size_t>(vx - span.left)] = sx + across[static_cast<size_t>(dx)];
  }
  const uint32_t back = Px(dc->st.back), text = Px(dc->st.text);
  for (int vy = span.top; vy < span.bottom; ++vy) {
    const int row = vy - top, dy = h < 0 ? ah - 1 - row : row;
    const int fy = sy + down[static_cast<size_t>(dy)];
    if (fy < 0 || fy >= ph) continue;
    const uint32_t* from = src + static_cast<size_t>(fy) * pw;
    uint32_t* to = out.data() + static_cast<size_t>(row) * aw;
    for (int vx = span.left; vx < span.right; ++vx) {
      if (excluded) {
        bool hidden = false;
        for (const RECT& e : dc->st.excluded)
          hidden = hidden || (vx >= e.left && vx < e.right && vy >= e.top && vy < e.bottom);
        if (hidden) continue;
      }
      const int fx = columns[static_cast<size_t>(vx - span.left)];
      if (fx < 0 || fx >= pw) continue;
      uint32_t s = from[fx];
      if (src_mono) s = s ? back : text;
      to[vx - left] = s;
    }
  }
  return out;
}

// Gives left and top as the smaller coordinates: an origin of 10 with width -4 becomes 6 to 10.
RECT Normalised(POINT o, int w, int h) {
  return RECT{w < 0 ? o.x + w : o.x, h < 0 ? o.y + h : o.y, w < 0 ? o.x : o.x + w, h < 0 ? o.y : o.y + h};
}

// Shared by callers that bring decoded pixels and not a source DC. With a null op it paints
// without recording. Only a window's record stores the pixels themselves; for a memory DC they are
// in its bitmap. A bad handle does nothing.
void DrawPixels(HDC h, int x, int y, int w, int hgt, const std::vector<uint32_t>& px, LONG pw, LONG ph,
                int sx, int sy, int sw, int sh, DWORD rop, const char* op, HGDIOBJ object) {
  auto dc = As<Dc>(h);
  if (!dc) return;
  if (op) {
    GdiRecord r;
    r.op = op;
    POINT o = Dev(dc, x, y);
    r.rect = RECT{o.x, o.y, o.x + w, o.y + hgt};
    r.rop = rop;
    r.object = object;
    if (dc->hwnd) {
      r.rect = Normalised(o, w, hgt);
      r.pixels = Landing(dc, o, w, hgt, px.data(), pw, ph, false, sx, sy, sw, sh);
    }
    Record(dc, r);
  }
  Blit(dc, x, y, w, hgt, px.data(), pw, ph, false, CLR_INVALID, sx, sy, sw, sh, rop);
}

}  // namespace kelpwin::gdi

namespace kelpwin::user {

// The window's client pixels, made on first use and replaced when the client size changes. A
// pointer taken before a resize still refers to the old surface, so callers fetch it again through
// Target for each drawing call.
std::shared_ptr<gdi::Bitmap> ClientSurface(HWND h) {
  std::lock_guard<std::recursive_mutex> lock(TableLock());
  auto w = Find(h);
  if (!w) return nullptr;
  const SIZE size = ClientSize(h);
  // The cap bounds the allocation; drawing beyond 8192 pixels has no surface to land on.
  const LONG cx = std::clamp<LONG>(size.cx, 0, 8192), cy = std::clamp<LONG>(size.cy, 0, 8192);
  if (w->surface && w->surface->width == cx && w->surface->height == cy) return w->surface;
  auto b = std::make_shared<gdi::Bitmap>();
  b->type = OBJ_BITMAP;
  b->width = cx;
  b->height = cy;
  // New area starts as zero, which is black; the part both sizes share is copied over next.
  b->px.assign(static_cast<size_t>(cx) * cy, 0);
  if (auto old = w->surface)
    for (LONG y = 0; y < std::min(cy, old->height); ++y)
      for (LONG x = 0; x < std::min(cx, old->width); ++x)
        b->px[static_cast<size_t>(y) * cx + x] = old->px[static_cast<size_t>(y) * old->width + x];
  w->surface = b;
  return b;
}

// The limit starts at 0,0 because a DC's device coordinates begin at the corner of its own area,
// the client's or the whole window's. A clip narrows it for good: SelectClipRgn can widen the clip
// no further than the limit.
HDC MakeWindowDC(HWND h, bool client, const RECT* clip) {
  auto d = std::make_shared<gdi::Dc>();
  d->type = OBJ_DC;
  d->hwnd = h;
  d->client = client;
  if (client) {
    SIZE s = ClientSize(h);
    d->limit = RECT{0, 0, s.cx, s.cy};
  } else {
    RECT r = ScreenRect(h);
    d->limit = RECT{0, 0, r.right - r.left, r.bottom - r.top};
  }
  if (clip) IntersectRect(&d->limit, &d->limit, clip);
  d->st.pen = GetStockObject(BLACK_PEN);
  d->st.brush = GetStockObject(WHITE_BRUSH);
  d->st.font = GetStockObject(SYSTEM_FONT);
  return static_cast<HDC>(gdi::Add(d));
}

}  // namespace kelpwin::user

using namespace kelpwin;
using namespace kelpwin::gdi;
using kelp::sandbox::ui::GdiRecord;

// The argument is not used. As in GDI, a new memory DC starts with a monochrome bitmap of one
// pixel, so a caller must select a larger one before drawing.
HDC WINAPI CreateCompatibleDC(HDC) {
  auto d = std::make_shared<Dc>();
  d->type = OBJ_MEMDC;
  d->memory = true;
  d->st.pen = GetStockObject(BLACK_PEN);
  d->st.brush = GetStockObject(WHITE_BRUSH);
  d->st.font = GetStockObject(SYSTEM_FONT);
  HBITMAP one = CreateBitmap(1, 1, 1, 1, nullptr);
  if (auto b = As<Bitmap>(one)) {
    // The stock mark, together with the size, lets DeleteDC recognise this placeholder. The count
    // is set by hand because SelectObject is not involved here.
    b->stock = true;
    b->selected = 1;
  }
  d->st.bitmap = one;
  return static_cast<HDC>(Add(d));
}

// Lets go of the selected bitmap so that another DC can select it, and removes the bitmap only if
// it is the placeholder from CreateCompatibleDC.
BOOL WINAPI DeleteDC(HDC h) {
  auto d = NeedDc(h);
  if (!d) return FALSE;
  if (auto b = As<Bitmap>(d->st.bitmap)) {
    if (b->selected > 0) --b->selected;
    if (b->stock && b->width == 1 && b->height == 1 && b->mono) Remove(d->st.bitmap);
  }
  return Remove(h) ? TRUE : FALSE;
}

int WINAPI SaveDC(HDC h) {
  auto d = NeedDc(h);
  if (!d) return 0;
  // Copies the whole state: objects, colours, clip, viewport and position. The path and the limit
  // lie outside it and are not saved. The returned level counts from 1.
  d->saved.push_back(d->st);
  return static_cast<int>(d->saved.size());
}

BOOL WINAPI RestoreDC(HDC h, int n) {
  auto d = NeedDc(h);
  if (!d || d->saved.empty()) return FALSE;
  // A negative n counts back from the latest: with three states saved, -1 means level 3 and -3
  // means level 1.
  int level = n < 0 ? static_cast<int>(d->saved.size()) + n + 1 : n;
  if (level < 1 || level > static_cast<int>(d->saved.size())) return FALSE;
  HGDIOBJ old_bitmap = d->st.bitmap;
  d->st = d->saved[static_cast<size_t>(level - 1)];
  // Drops the restored level and those above it, so each saved state can be restored once.
  d->saved.resize(static_cast<size_t>(level - 1));
  // The state brings back a handle without going through SelectObject, so the selection counts are
  // moved here. Without this the old bitmap would stay barred from other DCs.
  if (old_bitmap != d->st.bitmap) {
    if (auto b = As<Bitmap>(old_bitmap)) --b->selected;
    if (auto b = As<Bitmap>(d->st.bitmap)) ++b->selected;
  }
  return TRUE;
}

int WINAPI GetDeviceCaps(HDC h, int index) {
  if (!NeedDc(h)) return 0;
  const bool palette = Facts().display_bits == 8;
  switch (index) {
    case HORZRES:
      return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
      return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL:
      return palette ? 8 : 32;
    case PLANES:
      return 1;
    case NUMCOLORS:
      // On a palette display this is the number of static system colours, matching kStaticColours;
      // -1 tells that there are more colours than the call reports.
      return palette ? 20 : -1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    case RASTERCAPS:
      return 0x0001 | 0x0080 | 0x0200 | 0x0800 | 0x2000 | (palette ? RC_PALETTE : 0);
    case SIZEPALETTE:
      return palette ? 256 : 0;
  }
  return 0;
}

// The object's own type decides which slot it takes, and the handle from that slot is returned so
// that the caller can put it back. An invalid DC or object gives null and leaves the state as it
// was.
HGDIOBJ WINAPI SelectObject(HDC h, HGDIOBJ obj) {
  auto d = NeedDc(h);
  auto o = Get(obj);
  if (!d || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ old = nullptr;
  switch (o->type) {
    case OBJ_PEN:
      old = d->st.pen;
      d->st.pen = obj;
      return old;
    case OBJ_BRUSH:
      old = d->st.brush;
      d->st.brush = obj;
      return old;
    case OBJ_FONT:
      old = d->st.font;
      d->st.font = obj;
      return old;
    case OBJ_BITMAP: {
      auto b = std::static_pointer_cast<Bitmap>(o);
      // Bitmaps go only into memory DCs, and into one at a time. Selecting the current one again
      // is allowed and leaves the count alone.
      if (!d->memory || (b->selected > 0 && d->st.bitmap != obj)) return nullptr;
      old = d->st.bitmap;
      if (old != obj) {
        if (auto ob = As<Bitmap>(old)) --ob->selected;
        ++b->selected;
        d->st.bitmap = obj;
      }
      return old;
    }
    case OBJ_REGION:
      // For a region the result is the clip's complexity code, not a handle. The clip copies the
      // region's rectangle, so the region does not stay selected.
      return reinterpret_cast<HGDIOBJ>(static_cast<ULONG_PTR>(SelectClipRgn(h, static_cast<HRGN>(obj))));
  }
  return nullptr;
}

HGDIOBJ WINAPI GetCurrentObject(HDC h, UINT type) {
  auto d = NeedDc(h);
  if (!d) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return d->st.pen;
    case OBJ_BRUSH:
      return d->st.brush;
    case OBJ_FONT:
      return d->st.font;
    case OBJ_BITMAP:
      return d->st.bitmap;
    case OBJ_PAL:
      // An unset palette is reported as the stock one, here and in SelectPalette, so the caller
      // gets a handle it can select back.
      return d->st.palette ? d->st.palette : GetStockObject(DEFAULT_PALETTE);
  }
  return nullptr;
}

HPALETTE WINAPI SelectPalette(HDC h, HPALETTE pal, BOOL) {
  auto d = NeedDc(h);
  if (!d || !As<Palette>(pal)) return nullptr;
  HPALETTE old = d->st.palette ? d->st.palette : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  d->st.palette = pal;
  return old;
}

namespace {
// The colours a palette display always shows: the 20 static entries of the
// system palette.
constexpr COLORREF kStaticColours[20] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
    RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
    RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};

// A squared distance is enough for comparing and avoids a root; its highest value, 195075, fits an
// int.
int Distance(COLORREF a, COLORREF b) {
  const int r = GetRValue(a) - GetRValue(b), g = GetGValue(a) - GetGValue(b), l = GetBValue(a) - GetBValue(b);
  return r * r + g * g + l * l;
}
}  // namespace

// A true-colour display maps nothing; a palette display realises the DC's
// logical palette (all of its entries) and shows the colour nearest to the
// one asked for among the static colours and that palette.
UINT WINAPI RealizePalette(HDC h) {
  // Reports the number of entries and changes nothing: GetNearestColor reads the DC's palette
  // directly.
  auto d = NeedDc(h);
  if (!d) return GDI_ERROR;
  if (Facts().display_bits != 8) return 0;
  auto p = As<Palette>(d->st.palette);
  return p ? static_cast<UINT>(p->entries.size()) : 0;
}

COLORREF WINAPI GetNearestColor(HDC h, COLORREF c) {
  auto d = NeedDc(h);
  if (!d) return CLR_INVALID;
  c &= 0x00FFFFFF;
  if (Facts().display_bits != 8) return c;
  // Only a strictly smaller distance replaces the best, so on a tie the static colour wins over
  // the palette's. RGB(130, 0, 0) lies 4 from RGB(128, 0, 0) and maps to it, unless the palette
  // has something closer.
  COLORREF best = kStaticColours[0];
  for (COLORREF s : kStaticColours)
    if (Distance(s, c) < Distance(best, c)) best = s;
  if (auto p = As<Palette>(d->st.palette))
    for (const PALETTEENTRY& e : p->entries) {
      const COLORREF s = RGB(e.peRed, e.peGreen, e.peBlue);
      if (Distance(s, c) < Distance(best, c)) best = s;
    }
  return best;
}

// Each setter stores the value unchecked and returns the one before it, or 0 for a bad handle.
#define KELP_DC_SETTER(name, field, type)   \
  type WINAPI name(HDC h, type v) {         \
    auto d = NeedDc(h);                     \
    if (!d) return static_cast<type>(0);    \
    type old = static_cast<type>(d->field); \
    d->field = v;                           \
    return old;                             \
  }
KELP_DC_SETTER(SetBkMode, st.bk_mode, int)
KELP_DC_SETTER(SetROP2, st.rop2, int)
KELP_DC_SETTER(SetStretchBltMode, st.stretch_mode, int)
KELP_DC_SETTER(SetTextAlign, st.align, UINT)
#undef KELP_DC_SETTER

COLORREF WINAPI SetTextColor(HDC h, COLORREF c) {
  auto d = NeedDc(h);
  if (!d) return CLR_INVALID;
  COLORREF old = d->st.text;
  // Dropping the top byte leaves a plain RGB value, so a colour passed with palette flags still
  // compares equal to pixels in Blit. The other colour setters do the same.
  d->st.text = c & 0x00FFFFFF;
  return old;
}
COLORREF WINAPI GetTextColor(HDC h) {
  auto d = NeedDc(h);
  return d ? d->st.text : CLR_INVALID;
}
COLORREF WINAPI SetBkColor(HDC h, COLORREF c) {
  auto d = NeedDc(h);
  if (!d) return CLR_INVALID;
  COLORREF old = d->st.back;
  d->st.back = c & 0x00FFFFFF;
  return old;
}
COLORREF WINAPI GetBkColor(HDC h) {
  auto d = NeedDc(h);
  return d ? d->st.back : CLR_INVALID;
}
int WINAPI GetBkMode(HDC h) {
  auto d = NeedDc(h);
  return d ? d->st.bk_mode : 0;
}
COLORREF WINAPI SetDCBrushColor(HDC h, COLORREF c) {
  auto d = NeedDc(h);
  if (!d) return CLR_INVALID;
  COLORREF old = d->st.dc_brush;
  d->st.dc_brush = c & 0x00FFFFFF;
  return old;
}
COLORREF WINAPI SetDCPenColor(HDC h, COLORREF c) {
  auto d = NeedDc(h);
  if (!d) return CLR_INVALID;
  COLORREF old = d->st.dc_pen;
  d->st.dc_pen = c & 0x00FFFFFF;
  return old;
}
BOOL WINAPI SetViewportOrgEx(HDC h, int x, int y, LPPOINT old) {
  auto d = NeedDc(h);
  if (!d) return FALSE;
  if (old) *old = d->st.viewport;
  // Affects later calls only. Clips are stored in device coordinates and so do not move with the
  // origin.
  d->st.viewport = POINT{x, y};
  return TRUE;
}
BOOL WINAPI GetViewportOrgEx(HDC h, LPPOINT p) {
  auto d = NeedDc(h);
  if (!d || !p) return FALSE;
  *p = d->st.viewport;
  return TRUE;
}

namespace {
// Works on the explicit clip or, without one, on the bitmap or the limit. Excluded rectangles
// count only where they touch that box.
int ClipComplexity(const std::shared_ptr<Dc>& d) {
  RECT box = d->st.clipped ? d->st.clip : (d->memory ? RECT{} : d->limit);
  if (d->memory && !d->st.clipped)
    if (auto b = As<Bitmap>(d->st.bitmap)) box = RECT{0, 0, b->width, b->height};
  if (IsRectEmpty(&box)) return NULLREGION;
  for (const RECT& e : d->st.excluded) {
    RECT x;
    if (IntersectRect(&x, &e, &box)) return COMPLEXREGION;
  }
  return SIMPLEREGION;
}

// Turns the implied drawing area into an explicit clip that can then be narrowed. For a memory DC
// it takes the bitmap selected at that moment.
void EnsureClip(const std::shared_ptr<Dc>& d) {
  if (d->st.clipped) return;
  d->st.clipped = true;
  d->st.clip = d->limit;
  if (d->memory)
    if (auto b = As<Bitmap>(d->st.bitmap)) d->st.clip = RECT{0, 0, b->width, b->height};
}
}  // namespace

int WINAPI IntersectClipRect(HDC h, int l, int t, int r, int b) {
  auto d = NeedDc(h);
  if (!d) return ERROR;
  EnsureClip(d);
  // The corners are shifted by the viewport in force now: with an origin of 10, the columns 0 to
  // 50 clip to 10 to 60.
  POINT a = Dev(d, l, t), c = Dev(d, r, b);
  RECT x{a.x, a.y, c.x, c.y};
  if (!IntersectRect(&d->st.clip, &d->st.clip, &x)) d->st.clip = RECT{};
  return ClipComplexity(d);
}

int WINAPI ExcludeClipRect(HDC h, int l, int t, int r, int b) {
  auto d = NeedDc(h);
  if (!d) return ERROR;
  EnsureClip(d);
  POINT a = Dev(d, l, t), c = Dev(d, r, b);
  RECT x{a.x, a.y, c.x, c.y};
  // Kept as a list beside the clip, which stays a single rectangle. Each one adds a test to every
  // pixel drawn, so empty ones are left out.
  if (!IsRectEmpty(&x)) d->st.excluded.push_back(x);
  return ClipComplexity(d);
}

int WINAPI SelectClipRgn(HDC h, HRGN rgn) {
  auto d = NeedDc(h);
  if (!d) return ERROR;
  d->st.excluded.clear();
  // A null region lifts the clip altogether, leaving the bitmap's or the window's own bounds.
  if (!rgn) {
    d->st.clipped = false;
    return SIMPLEREGION;
  }
  auto g = As<Region>(rgn);
  if (!g) return ERROR;
  d->st.clipped = true;
  // The region's rectangle is taken as device coordinates, without the viewport. A window DC is
  // held to its limit, so a region cannot open up more than the DC was given.
  d->st.clip = g->r;
  if (!d->memory) IntersectRect(&d->st.clip, &d->st.clip, &d->limit);
  return ClipComplexity(d);
}

int WINAPI GetClipBox(HDC h, LPRECT out) {
  auto d = NeedDc(h);
  if (!d || !out) return ERROR;
  RECT box = d->st.clipped ? d->st.clip : d->limit;
  if (d->memory && !d->st.clipped)
    if (auto b = As<Bitmap>(d->st.bitmap)) box = RECT{0, 0, b->width, b->height};
  // Back to logical coordinates, which callers draw in. The excluded rectangles do not shrink the
  // box; they show only in the returned complexity.
  OffsetRect(&box, -d->st.viewport.x, -d->st.viewport.y);
  *out = box;
  return ClipComplexity(d);
}

BOOL WINAPI MoveToEx(HDC h, int x, int y, LPPOINT old) {
  auto d = NeedDc(h);
  if (!d) return FALSE;
  if (old) *old = d->st.pos;
  // Kept in logical coordinates. LineTo moves it on, and so does text drawn with TA_UPDATECP.
  d->st.pos = POINT{x, y};
  return TRUE;
}

BOOL WINAPI LineTo(HDC h, int x, int y) {
  auto d = NeedDc(h);
  if (!d) return FALSE;
  GdiRecord r;
  r.op = "LineTo";
  // The record gets device points, while the line below is drawn from the logical ones because the
  // raster shifts them itself.
  r.points = {Dev(d, d->st.pos.x, d->st.pos.y), Dev(d, x, y)};
  Record(d, r);
  if (!d->in_path) {
    uint32_t pc;
    bool null_pen;
    auto pen = PenOf(d, &pc, &null_pen);
    Raster ras(d);
    if (!null_pen) ras.Line(d->st.pos, POINT{x, y}, pc, pen->width);
  }
  // Moves on while a path is open too, so that consecutive calls join up.
  d->st.pos = POINT{x, y};
  return TRUE;
}

BOOL WINAPI Polyline(HDC h, const POINT* pts, int n) {
  auto d = NeedDc(h);
  if (!d || !pts || n < 2) return FALSE;
  GdiRecord r;
  r.op = "Polyline";
  // Neither uses nor moves the current position, unlike LineTo.
  for (int i = 0; i < n; ++i) r.points.push_back(Dev(d, pts[i].x, pts[i].y));
  Record(d, r);
  if (!d->in_path) DrawShapePath(d, std::vector<POINT>(pts, pts + n), false, false, true);
  return TRUE;
}

// Two points are accepted: the outline is drawn there and back, and the fill is skipped because it
// needs three.
BOOL WINAPI Polygon(HDC h, const POINT* pts, int n) {
  auto d = NeedDc(h);
  if (!d || !pts || n < 2) return FALSE;
  GdiRecord r;
  r.op = "Polygon";
  for (int i = 0; i < n; ++i) r.points.push_back(Dev(d, pts[i].x, pts[i].y));
  Record(d, r);
  if (!d->in_path) DrawShapePath(d, std::vector<POINT>(pts, pts + n), true, true, true);
  return TRUE;
}

BOOL WINAPI Rectangle(HDC h, int l, int t, int r, int b) {
  auto d = NeedDc(h);
  if (!d) return FALSE;
  GdiRecord rec;
  rec.op = "Rectangle";
  POINT a = Dev(d, l, t), c = Dev(d, r, b);
  rec.rect = RECT{a.x, a.y, c.x, c.y};
  Record(d, rec);
  if (d->in_path) return TRUE;
  Raster ras(d);
  uint32_t pc;
  bool null_pen, hollow;
  auto pen = PenOf(d, &pc, &null_pen);
  COLORREF bc = BrushColor(d, d->st.brush, &hollow);
  // Right and bottom are exclusive, so for (0,0,4,3) the outline runs along columns 0 and 3 and
  // rows 0 and 2, with columns 1 and 2 of row 1 inside. Without a pen the fill stops one pixel
  // short on the right and at the bottom, as in GDI.
  if (!hollow) ras.Fill(null_pen ? RECT{l, t, r - 1, b - 1} : RECT{l + 1, t + 1, r - 1, b - 1}, Px(bc));
  if (!null_pen && r > l && b > t) {
    // Each side leaves out its last point and the next one starts there, so a thin pen paints each
    // corner of a larger box once. That matters for R2_XORPEN, where a second pass would undo the
    // first.
    ras.Line(POINT{l, t}, POINT{r - 1, t}, pc, pen->width);
    ras.Line(POINT{r - 1, t}, POINT{r - 1, b - 1}, pc, pen->width);
    ras.Line(POINT{r - 1, b - 1}, POINT{l, b - 1}, pc, pen->width);
    ras.Line(POINT{l, b - 1}, POINT{l, t}, pc, pen->width);
  }
  return TRUE;
}

BOOL WINAPI Ellipse(HDC h, int l, int t, int r, int b) {
  auto d = NeedDc(h);
  if (!d) return FALSE;
  GdiRecord rec;
  rec.op = "Ellipse";
  POINT a = Dev(d, l, t), c = Dev(d, r, b);
  rec.rect = RECT{a.x, a.y, c.x, c.y};
  Record(d, rec);
  if (d->in_path || r <= l || b <= t) return TRUE;
  Raster ras(d);
  uint32_t pc;
  bool null_pen, hollow;
  PenOf(d, &pc, &null_pen);
  COLORREF bc = BrushColor(d, d->st.brush, &hollow);
  // The centre is measured between pixel positions: (0,0,4,4) has its centre at 1.5 and radii of
  // 2, so (1,0) is inside and the corner (0,0) is not. The early return above keeps the radii from
  // being zero.
  double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  auto inside = [&](int x, int y) {
    double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
  };
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) {
      if (!inside(x, y)) continue;
      // A pixel with at least one outer neighbour among its four belongs to the outline, which is
      // therefore one pixel thin whatever the pen's width.
      bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      if (edge && !null_pen)
        ras.Put(x, y, pc);
      else if (!hollow)
        ras.Put(x, y, Px(bc));
    }
  return TRUE;
}

BOOL WINAPI BeginPath(HDC h) {
  auto d = NeedDc(h);
  if (!d) return FALSE;
  d->in_path = true;
  // Parts left from an earlier path that was never drawn are discarded.
  d->path.clear();
  return TRUE;
}

BOOL WINAPI EndPath(HDC h) {
  auto d = NeedDc(h);
  if (!d || !d->in_path) return FALSE;
  // Ends the collecting but keeps the parts, which one of the path drawing calls then uses up.
  d->in_path = false;
  return TRUE;
}

namespace {
// Needs a path closed by EndPath. The parts are merged into one record for the window or bitmap
// and then painted one by one. The path is emptied, so a second call finds nothing to draw.
BOOL FinishPath(HDC h, const char* op, bool fill, bool stroke) {
  auto d = NeedDc(h);
  if (!d || d->in_path) return FALSE;
  GdiRecord r;
  r.op = op;
  for (const GdiRecord& p : d->path) {
    r.points.insert(r.points.end(), p.points.begin(), p.points.end());
    if (!p.text.empty()) r.text += p.text;
    UnionRect(&r.rect, &r.rect, &p.rect);
  }
  std::vector<GdiRecord> parts = std::move(d->path);
  d->path.clear();
  Record(d, r);
  for (const GdiRecord& p : parts) {
    std::vector<POINT> pts = p.points;
    // Recorded points are in device coordinates and the raster will add the viewport again, so it
    // is taken off first. A point stored as 15 under an origin of 10 goes in as 5 and lands on 15,
    // even if the origin has changed since it was recorded.
    for (POINT& q : pts) q.x -= d->st.viewport.x, q.y -= d->st.viewport.y;
    // These records carry a bounding box and no points, so its four corners become the shape.
    if (p.op == "Rectangle" || p.op == "Ellipse") {
      RECT x = p.rect;
      OffsetRect(&x, -d->st.viewport.x, -d->st.viewport.y);
      pts = {{x.left, x.top}, {x.right, x.top}, {x.right, x.bottom}, {x.left, x.bottom}};
    }
    // Lines stay open and the other shapes are closed. Parts with fewer than two points appear in
    // the merged record but paint nothing.
    if (pts.size() >= 2) DrawShapePath(d, pts, p.op != "LineTo" && p.op != "Polyline", fill, stroke);
  }
  return TRUE;
}
}  // namespace

BOOL WINAPI StrokePath(HDC h) { return FinishPath(h, "StrokePath", false, true); }
BOOL WINAPI FillPath(HDC h) { return FinishPath(h, "FillPath", true, false); }
BOOL WINAPI StrokeAndFillPath(HDC h) { return FinishPath(h, "StrokeAndFillPath", true, true); }

BOOL WINAPI PatBlt(HDC h, int x, int y, int w, int hgt, DWORD rop) {
  auto d = NeedDc(h);
  if (!d) return FALSE;
  GdiRecord r;
  r.op = "PatBlt";
  POINT a = Dev(d, x, y);
  r.rect = RECT{a.x, a.y, a.x + w, a.y + hgt};
  r.rop = rop;
  Record(d, r);
  // With no source the operation sees zero for it and works from the brush's colour and the
  // destination.
  Blit(d, x, y, w, hgt, nullptr, 0, 0, false, 0, 0, 0, 0, 0, rop);
  return TRUE;
}

BOOL WINAPI StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                       DWORD rop) {
  auto d = NeedDc(dst);
  if (!d) return FALSE;
  // Entries of the truth table that differ only in the source bit lie two apart, so shifting by
  // two and comparing shows whether the source matters. SRCCOPY's 0xCC leaves 0x33 and needs one;
  // PATCOPY's 0xF0 leaves 0 and does not, so its source DC may be null.
  bool uses_source = (((rop >> 2) ^ rop) & 0x330000) != 0;
  std::shared_ptr<Dc> s = src ? As<Dc>(src) : nullptr;
  if (uses_source && !s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  GdiRecord r;
  r.op = (w == sw && h == sh) ? "BitBlt" : "StretchBlt";
  POINT a = Dev(d, x, y);
  r.rect = RECT{a.x, a.y, a.x + w, a.y + h};
  r.rop = rop;
  // A source DC without pixels, such as one for a whole window, leaves this null: the call is
  // recorded and succeeds, but paints nothing.
  std::shared_ptr<Bitmap> sb = s ? Target(s) : nullptr;
  if (uses_source && s) r.object = s->memory ? s->st.bitmap : nullptr;
  if (d->hwnd && uses_source && sb) {
    // The record takes its pixels before the blit below, which may overwrite them when source and
    // destination are the same bitmap.
    r.rect = Normalised(a, w, h);
    r.pixels = Landing(d, a, w, h, sb->px.data(), sb->width, sb->height, sb->mono, sx + s->st.viewport.x,
                       sy + s->st.viewport.y, sw, sh);
  }
  Record(d, r);
  if (!uses_source) {
    Blit(d, x, y, w, h, nullptr, 0, 0, false, 0, 0, 0, 0, 0, rop);
  } else if (sb) {
    // A source that is the destination is read from a copy.
    std::vector<uint32_t> copy;
    // In an overlapping move, pixels already written would otherwise be read again as source.
    if (Target(d) == sb) copy = sb->px;
    Blit(d, x, y, w, h, copy.empty() ? sb->px.data() : copy.data(), sb->width, sb->height, sb->mono,
         s->st.back, sx + s->st.viewport.x, sy + s->st.viewport.y, sw, sh, rop);
  }
  return TRUE;
}

BOOL WINAPI BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  // Equal sizes make the source offsets run one to one and the record say "BitBlt".
  return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

namespace {
// The size of a caller's DIB record as its header declares it.
size_t DibInfoSize(const BITMAPINFO* info) {
  size_t n = info->bmiHeader.biSize;
  if (info->bmiHeader.biBitCount <= 8) {
    size_t c =
        info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed : (size_t{1} << info->bmiHeader.biBitCount);
    n += std::min<size_t>(c, 256) * 4;
  } else if (info->bmiHeader.biCompression == BI_BITFIELDS && info->bmiHeader.biSize == 40) {
    // Three 4-byte colour masks follow a 40-byte header; the larger headers contain them and
    // already count them in biSize.
    n += 12;
  }
  return n;
}
size_t DibBitsSize(const BITMAPINFO* info) {
  uint64_t w = static_cast<uint64_t>(std::max<LONG>(info->bmiHeader.biWidth, 0));
  // The sign of the height tells only the row order. The absolute value is taken in 64 bits
  // because the lowest LONG has no positive counterpart.
  uint64_t h = static_cast<uint64_t>(std::abs(static_cast<int64_t>(info->bmiHeader.biHeight)));
  // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, which round up to 16
  // bytes.
  uint64_t stride = ((w * info->bmiHeader.biBitCount + 31) / 32) * 4;
  return static_cast<size_t>(std::min<uint64_t>(stride * h, SIZE_MAX));
}
}  // namespace

int WINAPI StretchDIBits(HDC h, int x, int y, int w, int hgt, int sx, int sy, int sw, int sh,
                         const VOID* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (!NeedDc(h) || !info || !bits) return 0;
  LONG pw, ph;
  std::vector<uint32_t> px;
  if (!DecodeDib(reinterpret_cast<const BYTE*>(info), DibInfoSize(info), static_cast<const BYTE*>(bits),
                 DibBitsSize(info), &pw, &ph, px, usage))
    return 0;
  // Source rows count from the bottom of a bottom-up DIB.
  int top = info->bmiHeader.biHeight > 0 ? ph - sy - sh : sy;
  // The decoded rows are counted from the top, hence the converted position: with 100 rows, a
  // block of 20 that starts 10 above the bottom begins at row 70.
  DrawPixels(h, x, y, w, hgt, px, pw, ph, sx, top, sw, sh, rop, "StretchDIBits", nullptr);
  return ph;
}

int WINAPI SetDIBitsToDevice(HDC h, int x, int y, DWORD w, DWORD hgt, int sx, int sy, UINT start, UINT lines,
                             const VOID* bits, const BITMAPINFO* info, UINT usage) {
  if (!NeedDc(h) || !info || !bits) return 0;
  LONG pw, ph;
  std::vector<uint32_t> px;
  if (!DecodeDib(reinterpret_cast<const BYTE*>(info), DibInfoSize(info), static_cast<const BYTE*>(bits),
                 DibBitsSize(info), &pw, &ph, px, usage))
    return 0;
  // The DIB has to come in one piece, starting at row 0 and with all its rows; a call that passes
  // a band of it is refused before anything is drawn.
  if (start != 0 || lines < static_cast<UINT>(ph)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  int top = info->bmiHeader.biHeight > 0 ? ph - sy - static_cast<int>(hgt) : sy;
  DrawPixels(h, x, y, static_cast<int>(w), static_cast<int>(hgt), px, pw, ph, sx, top, static_cast<int>(w),
             static_cast<int>(hgt), SRCCOPY, "SetDIBitsToDevice", nullptr);
  return static_cast<int>(lines);
}

COLORREF WINAPI GetPixel(HDC h, int x, int y) {
  auto d = NeedDc(h);
  if (!d) return CLR_INVALID;
  auto b = Target(d);
  POINT p = Dev(d, x, y);
  // The bounds are those of the bitmap, which the index below relies on. The clip plays no part in
  // reading.
  if (!b || p.x < 0 || p.y < 0 || p.x >= b->width || p.y >= b->height) return CLR_INVALID;
  return Cr(b->px[static_cast<size_t>(p.y) * b->width + p.x]);
}

COLORREF WINAPI SetPixel(HDC h, int x, int y, COLORREF c) {
  auto d = NeedDc(h);
  if (!d) return CLR_INVALID;
  Raster ras(d);
  // Writes to the pixels and adds no record. The colour asked for is returned even if the point
  // was clipped or turned to black or white.
  ras.Put(x, y, Px(c));
  return c & 0x00FFFFFF;
}

BOOL WINAPI ExtTextOutW(HDC h, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT n,
                        const INT*) {
  auto d = NeedDc(h);
  if (!d) return FALSE;
  std::u16string s = text ? std::u16string(text, n) : std::u16string();
  user::FontInfo f = user::FontOf(static_cast<HFONT>(d->st.font));
  SIZE ext = user::TextExtent(f, s);
  int ox = x;
  // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the wider value
  // is compared whole and tested first. The other way round, centred text would be placed as
  // right-aligned.
  if ((d->st.align & TA_CENTER) == TA_CENTER)
    ox -= ext.cx / 2;
  else if (d->st.align & TA_RIGHT)
    ox -= ext.cx;
  int oy = y;
  if ((d->st.align & TA_BASELINE) == TA_BASELINE)
    oy -= user::MetricsOf(f).tmAscent;
  else if (d->st.align & TA_BOTTOM)
    oy -= ext.cy;
  GdiRecord r;
  r.op = "TextOut";
  r.text = s;
  POINT a = Dev(d, ox, oy);
  r.rect = RECT{a.x, a.y, a.x + ext.cx, a.y + ext.cy};
  r.flags = options;
  // The caller's rectangle has no field of its own in the record, so its two corners go in as
  // points, and only if an option makes use of it.
  if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
    POINT c = Dev(d, rect->left, rect->top), e = Dev(d, rect->right, rect->bottom);
    r.points = {c, e};
  }
  Record(d, r);
  if (d->in_path) return TRUE;
  Raster ras(d);
  if (rect && (options & ETO_OPAQUE)) ras.Fill(*rect, Px(d->st.back));
  // The background mode fills just the text's own box, and only when ETO_OPAQUE has not been
  // given.
  if (!(options & ETO_OPAQUE) && d->st.bk_mode == OPAQUE)
    ras.Fill(RECT{ox, oy, ox + ext.cx, oy + ext.cy}, Px(d->st.back));
  // The layer has no glyphs: in a bitmap each character other than a blank
  // leaves a bar of the text colour across the middle of its cell.
  if (Target(d) && !s.empty() && ext.cy > 0) {
    int x0 = ox;
    for (size_t i = 0; i < s.size(); ++i) {
      const int x1 = x0 + static_cast<int>(user::TextExtent(f, std::u16string_view(s).substr(i, 1)).cx);
      // Ending at x1 - 1 leaves a gap of one column between neighbouring bars. In a cell 16 high
      // the bar covers the 8 rows from the fourth below the top.
      if (s[i] != u' ' && x1 - 1 > x0)
        ras.Fill(RECT{x0, oy + ext.cy / 4, x1 - 1, oy + ext.cy - ext.cy / 4}, Px(d->st.text));
      x0 = x1;
    }
  }
  if (d->st.align & TA_UPDATECP) d->st.pos.x += ext.cx;
  return TRUE;
}

BOOL WINAPI TextOutW(HDC h, int x, int y, LPCWSTR text, int n) {
  // Checked before the cast, which would turn a negative count into a huge one.
  if (n < 0) return FALSE;
  return ExtTextOutW(h, x, y, 0, nullptr, text, static_cast<UINT>(n), nullptr);
}

BOOL WINAPI GetTextExtentPoint32W(HDC h, LPCWSTR text, int n, LPSIZE out) {
  auto d = NeedDc(h);
  // Null text is accepted only with a count of zero, where an empty string takes its place.
  if (!d || !out || n < 0 || (n > 0 && !text)) return FALSE;
  *out = user::TextExtent(user::FontOf(static_cast<HFONT>(d->st.font)),
                          std::u16string_view(text ? text : u"", static_cast<size_t>(n)));
  return TRUE;
}

BOOL WINAPI GetTextMetricsW(HDC h, LPTEXTMETRICW tm) {
  auto d = NeedDc(h);
  if (!d || !tm) return FALSE;
  *tm = user::MetricsOf(user::FontOf(static_cast<HFONT>(d->st.font)));
  return TRUE;
}

BOOL WINAPI GetCharABCWidthsW(HDC h, UINT first, UINT last, LPABC abc) {
  auto d = NeedDc(h);
  // The range includes both ends, so abc must hold last - first + 1 entries. The upper bound keeps
  // each code within one char16_t.
  if (!d || !abc || last < first || last > 0xFFFF) return FALSE;
  user::FontInfo f = user::FontOf(static_cast<HFONT>(d->st.font));
  for (UINT c = first; c <= last; ++c) {
    ABC& a = abc[c - first];
    a.abcA = 0;
    a.abcB = static_cast<UINT>(user::CharWidth(f, static_cast<char16_t>(c)));
    a.abcC = 0;
    // An italic character leans out by one pixel on both sides, yet the three widths still add up
    // to the same advance: for 7 it is -1 + 7 + 1.
    if (f.lf.lfItalic && a.abcB > 1) a.abcA = -1, a.abcC = 1;
  }
  return TRUE;
}

int WINAPI GetTextFaceW(HDC h, int n, LPWSTR out) {
  auto d = NeedDc(h);
  if (!d) return 0;
  user::FontInfo f = user::FontOf(static_cast<HFONT>(d->st.font));
  int len = lstrlenW(f.lf.lfFaceName);
  // Without a buffer the answer is the size needed, terminator included: 6 for "Arial". With one,
  // the name is cut to n - 1 characters and the length copied is returned without the terminator,
  // so n of 4 gives "Ari" and 3.
  if (!out) return len + 1;
  if (n <= 0) return 0;
  lstrcpynW(out, f.lf.lfFaceName, n);
  return lstrlenW(out);
}

// Drawing is carried out within each call, so nothing waits to be flushed.
BOOL WINAPI GdiFlush(void) { return TRUE; }
