// The software rasteriser behind the engine's drawing: rectangles and polygons
// filled through a clip under a raster operation, paths flattened to
// polylines, and strokes turned into outline polygons.
#include <algorithm>
#include <cmath>

#include "platform/src/ddi_objects.h"

namespace kelpgdi {

namespace {

// Turns shapes into horizontal pixel runs and paints them through a clip. FillArea and
// FillPolygons both end in Span, which cuts a run to the rectangles of t.clip and combines pattern
// and destination under the raster operation. For strokes, Flatten turns a path into polylines,
// and StrokePolygons, after an optional Dash, covers them with overlapping contours from Segment,
// Join and Disc, which need FillPolygons with winding set. Nothing is kept between calls.
constexpr double kPi = 3.14159265358979323846;

// A run of one-bit pixels all set to one value, whole bytes at a time.
void FillBits(SURFOBJ* so, LONG y, LONG a, LONG b, bool on) {
  BYTE* row = static_cast<BYTE*>(so->pvScan0) + static_cast<LONG_PTR>(y) * so->lDelta;
  auto put = [row, on](LONG x) {
    const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
    row[x >> 3] = on ? static_cast<BYTE>(row[x >> 3] | bit) : static_cast<BYTE>(row[x >> 3] & ~bit);
  };
  // For a = 5, b = 18 this sets pixels 5 to 7 singly, byte 1 for pixels 8 to 15, then 16 and 17
  // singly.
  for (; a < b && (a & 7); ++a) put(a);
  for (; b - a >= 8; a += 8) row[a >> 3] = on ? 0xFF : 0x00;
  for (; a < b; ++a) put(a);
}

// Paints x0 up to but not including x1. Clip rectangles need to be disjoint: a pixel in two of
// them would go through the operation twice, and 0x5A (pattern XOR destination) would then undo
// itself.
void Span(Target& t, LONG y, LONG x0, LONG x1, const PatternSource& pat, BYTE rop3) {
  // A plain colour copied onto a one-bit surface (glyph bitmaps, bands of
  // a black-and-white page): the same pixels, set a byte at a time.
  const bool plainBits = t.so->iBitmapFormat == BMF_1BPP && rop3 == 0xF0 && pat.tile.empty() && !pat.dither;
  for (const RECTL& c : t.clip) {
    if (y < c.top || y >= c.bottom) continue;
    LONG a = std::max(x0, c.left), b = std::min(x1, c.right);
    if (plainBits) {
      if (a < b) FillBits(t.so, y, a, b, (pat.solid & 1) != 0);
      continue;
    }
    for (LONG x = a; x < b; ++x) {
      ULONG d = GetPixel(t.so, x, y);
      ULONG p = pat.At(x, y);
      PutPixel(t.so, x, y, Rop3(rop3, p, 0, d));
    }
  }
}

// A non-horizontal side stored upper end first, so y0 < y1; dir remembers which way it was drawn.
struct Edge {
  double x0, y0, x1, y1;
  int dir;
};

}  // namespace

void FillArea(Target& t, const RECTL& r, const PatternSource& pat, BYTE rop3) {
  for (LONG y = r.top; y < r.bottom; ++y) Span(t, y, r.left, r.right, pat, rop3);
}

// For each row, finds where the line through the pixel centres crosses the edges and fills between
// sorted crossings. All contours share one edge list, so overlapping contours do not paint a pixel
// twice in one call.
void FillPolygons(Target& t, const std::vector<Contour>& polys, bool winding, const PatternSource& pat,
                  BYTE rop3) {
  std::vector<Edge> edges;
  double ymin = 1e300, ymax = -1e300;
  for (const Contour& poly : polys) {
    size_t n = poly.pts.size();
    if (n < 3) continue;
    for (size_t i = 0; i < n; ++i) {
      auto a = poly.pts[i], b = poly.pts[(i + 1) % n];
      // A horizontal side would divide by zero in the crossing formula below; its neighbours
      // already bound the shape.
      if (a.second == b.second) continue;
      edges.push_back(a.second < b.second ? Edge{a.first, a.second, b.first, b.second, 1}
                                          : Edge{b.first, b.second, a.first, a.second, -1});
      ymin = std::min(ymin, std::min(a.second, b.second));
      ymax = std::max(ymax, std::max(a.second, b.second));
    }
  }
  if (edges.empty()) return;
  LONG clipTop = 0x7FFFFFFF, clipBottom = -0x7FFFFFFF;
  for (const RECTL& c : t.clip)
    clipTop = std::min(clipTop, c.top), clipBottom = std::max(clipBottom, c.bottom);
  LONG y0 = std::max(clipTop, static_cast<LONG>(std::floor(ymin - 0.5)));
  LONG y1 = std::min(clipBottom, static_cast<LONG>(std::ceil(ymax + 0.5)));
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> xs;
  size_t next = 0;
  for (LONG y = y0; y < y1; ++y) {
    double sy = y + 0.5;
    while (next < edges.size() && edges[next].y0 <= sy) active.push_back(&edges[next++]);
    // An edge covers y0 inclusive to y1 exclusive, so a vertex lying exactly on a centre line
    // between two descending sides counts once, not twice.
    active.erase(std::remove_if(active.begin(), active.end(), [sy](const Edge* e) { return e->y1 <= sy; }),
                 active.end());
    xs.clear();
    for (const Edge* e : active) {
      if (sy < e->y0) continue;
      xs.push_back({e->x0 + (sy - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir});
    }
    if (xs.size() < 2) continue;
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
      // Two nested squares drawn the same way give running counts 1, 2, 1, 0: winding fills the
      // middle, the even-odd rule leaves a hole.
      wind += winding ? xs[k].second : 1;
      bool inside = winding ? wind != 0 : (wind & 1) != 0;
      if (!inside) continue;
      // A pixel is taken when its centre is at or after the left crossing and before the right
      // one: crossings 2.3 and 5.5 give a = 2, b = 5, so pixels 2 to 4.
      LONG a = static_cast<LONG>(std::ceil(xs[k].first - 0.5));
      LONG b = static_cast<LONG>(std::ceil(xs[k + 1].first - 0.5));
      if (b > a) Span(t, y, a, b, pat, rop3);
    }
  }
}

std::vector<LineRun> Flatten(Path* path) {
  std::vector<LineRun> out;
  if (!path) return out;
  for (const Path::Sub& s : path->subs) {
    if (s.points.empty()) continue;
    LineRun pl;
    pl.closed = s.closed;
    // Path points are fixed point with four fraction bits, so 40 becomes 2.5 pixels.
    auto P = [&](size_t i) { return std::make_pair(s.points[i].x / 16.0, s.points[i].y / 16.0); };
    pl.pts.push_back(P(0));
    size_t i = 1;
    while (i < s.points.size()) {
      // The bezier flags leave out the start point, hence i - 1. A curve needs three points from i
      // on; with fewer left, the point is taken as a line end.
      if (s.bezier[i - 1] && i + 2 < s.points.size()) {
        auto p0 = pl.pts.back(), p1 = P(i), p2 = P(i + 1), p3 = P(i + 2);
        double len = std::hypot(p1.first - p0.first, p1.second - p0.second) +
                     std::hypot(p2.first - p1.first, p2.second - p1.second) +
                     std::hypot(p3.first - p2.first, p3.second - p2.second);
        // About one chord per three pixels of control polygon, within limits: a length of 60 gives
        // 20 chords, a length of 5 still gives 4.
        int n = std::clamp(static_cast<int>(len / 3), 4, 256);
        for (int k = 1; k <= n; ++k) {
          double u = static_cast<double>(k) / n, v = 1 - u;
          double x = v * v * v * p0.first + 3 * v * v * u * p1.first + 3 * v * u * u * p2.first +
                     u * u * u * p3.first;
          double y = v * v * v * p0.second + 3 * v * v * u * p1.second + 3 * v * u * u * p2.second +
                     u * u * u * p3.second;
          pl.pts.push_back({x, y});
        }
        i += 3;
      } else {
        pl.pts.push_back(P(i));
        ++i;
      }
    }
    out.push_back(std::move(pl));
  }
  return out;
}

namespace {

// Shoelace sum; Orient uses only the sign, which is positive when the contour turns from the x
// axis towards the y axis.
double SignedArea(const Contour& p) {
  double a = 0;
  for (size_t i = 0, n = p.pts.size(); i < n; ++i) {
    auto u = p.pts[i], v = p.pts[(i + 1) % n];
    a += u.first * v.second - v.first * u.second;
  }
  return a / 2;
}

// Every outline polygon turns the same way, so that a winding fill unites them.
void Orient(Contour& p) {
  if (SignedArea(p) < 0) std::reverse(p.pts.begin(), p.pts.end());
}

// Points run by increasing angle, so the area is already positive. The first point is not
// repeated, because FillPolygons closes contours itself.
Contour Disc(double cx, double cy, double r) {
  Contour p;
  int n = std::clamp(static_cast<int>(r * 2), 8, 64);
  for (int k = 0; k < n; ++k)
    p.pts.push_back({cx + r * std::cos(2 * kPi * k / n), cy + r * std::sin(2 * kPi * k / n)});
  return p;
}

void Segment(std::vector<Contour>& out, std::pair<double, double> a, std::pair<double, double> b, double hw,
             double extendA, double extendB) {
  double dx = b.first - a.first, dy = b.second - a.second, len = std::hypot(dx, dy);
  if (len == 0) return;
  double ux = dx / len, uy = dy / len, nx = -uy * hw, ny = ux * hw;
  double ax = a.first - ux * extendA, ay = a.second - uy * extendA;
  double bx = b.first + ux * extendB, by = b.second + uy * extendB;
  Contour p;
  p.pts = {{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}};
  Orient(p);
  out.push_back(std::move(p));
}

void Join(std::vector<Contour>& out, std::pair<double, double> prev, std::pair<double, double> at,
          std::pair<double, double> next, const StrokeStyle& st) {
  double hw = st.width / 2;
  if (st.join == JOIN_ROUND) {
    Contour d = Disc(at.first, at.second, hw);
    Orient(d);
    out.push_back(std::move(d));
    return;
  }
  double ax = at.first - prev.first, ay = at.second - prev.second, bx = next.first - at.first,
         by = next.second - at.second;
  double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (la == 0 || lb == 0) return;
  ax /= la, ay /= la, bx /= lb, by /= lb;
  double cross = ax * by - ay * bx;
  if (std::fabs(cross) < 1e-9) return;
  // Going right then towards larger y at (0,0) with hw = 2, cross is 1 and side is -1, giving pa =
  // (0,-2) and pb = (2,0), the outer corners of the two segments.
  double side = cross > 0 ? -1 : 1;  // the outer side of the turn
  std::pair<double, double> pa{at.first - ay * hw * side, at.second + ax * hw * side};
  std::pair<double, double> pb{at.first - by * hw * side, at.second + bx * hw * side};
  Contour tri;
  tri.pts = {at, pa, pb};
  if (st.join == JOIN_MITER) {
    // Cosine of half the turning angle; its inverse is the miter length relative to the width. A
    // right angle gives 1.41, and with hw = 2 the tip lands at (2,-2) in the example above. Beyond
    // the limit the bevel triangle stays.
    double cosHalf = std::sqrt(std::max(0.0, (1 + (ax * bx + ay * by)) / 2));
    if (cosHalf > 1e-9 && 1 / cosHalf <= st.miterLimit) {
      double mx = (pa.first + pb.first) / 2 - at.first, my = (pa.second + pb.second) / 2 - at.second;
      double ml = std::hypot(mx, my);
      if (ml > 0) {
        double reach = hw / cosHalf;
        tri.pts = {at, pa, {at.first + mx / ml * reach, at.second + my / ml * reach}, pb};
      }
    }
  }
  Orient(tri);
  out.push_back(std::move(tri));
}

// The on-pieces of a dashed polyline.
std::vector<LineRun> Dash(const LineRun& line, const StrokeStyle& st) {
  std::vector<LineRun> out;
  double total = 0;
  for (double d : st.dashes) total += d;
  // Without this, dashes that are all zero would never advance pos and the loop below would not
  // end.
  if (total <= 0) return {line};
  size_t idx = 0;
  double left = st.dashes[0];
  bool on = !st.startGap;
  if (st.startGap) {
    idx = 1 % st.dashes.size();
    left = st.dashes[idx];
    on = false;
    // A start gap begins with the pattern's first gap length.
  }
  LineRun cur;
  std::vector<std::pair<double, double>> pts = line.pts;
  // The pieces come out as open runs, so the closing side has to be added here to be dashed as
  // well.
  if (line.closed && !pts.empty()) pts.push_back(pts.front());
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    auto a = pts[i], b = pts[i + 1];
    double len = std::hypot(b.first - a.first, b.second - a.second), pos = 0;
    while (len - pos > 1e-9) {
      double step = std::min(left, len - pos);
      double t0 = pos / len, t1 = (pos + step) / len;
      auto pa = std::make_pair(a.first + (b.first - a.first) * t0, a.second + (b.second - a.second) * t0);
      auto pb = std::make_pair(a.first + (b.first - a.first) * t1, a.second + (b.second - a.second) * t1);
      if (on) {
        if (cur.pts.empty()) cur.pts.push_back(pa);
        cur.pts.push_back(pb);
      }
      pos += step;
      left -= step;
      // The tolerance absorbs rounding left over from the subtractions. The on flag flips
      // separately from idx, so an odd list swaps roles on each pass: {3} gives 3 on, 3 off. An
      // unfinished dash carries on past a vertex and keeps it as a corner for Join.
      if (left <= 1e-9) {
        if (on && !cur.pts.empty()) out.push_back(std::move(cur)), cur = LineRun();
        idx = (idx + 1) % st.dashes.size();
        left = st.dashes[idx];
        on = !on;
      }
    }
  }
  if (!cur.pts.empty()) out.push_back(std::move(cur));
  return out;
}

}  // namespace

