// The scan parameters: 209 little-endian words that the profile module fills
// for a job and the scanner object, the device and the job adjust. Only the
// words named here are read or written by the library.
#pragma once

#include "platform/win32.h"

constexpr DWORD kScnScanWords = 209;

struct ScnScanParam {
  DWORD w[kScnScanWords];
};
static_assert(sizeof(ScnScanParam) == 836, "the scan parameter block is 836 bytes");

// Word numbers.
namespace scnscan {
enum : DWORD {
  kTransferMode = 0,  // 1: the device waits for its first data before reading
  kPage20 = 1,        // MODE SELECT page 0x20 byte 6 is 1 when this word is 0
  kAdjusted = 2,      // set to 1 when the scanner object has adjusted the block
  kPage25 = 3,        // MODE SELECT page 0x25 byte 6
  kScanning = 4,      // cleared when a size transfer starts or a transfer stops
  kFeeder = 76,       // feeder in use (0 flatbed)
  kSideMode = 77,     // 0 one side, 2 both sides
  kBackSide = 78,     // one-sided jobs imprint the back-side block
  kFeederFlagA = 79,
  kFeederFlagB = 81,
  kFeederWords = 8,  // words 76-83
  kPreview = 94,
  kWindowFirst = 95,  // the window part: words 95-194
  kWindowWords = 100,
  kDetection = 96,  // size detection: 0 none, 1 first page, 2 every page
  kXResolution = 97,
  kYResolution = 98,
  kPage03 = 99,
  kLeft = 100,  // window offsets and size in pixels at the resolution
  kTop = 101,
  kWidth = 102,  // rounded for the device
  kLength = 103,
  kBrightness = 104,
  kThreshold = 105,
  kContrast = 106,
  kImageType = 107,
  kHalftone = 108,     // 99: the built-in pattern
  kCompressOn = 109,   // vendor: compression for the bit types
  kCompression = 110,  // vendor: compression choice for the other types
  kReverse = 111,
  kBitOrder = 112,
  kByte50Bits = 113,
  kByte50Code = 114,
  kByte53Flag = 117,
  kByte53Code = 118,
  kByte56 = 119,
  kByte58 = 120,
  kByte59 = 121,
  kByte61 = 122,
  kByte62 = 123,
  kWidthBeforeRounding = 124,
  kAreas = 125,  // four area records of 14 words (standard device)
  kAreaWords = 14,
  kReadWhole = 195,   // 0: a page in one device read
  kReadBudget = 196,  // 0: reads of word 197 bytes; else word 197 reads per page
  kReadAmount = 197,
  kPreviewPlanes = 203,  // 3: the preview arrives in colour planes
};
}  // namespace scnscan

// Image types of the scan (word 107) and of the process parameters.
enum : DWORD {
  kScnTypeBiLevel = 0,
  kScnTypeHalftone = 1,
  kScnTypeGray = 2,
  kScnTypeColourBits = 3,  // eight colours, three 1-bit planes
  kScnTypeColourHalftone = 4,
  kScnTypeColour5 = 5,
  kScnTypeColour6 = 6,
  kScnTypeColour = 7,  // full colour, 24 bits
};

// SCSI image composition of a type (SET WINDOW byte 33).
DWORD ScnImageComposition(DWORD type);
// Bits per pixel the device delivers: 1, 8, 3 (planes) or 24.
DWORD ScnDeviceBits(DWORD type);
// Width in pixels rounded as the device's lines want it: to 4 pixels for the
// gray and full-colour types, to 32 for the others.
DWORD ScnRoundWidth(DWORD width, DWORD type);
