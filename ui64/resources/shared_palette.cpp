#include "ui64/resources/shared_palette.h"

#include <mutex>

namespace {

constexpr int kEntries = 256;

// Process-wide: the palette and its entries live for the process; the
// display's answer is asked once. The sheets draw on one thread at a time.
struct SharedPalette {
  std::mutex lock;
  int paletteDisplay = -1;  // not yet asked, 0 no, 1 yes
  PALETTEENTRY entries[kEntries]{};
  HPALETTE palette = nullptr;
};
SharedPalette& Shared() {
  static SharedPalette shared;  // its palette lives as long as the process
  return shared;
}

bool AskDisplay() {
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  constexpr COLORREF kProbe = RGB(0x33, 0x33, 0xFF);
  const bool palette = GetNearestColor(screen, kProbe) != kProbe;
  ReleaseDC(nullptr, screen);
  return palette;
}

}  // namespace

bool UiResIsPaletteDisplay() {
  SharedPalette& s = Shared();
  std::lock_guard<std::mutex> lock(s.lock);
  if (s.paletteDisplay < 0) s.paletteDisplay = AskDisplay() ? 1 : 0;
  return s.paletteDisplay == 1;
}

HPALETTE UiResSharedPalette(HDC dc, int index, COLORREF colour) {
  if (!UiResIsPaletteDisplay()) return nullptr;
  if (!dc) return reinterpret_cast<HPALETTE>(static_cast<ULONG_PTR>(1));
  SharedPalette& s = Shared();
  std::lock_guard<std::mutex> lock(s.lock);
  if (index >= 0) {
    if (index < kEntries)
      s.entries[index] = PALETTEENTRY{GetRValue(colour), GetGValue(colour), GetBValue(colour), 0};
    return nullptr;
  }
  if (!s.palette) {
    // The logical palette's record: a header and 256 entries.
    struct {
      WORD version, count;
      PALETTEENTRY entries[kEntries];
    } record{0x300, kEntries, {}};
    for (int i = 0; i < kEntries; ++i) record.entries[i] = s.entries[i];
    s.palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&record));
    if (!s.palette) return nullptr;
  } else {
    SetPaletteEntries(s.palette, 0, kEntries, s.entries);
  }
  HPALETTE before = SelectPalette(dc, s.palette, FALSE);
  RealizePalette(dc);
  return before;
}

void UiResResetSharedPalette() {
  SharedPalette& s = Shared();
  std::lock_guard<std::mutex> lock(s.lock);
  s.paletteDisplay = -1;
  if (s.palette) DeleteObject(s.palette);
  s.palette = nullptr;
  for (PALETTEENTRY& e : s.entries) e = PALETTEENTRY{};
}
