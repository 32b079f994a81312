// A fuzz input read field by field, little-endian; zeros once it runs out.
// Targets that need fields of their own derive from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelpfuzz {

class FieldReader {
 public:
  FieldReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
  uint32_t U32() { return static_cast<uint32_t>(U16()) | (static_cast<uint32_t>(U16()) << 16); }
  // The next `n` bytes, zeros past the end.
  std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> b(n, 0);
    for (size_t i = 0; i < n && at_ < size_; ++i) b[i] = data_[at_++];
    return b;
  }
  bool Left() const { return at_ < size_; }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

}  // namespace kelpfuzz
