// The scan command's area and resolution, read whole from the command line
// and held to the glass; each refusal is one line of text.
#pragma once

#include <string>

#include "standins/scan_profile/scan_profile_sim.h"

namespace kelphost {

// The glass of the simulated scanner, in tenths of a millimetre.
inline constexpr DWORD kGlassWidth = 2970, kGlassLength = 4320;

// An area by name (A3, A4, A5, Letter), or "WIDTHxLENGTH[+LEFT+TOP]" in
// millimetres: plain decimal numbers (no sign, exponent or hexadecimal),
// the area on the glass. False with the reason in `why`.
bool ParseScanArea(const std::string& text, KtwScanArea* area, std::string* why);
// A resolution from 1 to 1200 dots per inch, in decimal.
bool ParseScanDpi(const std::string& text, DWORD* dpi, std::string* why);
// The area is at least one pixel wide and long at the resolution; false with
// the reason in `why`.
bool ScanAreaHoldsAPixel(const KtwScanArea& area, DWORD xDpi, DWORD yDpi, std::string* why);

}  // namespace kelphost
