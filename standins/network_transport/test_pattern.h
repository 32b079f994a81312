// The test pattern of the simulated scanner, shared with the tests that check
// scanned pages pixel by pixel. Positions are in tenths of a millimetre on the
// glass (or on the sheet in the feeder): eight colour bars 20 mm wide, white
// first, each shaded towards its opposite every 0.4 mm down the page over a
// cycle of 51.2 mm. A page number shifts the bars, so that the sides of a
// feeder job differ. Every colour component is either at least 128 (on) or
// below 128 (off), so the bi-level and eight-colour forms are exact.
#pragma once

#include "platform/win32.h"

struct KtwRgb {
  BYTE r, g, b;
};

// The bar (0-7) at position u across, and the shade at position v down.
inline DWORD KtwPatternColour(DWORD u, DWORD page) { return 7 - (u / 200 + page) % 8; }
inline BYTE KtwPatternShade(DWORD v) { return static_cast<BYTE>((v / 4) % 128); }
inline KtwRgb KtwPatternRgb(DWORD colour, BYTE shade) {
  auto component = [&](DWORD bit) { return static_cast<BYTE>((colour & bit) ? 255 - shade : shade); };
  return {component(4), component(2), component(1)};
}

inline KtwRgb KtwPatternAt(DWORD u, DWORD v, DWORD page) {
  return KtwPatternRgb(KtwPatternColour(u, page), KtwPatternShade(v));
}

// The forms of a pixel the scanner delivers (255 is white; bit 1 white).
inline BYTE KtwGray(KtwRgb c) { return static_cast<BYTE>((c.r + 2 * c.g + c.b) / 4); }
inline BYTE KtwBit(KtwRgb c) { return KtwGray(c) >= 128 ? 1 : 0; }
// The eight-colour index: 4 red + 2 green + blue.
inline BYTE KtwColourIndex(KtwRgb c) {
  return static_cast<BYTE>((c.r >= 128 ? 4 : 0) + (c.g >= 128 ? 2 : 0) + (c.b >= 128 ? 1 : 0));
}

// A pixel of a window at a resolution: its position on the glass.
inline DWORD KtwPixelToTenths(DWORD pixel, DWORD dpi) {
  return dpi ? static_cast<DWORD>(static_cast<unsigned long long>(pixel) * 254 / dpi) : 0;
}
