// The image record: a 56-byte header, the palette, then the rows, each
// padded to 32 bits, directly after the palette. Rows go into the queue in
// runs of at most 1 MB, so that no single reservation is larger.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gr64/pdev/pdev_record.h"
#include "gr64/records/dl_records.h"
#include "gr64/stream/out_stream.h"

namespace {

inline void Put32(BYTE* r, DWORD at, DWORD v) { std::memcpy(r + at, &v, 4); }

DWORD BitsOf(DWORD format) {
  switch (format & 0x0F) {
    case kDlImage1:
      return 1;
    case kDlImage4:
      return 4;
    case kDlImage8:
      return 8;
    case kDlImage24:
      return 24;
    default:
      return 0;
  }
}

DWORD PaletteEntries(DWORD format) {
  switch (format & 0x0F) {
    case kDlImage1:
      return 2;
    case kDlImage4:
      return 16;
    case kDlImage8:
      return 256;
    default:
      return 0;
  }
}

// The rows of the record as one byte stream, read row by row in display order.
class RowStream {
 public:
  RowStream(const DlImageSource& src, DWORD rowBytes, DWORD rows, DWORD srcRowBytes)
      : src_(src), rowBytes_(rowBytes), rows_(rows), srcRowBytes_(srcRowBytes) {}
  // Copies `n` bytes of the stream from position `at`; past the end are zeros.
  void Copy(BYTE* out, SIZE_T at, SIZE_T n) const {
    // Rows that lie one after the other, top row first, as a band bitmap's
    // do: one copy of the whole span.
    if (!src_.bottomUp && src_.stride == static_cast<LONG>(rowBytes_) && at < rowBytes_ * rows_) {
      SIZE_T have = std::min<SIZE_T>(n, rowBytes_ * rows_ - at);
      std::memcpy(out, src_.bits + at, have);
      out += have;
      at += have;
      n -= have;
    }
    while (n > 0) {
      SIZE_T row = at / rowBytes_, col = at % rowBytes_;
      SIZE_T take = std::min<SIZE_T>(n, rowBytes_ - col);
      if (row >= rows_) {
        std::memset(out, 0, n);
        return;
      }
      SIZE_T memRow = src_.bottomUp ? rows_ - 1 - row : row;
      const BYTE* line = src_.bits + static_cast<SSIZE_T>(memRow) * src_.stride;
      SIZE_T have = col < srcRowBytes_ ? std::min<SIZE_T>(take, srcRowBytes_ - col) : 0;
      if (have) std::memcpy(out, line + col, have);
      if (take > have) std::memset(out + have, 0, take - have);
      out += take;
      at += take;
      n -= take;
    }
  }

 private:
  DlImageSource src_;
  SIZE_T rowBytes_, rows_, srcRowBytes_;
};

// With `sendNow` rows that lie one after the other are not copied into the
// queue: they leave from where they lie, and the queue is flushed before the
// call returns (the record's header is then no longer there to be changed, so
// the answer is only a mark of success).
BYTE* WriteImage(OutStream* s, bool raster, LONG x, LONG y, LONG width, LONG height, LONG srcX, LONG srcY,
                 DWORD srcWidth, DWORD rows, DWORD format, const DlImageSource& src, bool sendNow) {
  DWORD bpp = BitsOf(format);
  if (!bpp || !src.bits || rows == 0 || srcWidth == 0) return nullptr;
  DWORD rowBytes = DlRowBytes(srcWidth, bpp);
  DWORD paletteBytes = (src.palette && !(format & kDlImageNoPalette)) ? PaletteEntries(format) * 3 : 0;
  BYTE formatByte = static_cast<BYTE>(format & 0xFF);
  if (!paletteBytes) formatByte |= kDlImageNoPalette;
  SIZE_T rowData = static_cast<SIZE_T>(rowBytes) * rows;
  SIZE_T total = kDlImageHeader + paletteBytes + rowData;
  SIZE_T padded = (total + 3) & ~static_cast<SIZE_T>(3);
  if (padded > 0xFFFFFFFFu) return nullptr;

  // The header block holds the header, the palette and, when the palette
  // leaves the block short of a 4-byte boundary, the first bytes of the rows.
  DWORD headBytes = kDlImageHeader + paletteBytes;
  DWORD headBlock = (headBytes + 3) & ~3u;
  DWORD carry = headBlock - headBytes;
  BYTE* r = DlAllocRecord(s, headBlock);
  if (!r) return nullptr;
  // Where the queue stood before the header (after any flush its
  // reservation caused).
  const DlMark mark{s->current, r, s->queued - headBlock, s->records - 1, s->flushes};
  std::memset(r, 0, headBlock);
  r[0] = kDlImage;
  r[1] = static_cast<BYTE>((format >> 16) & 0xFF);
  r[2] = formatByte;
  r[3] = static_cast<BYTE>(((format >> 8) & 0xFF) | (raster ? kDlImageRasterMode : 0));
  Put32(r, 4, static_cast<DWORD>(padded));
  Put32(r, 8, static_cast<DWORD>(x));
  Put32(r, 12, static_cast<DWORD>(y));
  Put32(r, 16, static_cast<DWORD>(x + width));
  Put32(r, 20, static_cast<DWORD>(y + height));
  Put32(r, 24, static_cast<DWORD>(srcX));
  Put32(r, 28, static_cast<DWORD>(srcY));
  Put32(r, 32, srcWidth);
  Put32(r, 36, rows);
  Put32(r, 40, static_cast<DWORD>(x));
  Put32(r, 44, static_cast<DWORD>(y));
  Put32(r, 48, static_cast<DWORD>(width));
  Put32(r, 52, static_cast<DWORD>(height));
  for (DWORD i = 0; i < paletteBytes / 3; ++i) {
    DWORD c = src.palette[i];
    r[56 + i * 3] = static_cast<BYTE>(c);
    r[57 + i * 3] = static_cast<BYTE>(c >> 8);
    r[58 + i * 3] = static_cast<BYTE>(c >> 16);
  }
  DWORD srcRowBytes = (srcWidth * bpp + 7) / 8;
  RowStream stream(src, rowBytes, rows, std::max(srcRowBytes, rowBytes));
  if (carry) stream.Copy(r + headBytes, 0, carry);

  if (sendNow && !carry && !src.bottomUp && src.stride == static_cast<LONG>(rowBytes)) {
    for (DWORD done = 0; done < rows;) {
      DWORD run = std::min(std::max<DWORD>(1, kDlFlushThreshold / rowBytes), rows - done);
      if (!DlLendRecord(s, src.bits + static_cast<SIZE_T>(done) * rowBytes, run * rowBytes)) {
        DlTakeBack(s, mark);
        return nullptr;
      }
      done += run;
    }
    return DlFlush(s) ? r : nullptr;
  }

  // Runs of whole rows; the stream is `carry` bytes ahead, and the last run
  // ends with that many zero bytes.
  DWORD perRun = std::max<DWORD>(1, kDlFlushThreshold / rowBytes);
  SIZE_T at = carry;
  for (DWORD done = 0; done < rows;) {
    DWORD run = std::min(perRun, rows - done);
    SIZE_T bytes = static_cast<SIZE_T>(run) * rowBytes;
    BYTE* block = DlAllocRecord(s, static_cast<DWORD>(bytes));
    if (!block) {
      // No header is left whose length is never met.
      DlTakeBack(s, mark);
      return nullptr;
    }
    stream.Copy(block, at, bytes);
    at += bytes;
    done += run;
  }
  if (sendNow && !DlFlush(s)) return nullptr;
  return r;
}

}  // namespace