// Each piece turns the same way, so overlaps add up under a winding fill; an even-odd fill would
// punch holes where pieces overlap.
std::vector<Contour> StrokePolygons(const std::vector<LineRun>& lines0, const StrokeStyle& st) {
  std::vector<Contour> out;
  double hw = std::max(st.width, 1.0) / 2;
  std::vector<LineRun> lines;
  for (const LineRun& l : lines0) {
    if (st.dashes.empty()) {
      lines.push_back(l);
    } else {
      for (LineRun& d : Dash(l, st)) lines.push_back(std::move(d));
    }
  }
  for (const LineRun& l : lines) {
    const auto& p = l.pts;
    if (p.empty()) continue;
    if (p.size() == 1) {
      if (st.cap == ENDCAP_ROUND) out.push_back(Disc(p[0].first, p[0].second, hw));
      continue;
    }
    // A closed run of two points has no area to go round, so it is stroked as an open line with
    // caps.
    bool closed = l.closed && p.size() > 2;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
      double ea = 0, eb = 0;
      if (!closed && st.cap == ENDCAP_SQUARE) {
        // Only the outer ends of the run are lengthened; a run of two points gets both extensions
        // on its single segment.
        if (i == 0) ea = hw;
        if (i + 2 == p.size()) eb = hw;
      }
      Segment(out, p[i], p[i + 1], hw, ea, eb);
    }
    if (closed) {
      Segment(out, p.back(), p.front(), hw, 0, 0);
      for (size_t i = 0; i < p.size(); ++i)
        Join(out, p[(i + p.size() - 1) % p.size()], p[i], p[(i + 1) % p.size()], st);
    } else {
      for (size_t i = 1; i + 1 < p.size(); ++i) Join(out, p[i - 1], p[i], p[i + 1], st);
      if (st.cap == ENDCAP_ROUND) {
        Contour a = Disc(p.front().first, p.front().second, hw),
                b = Disc(p.back().first, p.back().second, hw);
        Orient(a);
        Orient(b);
        out.push_back(std::move(a));
        out.push_back(std::move(b));
      }
    }
  }
  return out;
}

}  // namespace kelpgdi
