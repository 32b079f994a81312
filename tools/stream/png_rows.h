// A PNG file written row by row, so that a picture of any height needs the
// memory of one band, not of the whole picture.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kelpstream {

class PngRows {
 public:
  PngRows() = default;
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;
  ~PngRows();

  // Starts an 8-bit RGB file of width x height pixels (dpi 0: no
  // resolution); false with the reason when it cannot be written.
  bool Open(const std::string& path, uint32_t width, uint32_t height, uint32_t dpi, std::string* why);
  // Starts a palette file of `bits` (1, 2, 4 or 8) per pixel whose palette
  // has all 2^bits `colours` (red, green, blue each); rows are packed as in
  // a DIB, the leftmost pixel in the highest bits.
  bool OpenIndexed(const std::string& path, uint32_t width, uint32_t height, uint32_t dpi, int bits,
                   const uint8_t* palette, int colours, std::string* why);
  // Before Open: compress for speed rather than size (zlib's fastest level,
  // each byte less its left neighbour, runs only): a larger file of the same
  // pixels, made several times faster.
  void PreferSpeed() { fast_ = true; }
  // The next row from the top: width x 3 bytes, red first (or the packed
  // indexes of a palette file).
  bool Row(const uint8_t* rgb);
  // Ends the file once every row is written; false when a write failed.
  bool Finish(std::string* why);

 private:
  bool Start(const std::string& path, uint32_t width, uint32_t height, uint32_t dpi, int bits,
             const uint8_t* palette, int colours, std::string* why);
  void Drop();
  std::string path_;
  std::FILE* file_ = nullptr;
  void* png_ = nullptr;
  void* info_ = nullptr;
  uint32_t height_ = 0, written_ = 0;
  bool failed_ = false;
  bool fast_ = false;
};

}  // namespace kelpstream