BYTE* DlPutImage(OutStream* s, LONG x, LONG y, LONG width, LONG height, LONG srcX, LONG srcY, DWORD srcWidth,
                 DWORD rows, DWORD format, const DlImageSource& src) {
  bool raster = s->pdev && s->pdev->rasterMode != 0;
  return WriteImage(s, raster, x, y, width, height, srcX, srcY, srcWidth, rows, format, src, false);
}

BYTE* DlPutImageConverted(PdevRecord* pdev, LONG x, LONG y, LONG width, LONG height, LONG srcX, LONG srcY,
                          DWORD srcWidth, DWORD rows, DWORD format, const DlImageSource& src, bool sendNow) {
  OutStream* s = &pdev->out;
  const bool raster = pdev->rasterMode != 0;
  bool plain = pdev->printMethod == 5 || pdev->printMethod == 7 || pdev->apiUse || pdev->coreHook;
  bool mono = !pdev->colorMachine || pdev->color == 1;
  if (plain || !mono)
    return WriteImage(s, raster, x, y, width, height, srcX, srcY, srcWidth, rows, format, src, sendNow);
  // On monochrome output every image goes grey, whatever else its format
  // word carries (a block transfer's mark, host matching, a reduced image).
  if ((format & 0x0F) != kDlImage24) {
    // A palette image keeps its pixels; its colours become their grey.
    if (!src.palette || (format & kDlImageNoPalette))
      return WriteImage(s, raster, x, y, width, height, srcX, srcY, srcWidth, rows, format, src, sendNow);
    DWORD greys[256];
    const DWORD entries = PaletteEntries(format);
    for (DWORD i = 0; i < entries; ++i) {
      const DWORD c = src.palette[i];
      const DWORD v = (((c >> 16) & 0xFF) * 306 + ((c >> 8) & 0xFF) * 601 + (c & 0xFF) * 117) >> 10;
      greys[i] = v * 0x010101;
    }
    DlImageSource greySrc = src;
    greySrc.palette = greys;
    return WriteImage(s, raster, x, y, width, height, srcX, srcY, srcWidth, rows, format, greySrc, sendNow);
  }
  // 24-bit pixels (blue, green, red) to grey bytes.
  DWORD greyRow = DlRowBytes(srcWidth, 8);
  std::vector<BYTE> grey;
  try {
    grey.assign(static_cast<SIZE_T>(greyRow) * rows, 0);
  } catch (...) {
    return nullptr;
  }
  for (DWORD row = 0; row < rows; ++row) {
    SIZE_T memRow = src.bottomUp ? rows - 1 - row : row;
    const BYTE* in = src.bits + static_cast<SSIZE_T>(memRow) * src.stride;
    BYTE* out = grey.data() + static_cast<SIZE_T>(row) * greyRow;
    for (DWORD px = 0; px < srcWidth; ++px) {
      DWORD b = in[3 * px], g = in[3 * px + 1], r = in[3 * px + 2];
      out[px] = static_cast<BYTE>((r * 306 + g * 601 + b * 117) >> 10);
    }
  }
  DlImageSource greySrc{grey.data(), static_cast<LONG>(greyRow), false, nullptr};
  DWORD greyFormat = (format & ~DWORD{0x1F}) | kDlImageGrey | kDlImage8;
  return WriteImage(s, raster, x, y, width, height, srcX, srcY, srcWidth, rows, greyFormat, greySrc, sendNow);
}
