/*
 * Writes a PNG through libpng one row at a time. Both ways of opening lead to Start, which drops
 * what an earlier file left, opens the new one and writes all that comes before the pixels; Row
 * then hands over rows from the top, and Finish ends the file if their number is right. A libpng
 * error comes back as false from the small Write functions, and one met in the rows or at the end
 * stays in failed_ until the next Start. Drop releases the libpng structures and the file.
 */
#include "tools/stream/png_rows.h"

#include <png.h>

#include <zlib.h>

#include <csetjmp>

namespace kelpstream {
namespace {

png_structp Png(void* p) { return static_cast<png_structp>(p); }
png_infop Info(void* p) { return static_cast<png_infop>(p); }

// libpng reports a failure by a long jump back to its jump buffer: each step
// that may fail runs in a function of its own, with nothing in its frame that
// a jump could leave half made.
bool WriteHead(png_structp png, png_infop info, std::FILE* file, uint32_t width, uint32_t height,
               uint32_t pixelsPerMetre, int bits, const png_color* palette, int colours, bool fast) {
  // Armed anew in each of these functions, because a jump into a function that has already
  // returned is undefined.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  if (fast) {
    png_set_compression_level(png, Z_BEST_SPEED);
    // Palette rows go unfiltered, as their indexes are no amounts.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, palette ? PNG_FILTER_NONE : PNG_FILTER_SUB);
    if (!palette) png_set_compression_strategy(png, Z_RLE);
  }
  png_set_IHDR(png, info, width, height, bits, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, palette, colours);
  if (pixelsPerMetre) png_set_pHYs(png, info, pixelsPerMetre, pixelsPerMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  return true;
}

bool WriteRow(png_structp png, const uint8_t* rgb) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, const_cast<png_bytep>(rgb));
  return true;
}

bool WriteEnd(png_structp png) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

PngRows::~PngRows() { Drop(); }

// Can run more than once, as it clears each pointer. info_ may be null on its own, when only the
// first structure could be made.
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
  return Start(path, width, height, dpi, 8, nullptr, 0, why);
}

bool PngRows::OpenIndexed(const std::string& path, uint32_t width, uint32_t height, uint32_t dpi, int bits,
                          const uint8_t* palette, int colours, std::string* why) {
  if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || !palette || colours != (1 << bits)) {
    if (why)
      *why = "no palette of " + std::to_string(colours) + " colours for " + std::to_string(bits) + " bits";
    return false;
  }
  return Start(path, width, height, dpi, bits, palette, colours, why);
}

bool PngRows::Start(const std::string& path, uint32_t width, uint32_t height, uint32_t dpi, int bits,
                    const uint8_t* palette, int colours, std::string* why) {
  Drop();
  path_ = path;
  height_ = height;
  written_ = 0;
  failed_ = false;
  // Checked before the file is opened, so a refused size does not empty a file already at the
  // path.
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
  // Dots per inch to dots per metre, rounded to the nearest by adding half of 254: 600 dpi gives
  // 6000127 / 254 = 23622. The 64-bit product keeps a large dpi from wrapping.
  const uint32_t pixelsPerMetre = dpi ? static_cast<uint32_t>((dpi * 10000ull + 127) / 254) : 0;
  png_color entries[256];
  for (int i = 0; palette && i < colours; ++i)
    entries[i] = png_color{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  if (!png || !info ||
      !WriteHead(png, info, file_, width, height, pixelsPerMetre, bits, palette ? entries : nullptr, colours,
                 fast_)) {
    if (why) *why = "cannot write " + path;
    Drop();
    return false;
  }
  return true;
}

bool PngRows::Row(const uint8_t* rgb) {
  // A row too many is refused but does not spoil the file: failed_ stays as it was.
  if (!png_ || failed_ || written_ >= height_) return false;
  if (!WriteRow(Png(png_), rgb)) return failed_ = true, false;
  ++written_;
  return true;
}

bool PngRows::Finish(std::string* why) {
  if (!png_ || failed_ || written_ != height_ || !WriteEnd(Png(png_))) failed_ = true;
  // Output can still wait in the stdio buffer, so a full disk may show only here.
  if (file_ && std::fflush(file_) != 0) failed_ = true;
  const bool ok = !failed_;
  Drop();
  if (!ok && why) *why = "cannot write " + path_;
  return ok;
}

}  // namespace kelpstream
