/*
 * Turns the scan command's text arguments into checked numbers, with lengths held in tenths of a
 * millimetre. ParseScanArea tries the fixed names first, then reads the text with Tenths, which
 * moves a shared position that has to finish exactly at the end of the text. On failure the
 * parsers return false with a message in `why` and leave the caller's result untouched.
 */
#include "tools/kelphost/scan_arguments.h"

#include <cstdint>

namespace kelphost {
namespace {

struct NamedArea {
  const char* name;
  KtwScanArea area;
};
// Left, top, width and length in tenths of a millimetre: A4 is 210 mm by 297 mm.
constexpr NamedArea kAreas[] = {{"A4", {0, 0, 2100, 2970}},
                                {"A5", {0, 0, 1480, 2100}},
                                {"A3", {0, 0, 2970, 4200}},
                                {"Letter", {0, 0, 2159, 2794}}};

// A length in millimetres at `at`, as whole tenths (the digits past the
// first decimal dropped): digits with at most one decimal point. Stops at
// the first character that is neither; false when no digit came or the
// number exceeds the glass by far.
bool Tenths(const std::string& text, size_t& at, uint64_t* tenths) {
  uint64_t whole = 0;
  int digits = 0, tenth = -1;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      ++digits;
      if (!point) {
        whole = whole * 10 + static_cast<uint64_t>(c - '0');
        // Checked on each digit, so whole cannot overflow however long the text is.
        if (whole > 100000) return false;
      } else if (tenth < 0) {
        // Only the first decimal is kept: 21.59 gives whole 21 and tenth 5, so 215.
        tenth = c - '0';
      }
    } else {
      break;
    }
  }
  if (!digits) return false;
  *tenths = whole * 10 + static_cast<uint64_t>(tenth < 0 ? 0 : tenth);
  return true;
}

}  // namespace

bool ParseScanArea(const std::string& text, KtwScanArea* area, std::string* why) {
  for (const NamedArea& a : kAreas)
    if (text == a.name) return *area = a.area, true;
  uint64_t v[4] = {0, 0, 0, 0};
  size_t at = 0;
  auto next = [&](char separator) { return at < text.size() && text[at] == separator && ++at; };
  bool ok = Tenths(text, at, &v[0]) && next('x') && Tenths(text, at, &v[1]);
  // The offsets come as a pair or not at all; left out, they stay 0.
  if (ok && at < text.size())
    ok = next('+') && Tenths(text, at, &v[2]) && next('+') && Tenths(text, at, &v[3]);
  if (!ok || at != text.size())
    return *why = "scan: no area " + text + " (A3, A4, A5, Letter or WIDTHxLENGTH[+LEFT+TOP] in mm)", false;
  const uint64_t width = v[0], length = v[1], left = v[2], top = v[3];
  if (width == 0 || length == 0) return *why = "scan: the area " + text + " has no width or no length", false;
  if (left + width > kGlassWidth || top + length > kGlassLength)
    return *why = "scan: the area " + text + " does not lie on the glass (297 x 432 mm)", false;
  *area = {static_cast<DWORD>(left), static_cast<DWORD>(top), static_cast<DWORD>(width),
           static_cast<DWORD>(length)};
  return true;
}

bool ParseScanDpi(const std::string& text, DWORD* dpi, std::string* why) {
  DWORD v = 0;
  // At most four characters keep v under 10000, so it cannot overflow. Leading zeros count: 0300
  // is 300, but 00300 is refused.
  bool ok = !text.empty() && text.size() <= 4;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      ok = false;
      break;
    }
    v = v * 10 + static_cast<DWORD>(c - '0');
  }
  if (!ok || v < 1 || v > 1200)
    return *why = "scan: --dpi takes a resolution from 1 to 1200, not " + text, false;
  *dpi = v;
  return true;
}

bool ScanAreaHoldsAPixel(const KtwScanArea& area, DWORD xDpi, DWORD yDpi, std::string* why) {
  // As the profile turns tenths into dots.
  const uint64_t x = uint64_t{area.width} * xDpi / 254, y = uint64_t{area.length} * yDpi / 254;
  if (x >= 1 && y >= 1) return true;
  *why = "scan: the area is less than a pixel at " + std::to_string(x ? yDpi : xDpi) + " dpi";
  return false;
}

}  // namespace kelphost
