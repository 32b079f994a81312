// Conversions between packed device-independent bitmaps (brightness, rows
// bottom-up, each padded to 4 bytes) and line images (darkness, top line
// first). The DIB header is read and written field by field at its offsets.
#include <cstdint>
#include <cstring>

#include "scanner/common/global_block.h"
#include "scanner/common/line_geometry.h"
#include "scanner/filters/filter_status.h"
#include "scanner/filters/sip_exports.h"

namespace {

constexpr DWORD kHeaderSize = 40;
// Offsets of the header's fields.
constexpr size_t kOffSize = 0, kOffWidth = 4, kOffHeight = 8, kOffPlanes = 12, kOffBitCount = 14,
                 kOffCompression = 16, kOffImageSize = 20, kOffXPels = 24, kOffYPels = 28,
                 kOffColoursUsed = 32, kOffColoursImportant = 36;

// Copies the bytes instead of casting the pointer, so a field need not be aligned; the caller
// makes sure that the four bytes lie inside the block.
uint32_t Get32(const BYTE* p, size_t off) {
  uint32_t v;
  std::memcpy(&v, p + off, 4);
  return v;
}
uint16_t Get16(const BYTE* p, size_t off) {
  uint16_t v;
  std::memcpy(&v, p + off, 2);
  return v;
}
void Put32(BYTE* p, size_t off, uint32_t v) { std::memcpy(p + off, &v, 4); }
void Put16(BYTE* p, size_t off, uint16_t v) { std::memcpy(p + off, &v, 2); }

// Resolutions: pels per metre <-> dots per inch, signed 32-bit, truncated toward zero.
LONG DotsPerInch(int32_t pels_per_metre) {
  // An inch is 0.0254 m, hence 254 / 10000, and the 64-bit product cannot overflow. Both
  // directions truncate: 300 dpi becomes 11811 pels per metre, which reads back as 299.
  return static_cast<LONG>(static_cast<int64_t>(pels_per_metre) * 254 / 10000);
}
int32_t PelsPerMetre(LONG dpi) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(dpi) * 10000 / 254));
}

uint64_t RoundUp4(uint64_t n) { return (n + 3) / 4 * 4; }

}  // namespace

