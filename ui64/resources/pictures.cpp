#include "ui64/resources/pictures.h"

#include <atomic>

#include "ui64/resources/ui_resources.h"

namespace {

struct PictureRange {
  LONG first, last;
  int library;
};
// The first row whose range holds an id names its library.
constexpr PictureRange kRanges[] = {
    {8213, 10000, 1}, {6001, 6228, 0}, {6239, 6400, 0}, {7955, 7972, 0}, {7983, 7999, 0}, {8101, 8169, 0},
    {8184, 8212, 0},  {6229, 6238, 1}, {6401, 7954, 1}, {7973, 7982, 1}, {8000, 8100, 1}, {8170, 8183, 1},
};

LONG Tone(LONG v, LONG setting) {
  const LONG k = (3 * setting - 150) / 2;
  return v <= 128 ? v * (k + 128) / 128 : ((128 - k) * v + 255 * k) / 128;
}

LONG Clamp(LONG v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
LONG AtLeastZero(LONG v) { return v < 0 ? 0 : v; }

}  // namespace

int UiResPictureLibrary(LONG pictureId) {
  for (const PictureRange& r : kRanges)
    if (pictureId >= r.first && pictureId <= r.last) return r.library;
  return -1;
}

bool UiResIsPaletteDisplay() {
  // 0 not asked yet, 1 a palette device, 2 none.
  static std::atomic<int> answer{0};
  if (answer.load() == 0) {
    constexpr COLORREF kProbe = RGB(0x33, 0x33, 0xFF);
    HDC screen = GetDC(nullptr);
    const bool palette = screen && GetNearestColor(screen, kProbe) != kProbe;
    if (screen) ReleaseDC(nullptr, screen);
    answer.store(palette ? 1 : 2);
  }
  return answer.load() == 1;
}

HBITMAP UiResLoadBitmap(DriverContext* ctx, LONG pictureId) {
  const int which = UiResPictureLibrary(pictureId);
  if (which < 0 || !ctx) return nullptr;
  HMODULE library = which == 0 ? UiResLoad(ctx) : UiResLoadNeutral(ctx);
  return library ? LoadBitmapW(library, MAKEINTRESOURCEW(pictureId)) : nullptr;
}

COLORREF UiResAdjustColour(const ColourAdjust& a, COLORREF colour, BOOL grey) {
  LONG r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  const bool neutral = a.lightness == 50 && a.contrast == 50 && a.colourfulness == 50 && a.red == 50 &&
                       a.green == 50 && a.blue == 50;
  if (neutral && !grey) return colour;
  LONG y = (30 * r + 59 * g + 11 * b) / 100;
  if (a.lightness != 50 || a.colourfulness != 50) {
    LONG dr = r - y, db = b - y;
    if (a.lightness != 50) y = Tone(y, a.lightness);
    if (a.colourfulness != 50) {
      dr = Tone(dr, a.colourfulness);
      db = Tone(db, a.colourfulness);
    }
    b = AtLeastZero(y + db);
    g = AtLeastZero(y - 30 * dr / 59 - 11 * db / 59);
    r = AtLeastZero(y + dr);
  }
  if (grey) {
    r = g = b = y;
  } else {
    r += a.red - 50;
    g += a.green - 50;
    b += a.blue - 50;
  }
  if (a.contrast != 50) {
    const LONG c = a.contrast + 50;
    const LONG m = 2 * c + 56;
    r = m * r / 256 - c + 100;
    g = m * g / 256 - c + 100;
    b = m * b / 256 - c + 100;
  }
  return RGB(Clamp(r), Clamp(g), Clamp(b));
}
