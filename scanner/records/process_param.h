// The process parameters and the records a job exchanges with the
// scan-control library: a 536-word header (the library image block, the band
// block and four spare words), then the side blocks of the front and the back.
// Every field is a little-endian 32-bit word or a byte field; a memory block
// travels as the 32-bit handle word of the global heap (see handle_word.h).
#pragma once

#include <cstring>

#include "platform/win32.h"

constexpr DWORD kScnHeaderWords = 536;
constexpr DWORD kScnSideBytes = 8764;
constexpr DWORD kScnSideWords = kScnSideBytes / 4;
constexpr DWORD kScnProcessWords = kScnHeaderWords + 2 * kScnSideWords;
constexpr DWORD kScnLibImageWords = 528;
constexpr DWORD kScnPaletteWords = 514;

struct ScnProcessParam {
  DWORD w[kScnProcessWords];
  DWORD* Side(DWORD side) { return w + kScnHeaderWords + (side ? kScnSideWords : 0); }
  const DWORD* Side(DWORD side) const { return w + kScnHeaderWords + (side ? kScnSideWords : 0); }
};
static_assert(sizeof(ScnProcessParam) == 19672, "the process parameter block is 19,672 bytes");

// Header words; words 0-527 are the library image block, 528-535 the band block.
namespace scnproc {
enum : DWORD {
  kType = 0,
  kXResolution = 1,
  kYResolution = 2,
  kPixels = 3,  // pixels per aligned line
  kLines = 4,
  kOutputBits = 5,  // 1, 4, 8 or 24
  kInputBits = 6,   // 1, 3 (planes), 8 or 24
  kPlanar = 7,
  kAlignment = 8,  // line alignment in bits (32)
  kReverse = 9,
  kBackground = 10,  // words 10 and 11: the background palette entry
  kPalette = 12,     // words 12-525: count, gray flag, 256 entries of 8 bytes
  kWidth = 526,      // width in pixels before alignment
  kLinesCopy = 527,
  kBand = 528,
  kBytesPerLine = 531,
  kImageHandle = 533,
};
}  // namespace scnproc

// The library image block: words 0-527 of the process parameters.
struct ScnLibImage {
  DWORD w[kScnLibImageWords];
};

// The band block: the image (or the band of it) that the library works on.
struct ScnBandInfo {
  DWORD position;    // 1 first, 2 middle, 4 last, 5 first and last
  DWORD first_line;  // of the band within the page
  DWORD lines;
  DWORD bytes_per_line;
  DWORD bytes;
  DWORD handle;  // handle word of the movable block that holds the image
  DWORD line_capacity;
  DWORD byte_capacity;
};
static_assert(sizeof(ScnBandInfo) == 32, "eight words");

enum : DWORD {
  kScnBandFirst = 1,
  kScnBandMiddle = 2,
  kScnBandLast = 4,
  kScnBandWhole = 5,
};

// Words and byte offsets of a side block.
namespace scnside {
enum : DWORD {
  kHasAreas = 0,  // words 0-2: all zero when the side has no imprint area
  kImprintOn = 4,
  kDibOutput = 5,   // the library makes a DIB
  kFileOutput = 6,  // the library writes a file
  kFillMode = 7,    // 1 or 3: the page data end at the bottom of the page
  kCounterMode = 9,
  kCounterText1Byte = 40,
  kCounterText2Byte = 1064,
  kAreasByte = 2088,
  kAreaBytes = 1124,
  kAreaCount = 5,
  kFileNameByte = 7708,
  kFileNameBytes = 260,
  kFileFormatByte = 8732,
};
}  // namespace scnside

// Byte offsets of an imprint area.
namespace scnarea {
enum : DWORD {
  kEnabled = 0,
  kKind = 4,  // 0 date and time, 1 fixed text, 2 counter up, 3 counter down
  kTemplate = 8,
  kFixedText = 272,
  kSample = 536,  // the counter sample text
  kStart = 568,
  kStep = 572,
  kX = 576,
  kY = 580,
  kResult = 588,
  kColour = 1116,
  kRed = 1117,
  kGreen = 1118,
  kBlue = 1119,
  kTextBytes = 264,
  kSampleBytes = 32,
};
}  // namespace scnarea

inline BYTE* ScnSideBytes(DWORD* side) { return reinterpret_cast<BYTE*>(side); }
inline const BYTE* ScnSideBytes(const DWORD* side) { return reinterpret_cast<const BYTE*>(side); }
inline BYTE* ScnImprintArea(DWORD* side, DWORD i) {
  return ScnSideBytes(side) + scnside::kAreasByte + scnside::kAreaBytes * i;
}
// Words of a byte record, copied so that no alignment is assumed.
inline DWORD ScnGetWord(const BYTE* p, DWORD offset) {
  DWORD v;
  std::memcpy(&v, p + offset, 4);
  return v;
}
inline void ScnPutWord(BYTE* p, DWORD offset, DWORD v) { std::memcpy(p + offset, &v, 4); }

// The caller's image frame: a size in pixels and, after detection, offsets.
struct ScnImageFrame {
  DWORD reserved0;
  DWORD unit;  // 2: pixels
  DWORD width;
  DWORD reserved3;
  DWORD length;
  DWORD reserved5;
  DWORD left;
  DWORD reserved7;
  DWORD top;
  DWORD reserved9;
};
static_assert(sizeof(ScnImageFrame) == 40, "ten words");
constexpr DWORD kScnUnitPixels = 2;

// Transfer operations of a job.
enum : DWORD {
  kScnOpSize = 0,
  kScnOpPreview = 1,
  kScnOpDib = 2,
  kScnOpFile = 3,
  kScnOpMemory = 4,
};
