#include "tools/stream/png_rows.h"

#include <png.h>

#include <csetjmp>

namespace kelpstream {
namespace {

png_structp Png(void* p) { return static_cast<png_structp>(p); }
png_infop Info(void* p) { return static_cast<png_infop>(p); }

}  // namespace

PngRows::~PngRows() { Drop(); }

void PngRows::Drop() {
  if (png_) {
    png_structp png = Png(png_);
    png_infop info = Info(info_);
    png_destroy_write_struct(&png, info ? &info : nullptr);
  }
  png_ = info_ = nullptr;
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool PngRows::Open(const std::string& path, uint32_t width, uint32_t height, uint32_t dpi, std::string* why) {
  Drop();
  path_ = path;
  height_ = height;
  written_ = 0;
  failed_ = false;
  if (width == 0 || height == 0 || width > PNG_USER_WIDTH_MAX || height > PNG_USER_HEIGHT_MAX) {
    if (why) *why = "no picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    return false;
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (why) *why = "cannot write " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  png_ = png;
  info_ = info;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    if (why) *why = "cannot write " + path;
    Drop();
    return false;
  }
  png_init_io(png, file_);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (dpi) {
    const png_uint_32 ppm = static_cast<png_uint_32>((dpi * 10000ull + 127) / 254);
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  return true;
}

bool PngRows::Row(const uint8_t* rgb) {
  if (!png_ || failed_ || written_ >= height_) return false;
  png_structp png = Png(png_);
  if (setjmp(png_jmpbuf(png))) return failed_ = true, false;
  png_write_row(png, const_cast<png_bytep>(rgb));
  ++written_;
  return true;
}

bool PngRows::Finish(std::string* why) {
  if (png_ && !failed_ && written_ == height_) {
    png_structp png = Png(png_);
    if (setjmp(png_jmpbuf(png)))
      failed_ = true;
    else
      png_write_end(png, nullptr);
  } else {
    failed_ = true;
  }
  if (file_ && std::fflush(file_) != 0) failed_ = true;
  const bool ok = !failed_;
  Drop();
  if (!ok && why) *why = "cannot write " + path_;
  return ok;
}

}  // namespace kelpstream
