/*
 * Writes a picture to a PNG file row by row, giving up at the first failure.
 */
#include "tools/kelphost/png_file.h"

#include "tools/stream/png_rows.h"

namespace kelphost {

bool WritePng(const std::string& path, const Picture& pic) {
  kelpstream::PngRows png;
  // A buffer too short for its dimensions is refused before Open; 3ull makes the product 64-bit.
  if (pic.rgb.size() < 3ull * pic.width * pic.height ||
      !png.Open(path, pic.width, pic.height, pic.dpi, nullptr))
    return false;
  for (DWORD y = 0; y < pic.height; ++y)
    if (!png.Row(pic.rgb.data() + 3ull * pic.width * y)) return false;
  return png.Finish(nullptr);
}

}  // namespace kelphost
