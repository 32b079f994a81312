/*
 * Works out lengths, angles and offsets of transformed text in integers. Two tables, filled once
 * on first use, serve opposite directions: the tangent table turns a transform's baseline vector
 * into whole degrees, and the sine table turns such an angle back into the offset from a glyph's
 * position to its cell's corner.
 */
#include "gr64/text/text_geometry.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Tables {
  LONG sine[91];
  SHORT tangent[450];
  Tables() {
    for (int n = 0; n <= 90; ++n)
      sine[n] = static_cast<LONG>(std::lround(16384.0 * std::sin(n * kPi / 180.0)));
    // The printer's table holds 5871 for 21 degrees (5871.5005 exactly).
    sine[21] = 5871;
    for (int n = 0; n < 450; ++n)
      tangent[n] = static_cast<SHORT>(std::lround(32767.0 * std::tan(n / 10.0 * kPi / 180.0)));
  }
};

const Tables& Table() {
  static const Tables t;
  return t;
}

// Any angle is reduced to 0 ... 359 and folded onto the first quadrant's table: 200 degrees is
// quadrant 2 with remainder 20 and gives -sine[20].
LONG SineOf(LONG degrees) {
  degrees %= 360;
  if (degrees < 0) degrees += 360;
  const LONG n = degrees % 90;
  switch (degrees / 90) {
    case 0:
      return Table().sine[n];
    case 1:
      return Table().sine[90 - n];
    case 2:
      return -Table().sine[n];
    default:
      return -Table().sine[90 - n];
  }
}

}  // namespace

LONG TextSineTable(int n) { return n >= 0 && n <= 90 ? Table().sine[n] : 0; }
SHORT TextTangentTable(int n) { return n >= 0 && n < 450 ? Table().tangent[n] : 0; }

LONG TextScale(FLOATL f, LONG n) {
  const double v = static_cast<double>(f) * n;
  if (v >= 2147483647.0) return 0x7FFFFFFF;
  if (v <= -2147483648.0) return static_cast<LONG>(-0x7FFFFFFF - 1);
  return static_cast<LONG>(v);
}

LONG TextHypot(LONG a, LONG b) {
  if (a == 0) return b < 0 ? -b : b;
  if (b == 0) return a < 0 ? -a : a;
  const unsigned long long aa = static_cast<unsigned long long>(static_cast<long long>(a) * a);
  const unsigned long long sq = aa + static_cast<unsigned long long>(static_cast<long long>(b) * b);
  // The square root of a double can be slightly off, so the two loops settle on the exact
  // rounded-up root: for (1, 1) the sum is 2, the start value 1, and the result 2.
  unsigned long long r = static_cast<unsigned long long>(std::sqrt(static_cast<double>(sq)));
  while (r > 0 && (r - 1) * (r - 1) >= sq) --r;
  while (r * r < sq) ++r;
  return r > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(r);
}

SHORT TextSinCos(LONG x, LONG y) {
  if (y == 0) return x < 0 ? 180 : 0;
  if (x == 0) return y < 0 ? -90 : 90;
  // The quadrant's two legs as positive numbers (64 bits, so that the
  // smallest LONG has a negative too).
  LONG offset;
  LONGLONG p, q;
  // Each branch turns the vector by a multiple of 90 degrees so that both legs are positive: (-3,
  // 3) becomes 3 and 3 with offset 90, hence 135.
  if (x > 0 && y > 0) {
    offset = 0, p = x, q = y;
  } else if (x <= 0 && y > 0) {
    offset = 90, p = y, q = -LONGLONG{x};
  } else if (x > 0) {
    offset = -90, p = -LONGLONG{y}, q = x;
  } else {
    offset = -180, p = -LONGLONG{x}, q = -LONGLONG{y};
  }
  LONG angle;
  if (p == q) {
    angle = 45;
  } else {
    // Legs below 32,767 are first scaled up to it; longer ones keep their
    // own size. The ratio of the shorter to the longer decides.
    const LONGLONG mp = 32767 / p, mq = 32767 / q;
    const LONGLONG m = mp < mq ? mp : mq;
    if (m > 1) {
      p *= m;
      q *= m;
    }
    const LONGLONG larger = p > q ? p : q, smaller = p > q ? q : p;
    const LONGLONG r = (smaller * 32767 + larger / 2) / larger;  // rounded, as MulDiv does
    // The largest tenth of a degree whose tangent is below the ratio. For (2, 1) the ratio is
    // 16384, which lies above entry 265, so the angle is 270 / 10 = 27.
    int t = 0;
    for (int i = 449; i >= 0; --i)
      if (Table().tangent[i] < r) {
        t = i;
        break;
      }
    angle = p >= q ? (t + 5) / 10 : (900 - t + 5) / 10;
  }
  return static_cast<SHORT>(angle + offset);
}

LONG TextAngleFactorX(LONG degrees) { return SineOf(degrees); }
LONG TextAngleFactorY(LONG degrees) { return SineOf(degrees + 90); }

LONG TextScaledMetric(LONG metric, FLOATL e1, FLOATL e2) {
  // One decimal digit is kept for rounding: 500 units at 0.03125 give 156, then 161 / 10 = 16.
  return TextHypot((TextScale(e1, 10 * metric) + 5) / 10, (TextScale(e2, 10 * metric) + 5) / 10);
}

SHORT TextEscapement(const XFORML& m) {
  // The terms times 5,000 in 32 bits: large text (more than 6.5 device units
  // per font unit) would flip its direction in 16.
  const LONG x = TextScale(m.eM11, 5000);
  const LONG y = TextScale(m.eM12, 5000);
  // The sign is turned over and the result kept non-negative: 30 becomes 330, and -90 becomes 90.
  const SHORT a = TextSinCos(x, y);
  return static_cast<SHORT>(a > 0 ? 360 - a : -a);
}

LONG TextClampLong(LONGLONG value) {
  constexpr LONGLONG kLow = -2147483647LL - 1, kHigh = 2147483647LL;
  return static_cast<LONG>(value < kLow ? kLow : value > kHigh ? kHigh : value);
}

POINTL TextAscentOrigin(const POINTL& pos, LONG ascent, LONG escapement) {
  // At 0 degrees the whole ascent is taken from y, at 90 degrees from x; the shift by 14 removes
  // the factor 16384.
  const LONGLONG fx = TextAngleFactorX(escapement), fy = TextAngleFactorY(escapement);
  return POINTL{TextClampLong(LONGLONG{pos.x} - ((LONGLONG{ascent} * fx) >> 14)),
                TextClampLong(LONGLONG{pos.y} - ((LONGLONG{ascent} * fy) >> 14))};
}
