// Stand-in of the maker's scan-control library (KTWlibc.dll). It works on the
// page or band a scan job hands it: libExecute prints the side's imprint
// texts into the image a slice at a time, and libGetImage delivers what the
// side block asks for: a DIB in a new global block, or an image file (a
// bitmap file of the whole page, or a portable anymap written band by band).
// standins/scanner.md describes the formats.
// Tests steer libExecute and read what happened through the KtwLib... exports.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "scanner/common/handle_word.h"
#include "scanner/records/process_param.h"
#include "standins/scan_control/imprint_font.h"
#include "standins/scan_control/scan_control_sim.h"

#define KTW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr DWORD kFinished = 0x2380, kRunning = 0x2381, kFinishedWarning = 0x2382, kRunningWarning = 0x2383;

struct Lib {
  ScnLibImage image{};
  ScnBandInfo band{};
  bool has_image = false;
  DWORD low = 0, high = 0;
  DWORD side[kScnSideWords] = {};
  DWORD lines = 0, done = 0, slices = 0;
  bool cancelled = false;
  KtwLibBehaviour behaviour{};
  KtwLibStats stats{};
  HANDLE file = INVALID_HANDLE_VALUE;  // the anymap being written band by band
  DWORD file_lines = 0;
  DWORD height_at = 0;  // offset of the height field in its header
};

Lib& L() {
  static Lib lib;
  return lib;
}

// ---- the image the library works on

struct Locked {
  HGLOBAL handle = nullptr;
  BYTE* data = nullptr;
  SIZE_T size = 0;
  explicit Locked(DWORD word) : handle(ScnWordHandle(word)) {
    if (!handle) return;
    size = GlobalSize(handle);
    data = size ? static_cast<BYTE*>(GlobalLock(handle)) : nullptr;
  }
  ~Locked() {
    if (data) GlobalUnlock(handle);
  }
};

DWORD Bits(const ScnLibImage& image) { return image.w[scnproc::kOutputBits]; }
DWORD Width(const ScnLibImage& image) { return image.w[scnproc::kWidth]; }

// Palette entry i as red, green, blue.
void PaletteRgb(const ScnLibImage& image, DWORD i, BYTE rgb[3]) {
  const DWORD word = image.w[scnproc::kPalette + 2 + 2 * (i & 0xFF)];
  rgb[0] = static_cast<BYTE>(word >> 8);
  rgb[1] = static_cast<BYTE>(word >> 16);
  rgb[2] = static_cast<BYTE>(word >> 24);
}

