/*
 * Checks bitmap bytes and describes them in a UiDib without copying the pixels. Both byte readers
 * end in Parse, which validates the header, colour table and pixel range before it writes to the
 * result; the file reader first strips the 14-byte file header. The path readers load a file and
 * pass it on the same way, except UiResOpenBitmapFile, which looks only at the first 18 bytes.
 * Because the rows stay in the caller's buffer, that buffer must outlive the UiDib.
 */
#include "ui64/resources/dib_view.h"

#include <cstring>

namespace {

constexpr size_t kInfoHeader = 40;
constexpr size_t kLargestHeader = 124;  // the fifth version of the info header
constexpr DWORD kLargestBmpFile = 64u << 20;

DWORD U16(const BYTE* p) { return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8; }
DWORD U32(const BYTE* p) { return U16(p) | U16(p + 2) << 16; }

// The header and colour table at `data`; `pixels` is where the rows start
// when the caller knows it (a file), else 0: right after the table.
bool Parse(const BYTE* data, size_t size, size_t pixels, UiDib* out) {
  if (!data || !out || size < kInfoHeader) return false;
  const size_t headerSize = U32(data);
  if (headerSize < kInfoHeader || headerSize > kLargestHeader || headerSize > size) return false;
  const auto width = static_cast<LONG>(U32(data + 4));
  const auto height = static_cast<LONG>(U32(data + 8));
  const DWORD planes = U16(data + 12), depth = U16(data + 14), compression = U32(data + 16);
  const DWORD imageSize = U32(data + 20);
  DWORD used = U32(data + 32);
  if (planes != 1 || width <= 0 || width > kUiLargestPicture || height == 0 || height < -kUiLargestPicture ||
      height > kUiLargestPicture)
    return false;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
  const bool rle = (compression == BI_RLE8 && depth == 8) || (compression == BI_RLE4 && depth == 4);
  const bool fields = compression == BI_BITFIELDS && (depth == 16 || depth == 32);
  if (compression != BI_RGB && !rle && !fields) return false;
  if (rle && height < 0) return false;  // run-length pictures are stored bottom-up
  // The colour table: 2^depth entries unless fewer are used; a table of a
  // deeper picture is skipped.
  if (depth <= 8) {
    if (used == 0) used = 1u << depth;
    if (used > (1u << depth)) return false;
  }
  size_t table = headerSize;
  if (fields && headerSize == kInfoHeader) table += 12;  // the three masks follow the header
  const size_t tableEnd = table + static_cast<size_t>(used) * 4;
  // Deeper pictures reach this line with an unchecked count, so the limit of 256 applies to them
  // too, and it rejects counts whose size would wrap in a 32-bit size_t.
  if (used > 256 || tableEnd > size) return false;
  const size_t start = pixels ? pixels : tableEnd;
  if (start < tableEnd || start > size) return false;
  // Rows are padded to whole 32-bit units: 10 pixels of 1 bit give (10 + 31) / 32 = 1 unit, so 4
  // bytes.
  const UINT64 stride = ((static_cast<UINT64>(width) * depth + 31) / 32) * 4;
  const UINT64 rows =
      height < 0 ? static_cast<UINT64>(-static_cast<INT64>(height)) : static_cast<UINT64>(height);
  // Run-length data has no fixed row size, so the header's image size is used, and a zero there is
  // refused below.
  const UINT64 need = rle ? imageSize : stride * rows;
  if (need == 0 || need > size - start) return false;
  if (fields && kInfoHeader + 12 > size) return false;  // the masks lie past the data's end

  *out = UiDib{};
  std::memcpy(&out->info.header, data, kInfoHeader);
  // GDI looks for the colours biSize bytes in, and in UiDib they follow after 40 bytes whatever
  // the source header's length was.
  out->info.header.biSize = kInfoHeader;
  if (fields) {
    // The three masks stand right after the first 40 bytes of the header,
    // inside a longer header or after a short one.
    std::memcpy(out->info.colours, data + kInfoHeader, 12);
  } else if (depth <= 8) {
    std::memcpy(out->info.colours, data + table, static_cast<size_t>(used) * 4);
    out->info.header.biClrUsed = used;
  } else {
    // The deeper picture's table is not copied, so the count must not announce one.
    out->info.header.biClrUsed = 0;
  }
  out->colourCount = depth <= 8 ? used : 0;
  out->bits = data + start;
  out->bitsSize = static_cast<size_t>(need);
  out->width = width;
  out->height = static_cast<LONG>(rows);
  out->depth = static_cast<WORD>(depth);
  out->topDown = height < 0;
  out->compressed = rle;
  return true;
}

}  // namespace