// A refusal before the allocation leaves the result untouched. On success the new block belongs to
// the caller through result->block; the DIB is only locked and read, and stays the caller's.
KELP_API DWORD WINAPI sipDIB2Line(HGLOBAL dib, ScnImageInfo* result) {
  if (!dib || !result) return kSipNullArgument;
  const SIZE_T dib_size = GlobalSize(dib);
  auto* src = static_cast<const BYTE*>(GlobalLock(dib));
  if (!src) return kSipNullArgument;
  DWORD rc = kSipOk;
  HGLOBAL out = nullptr;
  BYTE* dst = nullptr;
  do {
    // The fields read below lie in the first 40 bytes, so this test has to come first.
    if (dib_size < kHeaderSize) {
      rc = kSipBadParameter;
      break;
    }
    if (Get16(src, kOffBitCount) != 24) {
      rc = kSipBadParameter;
      break;
    }
    // The header is the caller's: the image it describes must lie within the
    // block. Top-down bitmaps (negative height) are refused.
    const int32_t width = static_cast<int32_t>(Get32(src, kOffWidth));
    const int32_t height = static_cast<int32_t>(Get32(src, kOffHeight));
    // Both must be positive before they are widened to unsigned 64 bits, where a negative value
    // would turn into a huge one.
    if (width <= 0 || height <= 0) {
      rc = kSipBadParameter;
      break;
    }
    const uint64_t row = RoundUp4(3 * uint64_t(width));
    const uint64_t line = 3 * uint64_t(width);
    // DIB rows are padded and output lines are not: 5 x 2 pixels need 40 + 2 * 16 = 72 bytes of
    // DIB and give 2 * 15 = 30. With both sides below 2^31 the products fit 64 bits; the second
    // limit keeps the size within the descriptor's DWORD.
    if (kHeaderSize + row * uint64_t(height) > dib_size || line * uint64_t(height) > 0xFFFFFFFFull) {
      rc = kSipBadParameter;
      break;
    }
    const ScnLockedBlock b = ScnAllocLocked(line * height);
    result->block = b.handle;
    if (!b.handle) {
      rc = kSipNoMemory;
      break;
    }
    dst = b.data;
    out = b.handle;
    const BYTE* pixels = src + kHeaderSize;
    const size_t w = static_cast<size_t>(width);
    for (int32_t y = 0; y < height; ++y) {
      const BYTE* s = pixels + static_cast<size_t>(height - 1 - y) * row;
      BYTE* red = dst + static_cast<size_t>(y) * line;
      BYTE* green = red + w;
      BYTE* blue = green + w;
      for (size_t x = 0; x < w; ++x) {
        // A DIB pixel is stored blue, green, red, and its bytes go to three separate planes.
        // Subtracting from 255 turns brightness into darkness, so white (255) becomes 0.
        blue[x] = static_cast<BYTE>(255 - s[3 * x]);
        green[x] = static_cast<BYTE>(255 - s[3 * x + 1]);
        red[x] = static_cast<BYTE>(255 - s[3 * x + 2]);
      }
    }
    result->flags = kScnStripWhole;
    result->first_line = 0;
    result->type = kScnImageColour;
    result->x_resolution = DotsPerInch(static_cast<int32_t>(Get32(src, kOffXPels)));
    result->y_resolution = DotsPerInch(static_cast<int32_t>(Get32(src, kOffYPels)));
    result->width = static_cast<DWORD>(width);
    result->lines = static_cast<DWORD>(height);
    result->bytes_per_line = static_cast<DWORD>(line);
    result->size = static_cast<DWORD>(line * height);
  } while (false);
  if (out) GlobalUnlock(out);
  GlobalUnlock(dib);
  return rc;
}

