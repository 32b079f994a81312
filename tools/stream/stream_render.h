// Draws a decoded page with cairo, so that a person can look at what the
// printer would print. State, clips, paths, images, patterns and text are
// drawn as docs/stream-format.md describes them; the raster operations that
// have no drawing operator of their own are drawn as copies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stream/stream_decoder.h"

namespace kelpstream {

// A rendered page: RGB pixels, 0x00RRGGBB per pixel, rows `stride` words apart.
struct Raster {
  int width = 0, height = 0, stride = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * stride + x] & 0xFFFFFF; }
};

// Renders the records of one page, scaled by `scale` (1: one pixel per
// device pixel). False with the reason when the list has no page start.
bool RenderPage(const std::vector<Record>& records, double scale, Raster& out, std::string* error);
// Renders page `pageIndex` (from 0) of a stream at `dpi` dots per inch (0:
// the page's own resolution) into a PNG file.
bool RenderPagePng(const Stream& stream, size_t pageIndex, double dpi, const std::string& png,
                   std::string* error);

}  // namespace kelpstream