bool UiResParseDib(const BYTE* data, size_t size, UiDib* out) { return Parse(data, size, 0, out); }

bool UiResParseBmpFile(const BYTE* data, size_t size, UiDib* out) {
  // A file's info header is the 40-byte one (as the stamp's file dialog
  // accepts a file).
  if (!data || size < 14 + kInfoHeader || data[0] != 'B' || data[1] != 'M' || U32(data + 14) != kInfoHeader)
    return false;
  // This offset counts from the start of the file, Parse's from the info header: 1078 in a file
  // with 256 colours becomes 1064, which is 40 + 256 * 4.
  const size_t pixels = U32(data + 10);
  if (pixels < 14 || pixels > size) return false;
  return Parse(data + 14, size - 14, pixels - 14, out);
}

COLORREF UiResDibPixelColour(const UiDib& dib, LONG x, LONG y) {
  if (dib.compressed || dib.depth > 8 || x < 0 || y < 0 || x >= dib.width || y >= dib.height)
    return CLR_INVALID;
  const size_t stride = ((static_cast<size_t>(dib.width) * dib.depth + 31) / 32) * 4;
  const size_t row = dib.topDown ? static_cast<size_t>(y) : static_cast<size_t>(dib.height - 1 - y);
  const BYTE* line = dib.bits + row * stride;
  const size_t bit = static_cast<size_t>(x) * dib.depth;
  const BYTE byte = line[bit / 8];
  // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 starts at bit 12, so byte 1 is
  // shifted by 8 - 4 - 4 = 0 and masked with 15.
  const DWORD index = (byte >> (8 - dib.depth - bit % 8)) & ((1u << dib.depth) - 1);
  // A table may hold fewer than 2^depth entries, so an index can point past it.
  if (index >= dib.colourCount) return CLR_INVALID;
  const RGBQUAD& q = dib.info.colours[index];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

bool UiResReadBmpFileBytes(const WCHAR* path, std::vector<BYTE>* bytes, UiDib* dib) {
  if (!path || !path[0] || !bytes || !dib) return false;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(file, nullptr);
  bool read = false;
  if (size != INVALID_FILE_SIZE && size >= 14 + kInfoHeader && size <= kLargestBmpFile) {
    bytes->assign(size, 0);
    DWORD got = 0;
    read = ReadFile(file, bytes->data(), size, &got, nullptr) && got == size;
  }
  CloseHandle(file);
  return read && UiResParseBmpFile(bytes->data(), bytes->size(), dib);
}

int UiResOpenBitmapFile(const WCHAR* path, HANDLE* out) {
  if (out) *out = INVALID_HANDLE_VALUE;
  if (!path || !path[0]) return 0;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  BYTE head[18] = {};
  DWORD got = 0;
  const bool ok =
      ReadFile(file, head, sizeof head, &got, nullptr) && got == sizeof head && U32(head + 14) == 40;
  if (ok && out) {
    // The test moved the file pointer 18 bytes on; the caller gets the handle at the start of the
    // file and must close it.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    *out = file;
  } else {
    CloseHandle(file);
  }
  return ok ? 1 : 0;
}

HBITMAP UiResReadBmpFile(const WCHAR* path, LONG* width, LONG* height) {
  std::vector<BYTE> bytes;
  UiDib dib;
  if (!UiResReadBmpFileBytes(path, &bytes, &dib)) return nullptr;
  HDC screen = GetDC(nullptr);
  // `bytes` must still be alive here, since dib.bits points into it; the caller owns the bitmap
  // that results.
  HBITMAP bitmap =
      screen ? CreateDIBitmap(screen, &dib.info.header, CBM_INIT, dib.bits, dib.Info(), DIB_RGB_COLORS)
             : nullptr;
  if (screen) ReleaseDC(nullptr, screen);
  if (bitmap) {
    if (width) *width = dib.width;
    if (height) *height = dib.height;
  }
  return bitmap;
}
