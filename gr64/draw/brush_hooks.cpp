// Brush realisation: every brush that is not a solid colour becomes a 32 x 32
// pattern, one bit per pixel with two colours or 24 bits per pixel, kept by
// GDI with the brush and sent as the pattern record whenever a call uses it.
#include <algorithm>
#include <cstring>

#include "gr64/draw/blit.h"
#include "gr64/draw/draw_state.h"
#include "gr64/hooks/hooks.h"
#include "gr64/pdev/pdev_record.h"

namespace {

constexpr int kSide = 32;
constexpr DWORD kBits1 = kSide * kSide / 8;   // 128
constexpr DWORD kBits24 = kSide * kSide * 3;  // 3,072

const BYTE kHatches[HS_DDI_MAX][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

RealBrush* Alloc(BRUSHOBJ* pbo, WORD kind, WORD bpp, DWORD bitBytes) {
  auto* b =
      static_cast<RealBrush*>(BRUSHOBJ_pvAllocRbrush(pbo, static_cast<ULONG>(sizeof(RealBrush) + bitBytes)));
  if (!b) return nullptr;
  std::memset(b, 0, sizeof(RealBrush) + bitBytes);
  b->kind = kind;
  b->bitsPerPixel = bpp;
  b->patternSize = kSide;
  b->bits = reinterpret_cast<BYTE*>(b + 1);
  return b;
}

DWORD Entry(XLATEOBJ* pxlo, ULONG i) {
  if (!pxlo) return i;
  if ((pxlo->flXlate & XO_TABLE) && pxlo->pulXlate) return i < pxlo->cEntries ? pxlo->pulXlate[i] : 0;
  return XLATEOBJ_iXlate(pxlo, i);
}

// Row y of a surface in display order (pvScan0 is the top row; the rows of
// a bottom-up bitmap lie downwards in memory), so no row is reversed later.
const BYTE* RowOf(const SURFOBJ* s, LONG y) {
  return static_cast<const BYTE*>(s->pvScan0) + static_cast<LONG_PTR>(y) * s->lDelta;
}

// A pattern surface the brush can read: bits present and its rows within
// what the surface says it holds.
bool Readable(const SURFOBJ* s) {
  if (!s || !s->pvScan0 || s->sizlBitmap.cx <= 0 || s->sizlBitmap.cy <= 0) return false;
  DWORD64 need = SurfStride(s->iBitmapFormat, s->sizlBitmap.cx);
  DWORD64 delta = static_cast<DWORD64>(s->lDelta < 0 ? -static_cast<LONGLONG>(s->lDelta) : s->lDelta);
  return delta >= need && (s->cjBits == 0 || delta * static_cast<DWORD64>(s->sizlBitmap.cy) <= s->cjBits);
}

// Pixel (x, y) of a pattern of 8 rows (or of its real rows) for the formats
// read as 8 x 8: bounded by the surface's own size.
bool Is8x8(const SURFOBJ* s) { return s->sizlBitmap.cx == 8 && s->sizlBitmap.cy == 8; }

}  // namespace

BOOL DrawPatternTwoColors(const BYTE* bits, ULONG format, DWORD colors[2]) {
  if (format != BMF_24BPP) return FALSE;
  colors[0] = colors[1] = 0;
  bool second = false;
  for (int i = 0; i < 64; ++i) {
    const BYTE* px = bits + i * 3;
    DWORD c = (px[0] << 16) | (px[1] << 8) | px[2];
    if (i == 0) {
      colors[0] = c;
    } else if (c != colors[0] && !(second && c == colors[1])) {
      if (second) return FALSE;
      colors[1] = c;
      second = true;
    }
  }
  return TRUE;
}

BOOL DrawResamplePattern(PdevRecord* pdev, SURFOBJ* pattern, XLATEOBJ* pxlo, BYTE* out) {
  if (Is8x8(pattern)) return FALSE;
  LONG w = pattern->sizlBitmap.cx;
  LONG side = w <= 2 ? 4 : w <= 4 ? 8 : w <= 10 ? 16 : 32;
  HSURF handle = nullptr;
  SURFOBJ* square = SurfTempBitmap(pdev, &handle, side, side, BMF_24BPP);
  if (!square) return FALSE;
  RECTL dst{0, 0, side, side}, src{0, 0, pattern->sizlBitmap.cx, pattern->sizlBitmap.cy};
  if (!EngStretchBlt(square, pattern, nullptr, nullptr, pxlo, nullptr, nullptr, &dst, &src, nullptr,
                     COLORONCOLOR)) {
    SurfTempRelease(square, handle);
    return FALSE;
  }
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      std::memcpy(out + (y * kSide + x) * 3, RowOf(square, y % side) + (x % side) * 3, 3);
  SurfTempRelease(square, handle);
  return TRUE;
}

BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*,
                              XLATEOBJ* pxlo, ULONG iHatch) {
  PdevRecord* p = PdevOfSurface(psoTarget);
  if (!p) return FALSE;
  if (!pbo) return FALSE;
  if (iHatch < HS_DDI_MAX) {
    RealBrush* b = Alloc(pbo, 2, 1, kBits1);
    if (!b) return FALSE;
    b->foreground = Entry(pxlo, 1);
    b->background = Entry(pxlo, 0);
    if (!pxlo) b->foreground = 0x000000, b->background = 0xFFFFFF;
    for (int y = 0; y < kSide; ++y) {
      BYTE row = kHatches[iHatch][y / 4];
      DWORD bits = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (row & (0x80 >> bit)) bits |= 0xFu << (28 - 4 * bit);
      for (int k = 0; k < 4; ++k) b->bits[y * 4 + k] = static_cast<BYTE>(bits >> (24 - 8 * k));
    }
    pbo->pvRbrush = b;
    return TRUE;
  }
  if (!Readable(psoPattern)) return FALSE;
  const SURFOBJ* s = psoPattern;
  const ULONG format = s->iBitmapFormat;
  const LONG w = s->sizlBitmap.cx, h = s->sizlBitmap.cy;
  DWORD two[2] = {0, 0};
  bool twoColours = false;
  if (format == BMF_24BPP && Is8x8(s)) {
    // The 64 pixels as contiguous bytes need whole rows of 24 bytes.
    BYTE px[192];
    for (int y = 0; y < 8; ++y) std::memcpy(px + y * 24, RowOf(s, y), 24);
    twoColours = DrawPatternTwoColors(px, format, two) != FALSE;
  }
  if (format == BMF_1BPP || twoColours) {
    RealBrush* b = Alloc(pbo, 2, 1, kBits1);
    if (!b) return FALSE;
    auto pixel = [&](LONG x, LONG y) -> bool {  // true where the pattern bit is 1
      if (format == BMF_1BPP) return !((RowOf(s, y)[x / 8] >> (7 - (x & 7))) & 1);  // index 0
      const BYTE* q = RowOf(s, y) + x * 3;
      return static_cast<DWORD>((q[0] << 16) | (q[1] << 8) | q[2]) == two[0];
    };
    if (format == BMF_1BPP) {
      b->foreground = pxlo ? Entry(pxlo, 0) : 0x000000;
      b->background = pxlo ? Entry(pxlo, 1) : 0xFFFFFF;
    } else {
      b->foreground = DrawSwapRgb(two[0]);
      b->background = DrawSwapRgb(two[1]);
    }
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        bool on = Is8x8(s) ? pixel((x / 2) % 8, (y / 2) % 8) : pixel(x % w, y % h);
        if (on) b->bits[y * 4 + x / 8] |= static_cast<BYTE>(0x80 >> (x & 7));
      }
    pbo->pvRbrush = b;
    return TRUE;
  }
  RealBrush* b = Alloc(pbo, 3, 24, kBits24);
  if (!b) return FALSE;
  b->foreground = 0x000000;
  b->background = 0xFFFFFF;
  BYTE* out = b->bits;
  // Colour words 0x00RRGGBB stored blue, green, red.
  auto put = [&](int x, int y, DWORD bgr) {
    BYTE* q = out + (y * kSide + x) * 3;
    q[0] = static_cast<BYTE>(bgr);
    q[1] = static_cast<BYTE>(bgr >> 8);
    q[2] = static_cast<BYTE>(bgr >> 16);
  };
  auto translated = [&](ULONG index) { return Entry(pxlo, index) & 0xFFFFFF; };
  bool done = false;
  if ((format == BMF_8BPP || format == BMF_24BPP) && !Is8x8(s))
    done = DrawResamplePattern(p, psoPattern, format == BMF_8BPP ? pxlo : nullptr, out) != FALSE;
  if (!done) {
    // Formats read as 8 x 8 read only what the surface holds.
    const LONG rw = (format == BMF_8BPP || format == BMF_24BPP) ? w : std::min<LONG>(w, 8);
    const LONG rh = (format == BMF_8BPP || format == BMF_24BPP) ? h : std::min<LONG>(h, 8);
    auto source = [&](LONG x, LONG y) -> DWORD {
      const BYTE* row = RowOf(s, y);
      switch (format) {
        case BMF_4BPP:
          return translated((x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4));
        case BMF_8BPP:
          return translated(row[x]);
        case BMF_16BPP: {
          WORD v = static_cast<WORD>(row[2 * x] | (row[2 * x + 1] << 8));
          DWORD bl = (v & 0x1F) * 255 / 32, g = ((v >> 5) & 0x1F) * 255 / 32,
                r = ((v >> 10) & 0x1F) * 255 / 32;
          return (r << 16) | (g << 8) | bl;
        }
        case BMF_24BPP:
          return (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
        case BMF_32BPP:
          return (row[4 * x + 2] << 16) | (row[4 * x + 1] << 8) | row[4 * x];
        default:
          return 0;
      }
    };
    const bool known = format == BMF_4BPP || format == BMF_8BPP || format == BMF_16BPP ||
                       format == BMF_24BPP || format == BMF_32BPP;
    if (known)
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) put(x, y, source(x % rw, y % rh));
  }
  pbo->pvRbrush = b;
  return TRUE;
}