// The source block stays the caller's. A refusal before the allocation leaves *dib as it was; if
// the allocation or the lock of the source fails, it is null.
KELP_API DWORD WINAPI sipLine2DIB(ScnImageInfo* image, HGLOBAL* dib) {
  if (!image || !dib) return kSipNullArgument;
  const ScnImageInfo in = *image;
  if (!in.block || in.type == 5 || in.type == 6 || in.type > kScnImageColour) return kSipBadParameter;
  // The descriptor is the caller's: its lines must hold the width and lie
  // within the block before anything is read.
  const uint64_t source_bytes = uint64_t(in.lines) * in.bytes_per_line;
  // A width whose line size comes out as 0 would pass the first comparison, so it has a test of
  // its own. Width and lines stay within 31 bits because the header fields are signed. An image
  // without lines skips the block size test.
  if (in.bytes_per_line < ScnImageLineBytes(in.type, in.width) ||
      (in.width && !ScnImageLineBytes(in.type, in.width)) || in.width > 0x7FFFFFFF || in.lines > 0x7FFFFFFF ||
      (source_bytes && GlobalSize(in.block) < source_bytes))
    return kSipBadParameter;

  WORD bits;
  DWORD entries;
  uint64_t row;
  switch (in.type) {
    case kScnImageBitGray:
    case kScnImageBitGrayHalftone:
      bits = 1, entries = 2, row = in.bytes_per_line;
      break;
    case kScnImageGray:
      bits = 8, entries = 256, row = in.bytes_per_line;
      break;
    case kScnImageBitColour:
    case kScnImageBitColourHalftone:
      // Three 1-bit planes become one 4-bit index per pixel, so the row length follows from the
      // width, not from the source line. Three bits need 8 palette entries.
      bits = 4, entries = 8, row = ScnBytesPerLineEx(in.width, 4, 32, FALSE);
      break;
    default:
      bits = 24, entries = 0, row = in.bytes_per_line;
      break;
  }
  row = RoundUp4(row);
  const uint64_t total = kHeaderSize + 4ull * entries + uint64_t(in.lines) * row;
  if (total > 0xFFFFFFFFull) return kSipNoMemory;
  const ScnLockedBlock b = ScnAllocLocked(total);
  *dib = b.handle;
  if (!b.handle) return kSipNoMemory;
  HGLOBAL h = b.handle;
  BYTE* d = b.data;
  Put32(d, kOffSize, kHeaderSize);
  Put32(d, kOffWidth, in.width);
  Put32(d, kOffHeight, in.lines);
  Put16(d, kOffPlanes, 1);
  Put16(d, kOffBitCount, bits);
  Put32(d, kOffCompression, 0);
  Put32(d, kOffImageSize, 0);
  Put32(d, kOffXPels, static_cast<uint32_t>(PelsPerMetre(in.x_resolution)));
  Put32(d, kOffYPels, static_cast<uint32_t>(PelsPerMetre(in.y_resolution)));
  Put32(d, kOffColoursUsed, entries);
  Put32(d, kOffColoursImportant, 0);
  BYTE* palette = d + kHeaderSize;  // entries of blue, green, red, 0
  for (DWORD i = 0; i < entries; ++i) {
    BYTE* e = palette + 4 * i;
    if (entries == 2) {
      e[0] = e[1] = e[2] = i ? 255 : 0;
    } else if (entries == 256) {
      e[0] = e[1] = e[2] = static_cast<BYTE>(i);
    } else {
      // Index bits 0, 1 and 2 switch on blue, green and red, matching the index built from the
      // planes below: 6 is green plus red, yellow.
      e[0] = (i & 1) ? 255 : 0;
      e[1] = (i & 2) ? 255 : 0;
      e[2] = (i & 4) ? 255 : 0;
    }
  }
  auto* src = static_cast<const BYTE*>(GlobalLock(in.block));
  if (!src) {
    GlobalUnlock(h);
    GlobalFree(h);
    *dib = nullptr;
    return kSipBadParameter;
  }
  BYTE* rows = palette + 4 * entries;
  const DWORD bpl = in.bytes_per_line;
  const size_t w = in.width;
  for (DWORD y = 0; y < in.lines; ++y) {
    const BYTE* s = src + static_cast<size_t>(y) * bpl;
    BYTE* r = rows + static_cast<size_t>(in.lines - 1 - y) * row;
    if (bits == 1 || bits == 8) {
      // High values mean dark in the source, while the palettes rise from black to white, so
      // inverting the bits gives the palette index.
      for (DWORD i = 0; i < bpl; ++i) r[i] = static_cast<BYTE>(~s[i]);
    } else if (bits == 4) {
      const size_t plane = bpl / 3;
      for (size_t x = 0; x < w; ++x) {
        const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
        BYTE index = 0;
        // A clear bit means no darkness, so that colour is lit: a pixel with only its red bit set
        // gets index 3, green plus blue.
        if (!(s[x >> 3] & mask)) index |= 4;
        if (!(s[plane + (x >> 3)] & mask)) index |= 2;
        if (!(s[2 * plane + (x >> 3)] & mask)) index |= 1;
        // Even pixels take the high nibble and odd ones the low. Combining with |= needs the row
        // to hold zeros beforehand.
        r[x >> 1] |= (x & 1) ? index : static_cast<BYTE>(index << 4);
      }
    } else {
      const BYTE* red = s;
      const BYTE* green = s + w;
      const BYTE* blue = s + 2 * w;
      for (size_t x = 0; x < w; ++x) {
        r[3 * x] = static_cast<BYTE>(255 - blue[x]);
        r[3 * x + 1] = static_cast<BYTE>(255 - green[x]);
        r[3 * x + 2] = static_cast<BYTE>(255 - red[x]);
      }
    }
  }
  GlobalUnlock(in.block);
  GlobalUnlock(h);
  return kSipOk;
}
