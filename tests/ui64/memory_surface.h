// A bitmap of the display to draw on in tests of the drawing code: a memory
// DC of w x h pixels filled with a colour, whose pixels are read back.
#pragma once

#include <cstddef>

#include "platform/win32.h"

namespace kelptest {

class MemorySurface {
 public:
  MemorySurface(LONG w, LONG h, COLORREF fill) : w_(w), h_(h) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    before_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  ~MemorySurface() {
    SelectObject(dc_, before_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  MemorySurface(const MemorySurface&) = delete;
  MemorySurface& operator=(const MemorySurface&) = delete;
  HDC dc() const { return dc_; }
  COLORREF At(LONG x, LONG y) const { return GetPixel(dc_, x, y) & 0xFFFFFF; }
  size_t Count(COLORREF c) const {
    size_t n = 0;
    for (LONG y = 0; y < h_; ++y)
      for (LONG x = 0; x < w_; ++x) n += At(x, y) == c ? 1 : 0;
    return n;
  }

 private:
  LONG w_, h_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ before_;
};

}  // namespace kelptest