void SetPixel(BYTE* line, DWORD x, DWORD bits, const BYTE colour[3], BYTE index) {
  switch (bits) {
    case 1:
      if (index & 1)
        line[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      else
        line[x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
      break;
    case 4:
      line[x / 2] = x % 2 ? static_cast<BYTE>((line[x / 2] & 0xF0) | (index & 0x0F))
                          : static_cast<BYTE>((line[x / 2] & 0x0F) | (index & 0x0F) << 4);
      break;
    case 8:
      line[x] = index;
      break;
    default:
      std::memcpy(line + 3 * x, colour, 3);
      break;
  }
}

// Prints the enabled areas' texts into the lines of the band that they cross.
void DrawImprints(Lib& lib) {
  const ScnLibImage& image = lib.image;
  const ScnBandInfo& band = lib.band;
  const DWORD bpl = band.bytes_per_line, bits = Bits(image), width = Width(image);
  if (bpl == 0 || width == 0) return;
  Locked page(band.handle);
  if (!page.data) return;
  const DWORD lines = static_cast<DWORD>(std::min<SIZE_T>(band.bytes, page.size) / bpl);
  const DWORD scale = std::max<DWORD>(1, image.w[scnproc::kXResolution] / 150);
  for (DWORD i = 0; i < scnside::kAreaCount; ++i) {
    const BYTE* area = ScnImprintArea(lib.side, i);
    if (ScnGetWord(area, scnarea::kEnabled) == 0) continue;
    const auto x0 = static_cast<LONG>(ScnGetWord(area, scnarea::kX));
    const auto y0 = static_cast<LONG>(ScnGetWord(area, scnarea::kY));
    const BYTE index = area[scnarea::kColour];
    const BYTE colour[3] = {static_cast<BYTE>(area[scnarea::kRed] ? 255 : 0),
                            static_cast<BYTE>(area[scnarea::kGreen] ? 255 : 0),
                            static_cast<BYTE>(area[scnarea::kBlue] ? 255 : 0)};
    const char* text = reinterpret_cast<const char*>(area + scnarea::kResult);
    for (DWORD k = 0; k < scnarea::kTextBytes - 1 && text[k]; ++k) {
      const uint8_t* rows = KtwGlyphRows(text[k]);
      for (DWORD gy = 0; gy < 7 * scale; ++gy) {
        const LONG y = y0 + static_cast<LONG>(gy) - static_cast<LONG>(band.first_line);
        if (y < 0 || static_cast<DWORD>(y) >= lines) continue;
        BYTE* line = page.data + static_cast<size_t>(y) * bpl;
        for (DWORD gx = 0; gx < 5 * scale; ++gx) {
          if (!(rows[gy / scale] & (0x10 >> (gx / scale)))) continue;
          const LONG x = x0 + static_cast<LONG>((6 * k) * scale + gx);
          if (x < 0 || static_cast<DWORD>(x) >= width) continue;
          if ((static_cast<unsigned long long>(x) * bits + bits + 7) / 8 > bpl) continue;
          SetPixel(line, static_cast<DWORD>(x), bits, colour, index);
        }
      }
    }
  }
}

// ---- output images

void Put16(std::vector<BYTE>& v, size_t at, DWORD x) {
  v[at] = static_cast<BYTE>(x);
  v[at + 1] = static_cast<BYTE>(x >> 8);
}
void Put32(std::vector<BYTE>& v, size_t at, DWORD x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<BYTE>(x >> (8 * i));
}

// The DIB header and palette of the band's image.
void FillDibHeader(const Lib& lib, DWORD width, DWORD lines, DWORD row, DWORD colours,
                   std::vector<BYTE>* out) {
  const ScnLibImage& image = lib.image;
  std::vector<BYTE>& d = *out;
  Put32(d, 0, 40);
  Put32(d, 4, width);
  Put32(d, 8, lines);
  Put16(d, 12, 1);
  Put16(d, 14, Bits(image));
  Put32(d, 20, row * lines);
  Put32(d, 24, (image.w[scnproc::kXResolution] * 10000 + 127) / 254);
  Put32(d, 28, (image.w[scnproc::kYResolution] * 10000 + 127) / 254);
  Put32(d, 32, colours);
  for (DWORD i = 0; i < colours; ++i) {
    BYTE rgb[3];
    PaletteRgb(image, i, rgb);
    d[40 + 4 * i] = rgb[2];
    d[41 + 4 * i] = rgb[1];
    d[42 + 4 * i] = rgb[0];
  }
}

// The band's lines as a DIB's bottom-up rows of `row` bytes.
void CopyDibRows(const Lib& lib, const BYTE* page, DWORD lines, DWORD row, BYTE* rows) {
  const DWORD bits = Bits(lib.image), width = Width(lib.image), bpl = lib.band.bytes_per_line;
  const DWORD copy = std::min(row, bpl);
  for (DWORD y = 0; y < lines; ++y) {
    const BYTE* from = page + static_cast<size_t>(y) * bpl;
    BYTE* to = rows + static_cast<size_t>(lines - 1 - y) * row;
    if (bits == 24) {
      for (DWORD x = 0; x < width && 3 * x + 2 < bpl; ++x) {
        to[3 * x] = from[3 * x + 2];
        to[3 * x + 1] = from[3 * x + 1];
        to[3 * x + 2] = from[3 * x];
      }
    } else {
      std::memcpy(to, from, copy);
    }
  }
}

struct DibShape {
  DWORD width = 0, lines = 0, row = 0, colours = 0;
};

// The shape of the band's DIB; false when the band is not one it converts.
bool ShapeOf(const Lib& lib, SIZE_T pageSize, DibShape* s) {
  const ScnLibImage& image = lib.image;
  const DWORD bits = Bits(image), bpl = lib.band.bytes_per_line;
  if ((bits != 1 && bits != 4 && bits != 8 && bits != 24) || bpl == 0) return false;
  s->width = Width(image);
  s->lines = static_cast<DWORD>(std::min<SIZE_T>(lib.band.bytes, pageSize) / bpl);
  s->row = (s->width * bits + 31) / 32 * 4;
  s->colours = bits == 24 ? 0 : std::min<DWORD>(image.w[scnproc::kPalette], 1u << bits);
  return true;
}

// A packed DIB of the band: header, palette and bottom-up rows.
bool MakeDib(const Lib& lib, std::vector<BYTE>* out) {
  Locked page(lib.band.handle);
  DibShape s;
  if (!page.data || !ShapeOf(lib, page.size, &s)) return false;
  out->assign(40 + 4 * s.colours + static_cast<size_t>(s.row) * s.lines, 0);
  FillDibHeader(lib, s.width, s.lines, s.row, s.colours, out);
  CopyDibRows(lib, page.data, s.lines, s.row, out->data() + 40 + 4 * s.colours);
  return true;
}

// The same DIB made in the band's own block, which then holds the DIB instead
// of the page: a large page is held once, never beside a copy. The block grows
// by the header, the rows move up behind it and turn bottom-up in place. Null
// (and the block as it was) when the band is not one it converts or its rows
// are not a DIB's row length; the caller then makes the DIB in a new block.
HGLOBAL MakeDibInPlace(Lib& lib, DWORD* bytes) {
  HGLOBAL h = ScnWordHandle(lib.band.handle);
  const SIZE_T held = h ? GlobalSize(h) : 0;
  DibShape s;
  if (!held || !ShapeOf(lib, held, &s) || s.row != lib.band.bytes_per_line) return nullptr;
  std::vector<BYTE> header(40 + 4 * s.colours, 0);
  FillDibHeader(lib, s.width, s.lines, s.row, s.colours, &header);
  const size_t body = static_cast<size_t>(s.row) * s.lines, size = header.size() + body;
  if (size > 0xFFFFFFFFu) return nullptr;
  if (size > held && !GlobalReAlloc(h, size, GMEM_MOVEABLE)) return nullptr;
  auto* d = static_cast<BYTE*>(GlobalLock(h));
  if (!d) return nullptr;
  const bool rgb = Bits(lib.image) == 24;
  const DWORD pixels = rgb ? std::min(s.width, s.row / 3) : 0;
  // Each row from the page's order into the DIB's: red and blue swapped, the
  // bytes past the last pixel cleared (as a new block's are).
  auto turn = [&](BYTE* r) {
    if (!rgb) return;
    for (DWORD x = 0; x < pixels; ++x) std::swap(r[3 * x], r[3 * x + 2]);
    std::memset(r + 3 * pixels, 0, s.row - 3 * pixels);
  };
  const size_t head = header.size(), row = s.row;
  if (head <= row) {
    // In one pass, from the outer rows in: rows y and z are read, then each
    // written where the other's DIB row lies, `head` bytes further on. That
    // write covers the head of row y + 1, which is kept aside first.
    std::vector<BYTE> top(row), bottom(row), carry(head);
    for (DWORD y = 0, z = s.lines - 1; s.lines && y <= z; ++y, --z) {
      const BYTE* from = d + y * row;
      if (y) {
        std::memcpy(top.data(), carry.data(), head);
        std::memcpy(top.data() + head, from + head, row - head);
      } else {
        std::memcpy(top.data(), from, row);
      }
      if (z != y) std::memcpy(bottom.data(), d + z * row, row);
      if (y + 1 < z) std::memcpy(carry.data(), d + (y + 1) * row, head);
      turn(top.data());
      std::memcpy(d + head + z * row, top.data(), row);
      if (z == y) break;
      turn(bottom.data());
      std::memcpy(d + head + y * row, bottom.data(), row);
    }
  } else {
    // A header longer than a row (a palette beside narrow rows): the rows move
    // up first, then turn bottom-up.
    BYTE* rows = d + head;
    std::memmove(rows, d, body);
    std::vector<BYTE> spare(row);
    for (DWORD y = 0, z = s.lines - 1; s.lines && y <= z; ++y, --z) {
      BYTE* upper = rows + y * row;
      BYTE* lower = rows + z * row;
      turn(upper);
      if (y == z) break;
      turn(lower);
      std::memcpy(spare.data(), upper, row);
      std::memcpy(upper, lower, row);
      std::memcpy(lower, spare.data(), row);
    }
  }
  std::memcpy(d, header.data(), header.size());
  GlobalUnlock(h);
  if (size < held) GlobalReAlloc(h, size, GMEM_MOVEABLE);  // a block shrinks where it is
  *bytes = static_cast<DWORD>(size);
  return h;
}

// The same DIB made straight in a global block of its own, so that no second
// copy of a large page is held (null when the band is not one it converts).
HGLOBAL MakeDibBlock(const Lib& lib, DWORD* bytes) {
  Locked page(lib.band.handle);
  DibShape s;
  if (!page.data || !ShapeOf(lib, page.size, &s)) return nullptr;
  std::vector<BYTE> header(40 + 4 * s.colours, 0);
  FillDibHeader(lib, s.width, s.lines, s.row, s.colours, &header);
  const size_t size = header.size() + static_cast<size_t>(s.row) * s.lines;
  if (size > 0xFFFFFFFFu) return nullptr;
  HGLOBAL h = GlobalAlloc(GHND, size);
  auto* d = h ? static_cast<BYTE*>(GlobalLock(h)) : nullptr;
  if (!d) {
    if (h) GlobalFree(h);
    return nullptr;
  }
  std::memcpy(d, header.data(), header.size());
  CopyDibRows(lib, page.data, s.lines, s.row, d + header.size());
  GlobalUnlock(h);
  *bytes = static_cast<DWORD>(size);
  return h;
}

bool WriteAll(HANDLE f, const void* data, DWORD n) {
  DWORD written = 0;
  return WriteFile(f, data, n, &written, nullptr) && written == n;
}

std::string FileName(const Lib& lib) {
  const char* name = reinterpret_cast<const char*>(ScnSideBytes(lib.side) + scnside::kFileNameByte);
  size_t n = 0;
  while (n < scnside::kFileNameBytes - 1 && name[n]) ++n;
  return std::string(name, n);
}

DWORD WriteBitmapFile(Lib& lib) {
  if (lib.band.position != kScnBandWhole) return kKtwLibBadFormat;  // a bitmap needs the whole page
  std::vector<BYTE> dib;
  if (!MakeDib(lib, &dib)) return kKtwLibBadImage;
  DWORD colours = 0;
  std::memcpy(&colours, dib.data() + 32, 4);
  std::vector<BYTE> head(14, 0);
  head[0] = 'B';
  head[1] = 'M';
  Put32(head, 2, static_cast<DWORD>(14 + dib.size()));
  Put32(head, 10, 14 + 40 + 4 * colours);
  HANDLE f = CreateFileA(FileName(lib).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return kKtwLibFileFailed;
  const bool ok = WriteAll(f, head.data(), 14) && WriteAll(f, dib.data(), static_cast<DWORD>(dib.size()));
  CloseHandle(f);
  ++lib.stats.files_written;
  return ok ? 0u : static_cast<DWORD>(kKtwLibFileFailed);
}

void CloseAnymap(Lib& lib) {
  if (lib.file != INVALID_HANDLE_VALUE) CloseHandle(lib.file);
  lib.file = INVALID_HANDLE_VALUE;
  lib.file_lines = 0;
}

// One band of a portable anymap: P4 (1 bit, 1 black), P5 (gray) or P6 (colour).
DWORD WriteAnymapBand(Lib& lib) {
  const ScnLibImage& image = lib.image;
  const ScnBandInfo& band = lib.band;
  const DWORD bits = Bits(image), width = Width(image), bpl = band.bytes_per_line;
  const DWORD position = band.position;
  if (bpl == 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return kKtwLibBadImage;
  if (position == kScnBandFirst || position == kScnBandWhole) {
    CloseAnymap(lib);
    lib.file = CreateFileA(FileName(lib).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lib.file == INVALID_HANDLE_VALUE) return kKtwLibFileFailed;
    char head[64];
    const char* magic = bits == 1 ? "P4" : bits == 8 ? "P5" : "P6";
    const int n = std::snprintf(head, sizeof(head), "%s\n%u ", magic, static_cast<unsigned>(width));
    lib.height_at = static_cast<DWORD>(n);
    const int m = std::snprintf(head + n, sizeof(head) - n, "%-10u\n%s", 0u, bits == 1 ? "" : "255\n");
    if (!WriteAll(lib.file, head, static_cast<DWORD>(n + m))) return kKtwLibFileFailed;
  } else if (lib.file == INVALID_HANDLE_VALUE) {
    return kKtwLibBadImage;  // a later band without the first
  }
  Locked page(band.handle);
  if (!page.data && band.bytes) return kKtwLibBadImage;
  const DWORD lines = page.data ? static_cast<DWORD>(std::min<SIZE_T>(band.bytes, page.size) / bpl) : 0;
  const DWORD out_bytes = bits == 1 ? (width + 7) / 8 : bits == 8 ? width : 3 * width;
  std::vector<BYTE> row(out_bytes);
  for (DWORD y = 0; y < lines; ++y) {
    const BYTE* from = page.data + static_cast<size_t>(y) * bpl;
    for (DWORD x = 0; x < width; ++x) {
      if (bits == 1) {
        if (x % 8 == 0) row[x / 8] = 0;
        if ((x / 8 < bpl) && !(from[x / 8] & (0x80 >> (x % 8))))
          row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      } else if (bits == 8) {
        row[x] = x < bpl ? from[x] : 0;
      } else if (bits == 4) {
        const BYTE index = x / 2 < bpl ? (x % 2 ? from[x / 2] & 0x0F : from[x / 2] >> 4) : 0;
        PaletteRgb(image, index, row.data() + 3 * x);
      } else if (3 * x + 2 < bpl) {
        std::memcpy(row.data() + 3 * x, from + 3 * x, 3);
      }
    }
    if (!WriteAll(lib.file, row.data(), out_bytes)) return kKtwLibFileFailed;
  }
  lib.file_lines += lines;
  ++lib.stats.bands_written;
  if (position == kScnBandLast || position == kScnBandWhole) {
    char height[16];
    std::snprintf(height, sizeof(height), "%-10u", static_cast<unsigned>(lib.file_lines));
    SetFilePointer(lib.file, static_cast<LONG>(lib.height_at), nullptr, FILE_BEGIN);
    const bool ok = WriteAll(lib.file, height, 10);
    CloseAnymap(lib);
    ++lib.stats.files_written;
    if (!ok) return kKtwLibFileFailed;
  }
  return 0;
}

}  // namespace

KTW_EXPORT DWORD WINAPI libInitControl(const char* folder) {
  ++L().stats.init;
  if (!folder) return kKtwLibBadImage;
  const size_t n = std::strlen(folder);
  return n >= 9 && std::strcmp(folder + n - 9, "ScanCtrl\\") == 0 ? 0u
                                                                  : static_cast<DWORD>(kKtwLibFileFailed);
}

KTW_EXPORT DWORD WINAPI libAdjustLibrary(DWORD* side) {
  ++L().stats.adjust;
  return side ? 0u : static_cast<DWORD>(kKtwLibBadImage);
}

KTW_EXPORT DWORD WINAPI libDiscardControl() {
  Lib& lib = L();
  ++lib.stats.discard;
  CloseAnymap(lib);
  lib.has_image = false;
  return 0;
}

KTW_EXPORT DWORD WINAPI libSetMotion(DWORD* side) {
  Lib& lib = L();
  ++lib.stats.set_motion;
  if (!side) return kKtwLibBadImage;
  std::memcpy(lib.side, side, sizeof(lib.side));
  return 0;
}

KTW_EXPORT DWORD WINAPI libSetImage(ScnLibImage* image, ScnBandInfo* band, DWORD low, DWORD high) {
  Lib& lib = L();
  ++lib.stats.set_image;
  lib.has_image = false;
  if (!image || !band || band->bytes_per_line == 0) return kKtwLibBadImage;
  const DWORD bits = Bits(*image);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return kKtwLibBadImage;
  HGLOBAL h = ScnWordHandle(band->handle);
  if (band->bytes && (!h || GlobalSize(h) < band->bytes)) return kKtwLibBadImage;
  lib.image = *image;
  lib.band = *band;
  lib.has_image = true;
  lib.low = low;
  lib.high = high;
  lib.lines = band->bytes / band->bytes_per_line;
  lib.done = lib.slices = 0;
  lib.cancelled = false;
  lib.stats.last_position = band->position;
  return 0;
}

KTW_EXPORT DWORD WINAPI libExecute(DWORD* progress) {
  Lib& lib = L();
  ++lib.stats.execute;
  if (!lib.has_image) return kKtwLibBadImage;
  ++lib.slices;
  if (lib.behaviour.fail_at_slice && lib.slices == lib.behaviour.fail_at_slice) return kKtwLibFailed;
  if (lib.done == 0 && !lib.behaviour.never_finish) DrawImprints(lib);
  const DWORD slice = lib.behaviour.lines_per_slice ? lib.behaviour.lines_per_slice : 64;
  if (!lib.behaviour.never_finish) lib.done = std::min(lib.lines, lib.done + slice);
  const bool finished = lib.done >= lib.lines && !lib.behaviour.never_finish;
  if (progress) {
    const unsigned long long span = lib.high > lib.low ? lib.high - lib.low : 0;
    *progress = static_cast<DWORD>(lib.low + (lib.lines ? span * lib.done / lib.lines : span));
  }
  if (finished) return lib.behaviour.warn ? kFinishedWarning : kFinished;
  return lib.behaviour.warn ? kRunningWarning : kRunning;
}

KTW_EXPORT DWORD WINAPI libCancel() {
  Lib& lib = L();
  ++lib.stats.cancel;
  lib.cancelled = true;
  CloseAnymap(lib);
  return 0;
}

KTW_EXPORT DWORD WINAPI libGetImage(ScnLibImage* image, ScnBandInfo* band) {
  Lib& lib = L();
  ++lib.stats.get_image;
  if (!image || !band || !lib.has_image) return kKtwLibBadImage;
  if (lib.cancelled) return 0;
  // A library that answers with more bytes than the block holds (for tests).
  if (lib.behaviour.inflate_bytes) band->bytes *= lib.behaviour.inflate_bytes;
  if (lib.side[scnside::kDibOutput]) {
    DWORD bytes = 0;
    HGLOBAL h = MakeDibInPlace(lib, &bytes);
    if (!h) h = MakeDibBlock(lib, &bytes);
    if (!h) return kKtwLibBadImage;
    // The DIB replaces the page in the band: in the page's own block, or in
    // a new one while the page stays the job's.
    band->handle = ScnHandleWord(h);
    band->bytes = bytes;
    ++lib.stats.dibs_made;
    return 0;
  }
  if (lib.side[scnside::kFileOutput]) {
    const DWORD format = ScnGetWord(ScnSideBytes(lib.side), scnside::kFileFormatByte);
    if (format == kKtwFormatBmp) return WriteBitmapFile(lib);
    if (format == kKtwFormatPnm) return WriteAnymapBand(lib);
    return kKtwLibBadFormat;
  }
  return 0;
}

KTW_EXPORT void WINAPI KtwLibSetBehaviour(const KtwLibBehaviour* behaviour) {
  L().behaviour = behaviour ? *behaviour : KtwLibBehaviour{};
}

KTW_EXPORT void WINAPI KtwLibGetStats(KtwLibStats* stats) {
  if (stats) *stats = L().stats;
}

KTW_EXPORT void WINAPI KtwLibReset() {
  Lib& lib = L();
  CloseAnymap(lib);
  lib = Lib();
}
