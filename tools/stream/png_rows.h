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
  // The next row from the top: width x 3 bytes, red first.
  bool Row(const uint8_t* rgb);
  // Ends the file once every row is written; false when a write failed.
  bool Finish(std::string* why);

 private:
  void Drop();
  std::string path_;
  std::FILE* file_ = nullptr;
  void* png_ = nullptr;
  void* info_ = nullptr;
  uint32_t height_ = 0, written_ = 0;
  bool failed_ = false;
};

}  // namespace kelpstream
