// A picture as 8-bit RGB rows for tests that look at pixels: read from a PNG
// file (libpng's simplified reader) or filled by a test from another format.
#pragma once

#include <png.h>

#include <cstddef>
#include <string>
#include <vector>

namespace testpics {

struct RgbPicture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;  // rows from the top, red first
  // The pixel at (x, y) as 0xRRGGBB.
  unsigned At(unsigned x, unsigned y) const {
    const unsigned char* p = &rgb[3 * (static_cast<size_t>(y) * width + x)];
    return (static_cast<unsigned>(p[0]) << 16) | (static_cast<unsigned>(p[1]) << 8) | p[2];
  }
};

inline bool ReadPng(const std::string& path, RgbPicture* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->rgb.assign(PNG_IMAGE_SIZE(image), 0);
  out->width = image.width;
  out->height = image.height;
  return png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

}  // namespace testpics
