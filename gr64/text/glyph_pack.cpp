#include "gr64/text/glyph_pack.h"

namespace {

class Writer {
 public:
  Writer(BYTE* out, DWORD capacity) : out_(out), capacity_(capacity) {}
  bool Byte(BYTE b) {
    if (at_ >= capacity_) return false;
    out_[at_++] = b;
    return true;
  }
  // The remainder of a clamped count: bytes of 255 while it is 255 or more,
  // then one byte with what is left.
  bool Extension(DWORD rest) {
    while (rest >= 255) {
      if (!Byte(255)) return false;
      rest -= 255;
    }
    return Byte(static_cast<BYTE>(rest));
  }
  bool Bytes(const BYTE* p, DWORD n) {
    if (n > capacity_ - at_) return false;
    for (DWORD i = 0; i < n; ++i) out_[at_ + i] = p[i];
    at_ += n;
    return true;
  }
  DWORD Written() const { return at_; }

 private:
  BYTE* out_;
  DWORD capacity_;
  DWORD at_ = 0;
};

bool Token(Writer& w, bool repeat, DWORD zeros, DWORD length) {
  const DWORD z = zeros < 15 ? zeros : 15;
  const DWORD l = length < 7 ? length : 7;
  if (!w.Byte(static_cast<BYTE>((repeat ? 0x80 : 0) | (z << 3) | l))) return false;
  if (z == 15 && !w.Extension(zeros - 15)) return false;
  if (l == 7 && !w.Extension(length - 7)) return false;
  return true;
}

}  // namespace

int DlPackGlyph(const BYTE* input, DWORD length, BYTE* output, DWORD capacity) {
  if (!input || (!output && capacity)) return -1;
  Writer w(output, capacity);
  DWORD i = 0;
  while (i < length) {
    DWORD zeros = 0;
    while (i < length && input[i] == 0) ++zeros, ++i;
    if (i >= length) break;  // trailing zeros produce no token
    const BYTE b = input[i];
    DWORD same = 0;
    while (i + 1 + same < length && input[i + 1 + same] == b) ++same;
    if (same >= 2) {
      const DWORD run = same + 1;
      if (!Token(w, true, zeros, run - 2) || !w.Byte(b)) return -1;
      i += run;
      continue;
    }
    // A literal: up to the end, a zero byte, a run of four, or a run of
    // exactly three that a zero ends.
    DWORD end = i + 1;
    while (end < length && input[end] != 0) {
      const BYTE c = input[end];
      if (end + 3 < length && input[end + 1] == c && input[end + 2] == c && input[end + 3] == c) break;
      if (end + 3 < length && input[end + 1] == c && input[end + 2] == c && input[end + 3] == 0) break;
      ++end;
    }
    const DWORD n = end - i;
    if (!Token(w, false, zeros, n - 1) || !w.Bytes(input + i, n)) return -1;
    i = end;
  }
  return static_cast<int>(w.Written());
}

DWORD GlyphPackBitmap(PdevRecord*, const BYTE* bitmap, BYTE* output, DWORD capacity, DWORD rows,
                      DWORD rowBytes) {
  if (!bitmap || !output || rowBytes == 0 || rows > 0xFFFFFFFFu / rowBytes) return 0;
  int n = DlPackGlyph(bitmap, rows * rowBytes, output, capacity);
  return n > 0 ? static_cast<DWORD>(n) : 0;
}
