// The scanner object's parameter blocks, devices and memory budget.
#include "scanner/object/scanner_object.h"

#include <cstring>
#include <new>

#include "scanner/common/line_geometry.h"
#include "scanner/common/memory_probe.h"
#include "scanner/common/scan_status.h"

using namespace scnscan;

namespace {

// Builds the parameter blocks of a scan job, creates and destroys the device object and sizes a
// job's memory, all around one process-wide object. The profile module fills the scan block first;
// the process block is then derived from the scan block kept in that object, so the order matters.
// The budget reads both finished blocks. Static storage starts the object zeroed, so its flags are
// false and its pointers null until scoInitScannerObject runs.
ScnScannerObject g_object;

struct TypeBits {
  DWORD output, input, planar;
};

// False leaves `bits` untouched. On true the output bits are never zero, which ScnMakeProcessParam
// relies on when it divides by them. The two 8-colour types come in as three 1-bit planes and go
// out as 4-bit pixels.
bool BitsOf(DWORD type, TypeBits* bits) {
  switch (type) {
    case kScnTypeBiLevel:
    case kScnTypeHalftone:
      *bits = {1, 1, 0};
      return true;
    case kScnTypeGray:
      *bits = {8, 8, 0};
      return true;
    case kScnTypeColourBits:
    case kScnTypeColourHalftone:
      *bits = {4, 3, 1};
      return true;
    case kScnTypeColour:
      *bits = {24, 24, 0};
      return true;
    default:
      return false;
  }
}

// The palette of an image type: entry count, gray flag, 256 entries
// {index, red, green, blue, 4 zero bytes}.
void MakePalette(DWORD type, DWORD* palette) {
  std::memset(palette, 0, kScnPaletteWords * sizeof(DWORD));
  auto entry = [&](DWORD i, BYTE r, BYTE g, BYTE b) {
    // The index takes the low byte and blue the high one: gray entry 128 is 0x80808080, white at
    // index 1 is 0xFFFFFF01. The second word of the entry keeps the zero from the memset.
    palette[2 + 2 * i] = i | DWORD{r} << 8 | DWORD{g} << 16 | DWORD{b} << 24;
  };
  switch (type) {
    case kScnTypeBiLevel:
    case kScnTypeHalftone:
      palette[0] = 2;
      entry(0, 0, 0, 0);
      entry(1, 0xFF, 0xFF, 0xFF);
      break;
    case kScnTypeGray:
      palette[0] = 256;
      palette[1] = 1;
      for (DWORD i = 0; i < 256; ++i)
        entry(i, static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i));
      break;
    case kScnTypeColourBits:
    case kScnTypeColourHalftone:
      palette[0] = 8;
      // Bit 2 of the index is red, bit 1 green, bit 0 blue, so index 6 is yellow.
      // ScnMakeProcessParam composes its imprint colour codes with the same weights.
      for (DWORD i = 0; i < 8; ++i) entry(i, (i & 4) ? 0xFF : 0, (i & 2) ? 0xFF : 0, (i & 1) ? 0xFF : 0);
      break;
    default:
      break;
  }
}

}  // namespace

ScnScannerObject& ScnObject() { return g_object; }

// The table is viewed in place, so limits written through the pointer land in the record that
// scoOpen hands to the profile module.
ScnAreaLimitTable* ScnAreaLimits(ScnScannerObject& object) {
  return reinterpret_cast<ScnAreaLimitTable*>(object.device_info + scninfo::kAreaLimits);
}

DWORD ScnMakeScanParam(ScnScanParam* scan) {
  if (!scan || !g_object.pfc.make_scan) return kScnMissing;
  std::memset(scan, 0, sizeof(*scan));
  if (DWORD rc = g_object.pfc.make_scan(scan)) return rc;
  // The unrounded width must be saved before the next line replaces it; ScnMakeProcessParam takes
  // its own width from here.
  scan->w[kWidthBeforeRounding] = scan->w[kWidth];
  scan->w[kWidth] = ScnRoundWidth(scan->w[kWidth], scan->w[kImageType]);
  scan->w[kAdjusted] = 1;
  scan->w[kPreview] = 0;
  return kScnOk;
}

DWORD ScnPresetCounterText(DWORD* side) {
  if (!side) return kScnMissing;
  BYTE* b = ScnSideBytes(side);
  if (ScnGetWord(g_object.device_info, scninfo::kCounterPreset) == 1) {
    side[scnside::kCounterMode] = 4;
    std::memcpy(b + scnside::kCounterText1Byte, g_object.counter_text[0], scnside::kCounterText2Byte - 40);
    std::memcpy(b + scnside::kCounterText2Byte, g_object.counter_text[1], scnside::kAreasByte - 1064);
  }
  for (DWORD i = 0; i < scnside::kAreaCount; ++i) {
    BYTE* sample = ScnImprintArea(side, i) + scnarea::kSample;
    std::memset(sample, 0, scnarea::kSampleBytes);
    std::memcpy(sample, "888888", 6);
  }
  return kScnOk;
}

DWORD ScnMakeProcessParam(ScnProcessParam* process) {
  if (!process || !g_object.pfc.make_process) return kScnMissing;
  std::memset(process, 0, sizeof(*process));
  if (DWORD rc = g_object.pfc.make_process(process)) return rc;
  // Read from the shared object, not from an argument: a scan block made elsewhere has no effect
  // here.
  const ScnScanParam& scan = g_object.scan;
  const DWORD type = scan.w[kImageType];
  TypeBits bits{};
  if (!BitsOf(type, &bits)) return kScnBadImageType;
  DWORD* p = process->w;
  p[scnproc::kType] = type;
  p[scnproc::kXResolution] = scan.w[kXResolution];
  p[scnproc::kYResolution] = scan.w[kYResolution];
  p[scnproc::kLines] = scan.w[kLength];
  p[scnproc::kOutputBits] = bits.output;
  p[scnproc::kInputBits] = bits.input;
  p[scnproc::kPlanar] = bits.planar;
  p[scnproc::kAlignment] = 32;
  p[scnproc::kReverse] = scan.w[kReverse];
  p[scnproc::kBackground] = p[scnproc::kBackground + 1] = 0;
  MakePalette(type, p + scnproc::kPalette);
  p[scnproc::kWidth] = scan.w[kWidthBeforeRounding];
  p[scnproc::kLinesCopy] = scan.w[kLength];
  p[scnproc::kBand] = 1;
  for (DWORD i = 1; i < 8; ++i) p[scnproc::kBand + i] = 0;
  p[scnproc::kBytesPerLine] = ScnBytesPerLineEx(p[scnproc::kWidth], bits.output, 32, FALSE);
  // Padding counts as pixels: 1000 pixels at 1 bit need 125 bytes, aligned to 128, which gives
  // 1024. The 64-bit product keeps long lines from wrapping.
  p[scnproc::kPixels] = static_cast<DWORD>(p[scnproc::kBytesPerLine] * 8ull / bits.output);
  // The colour index of each imprint area, from the front side's colour flags.
  for (DWORD i = 0; i < scnside::kAreaCount; ++i) {
    const BYTE* front = ScnImprintArea(process->Side(0), i);
    BYTE code;
    switch (type) {
      case kScnTypeBiLevel:
      case kScnTypeHalftone:
        code = front[scnarea::kRed] ? 1 : 0;
        break;
      case kScnTypeGray:
        code = front[scnarea::kRed];
        break;
      case kScnTypeColourBits:
      case kScnTypeColourHalftone:
        code = static_cast<BYTE>((front[scnarea::kRed] ? 4 : 0) + (front[scnarea::kGreen] ? 2 : 0) +
                                 (front[scnarea::kBlue] ? 1 : 0));
        break;
      default:
        code = front[scnarea::kColour];
        break;
    }
    // Full colour keeps the index the profile module supplied. For the other types the back side
    // gets the front's code, whatever its own flags say.
    if (type != kScnTypeColour) {
      ScnImprintArea(process->Side(0), i)[scnarea::kColour] = code;
      ScnImprintArea(process->Side(1), i)[scnarea::kColour] = code;
    }
  }
  ScnPresetCounterText(process->Side(0));
  ScnPresetCounterText(process->Side(1));
  return kScnOk;
}

DWORD ScnCreateDevice(const BYTE* open_block, ScnDevice** out) {
  *out = nullptr;
  DWORD type = 0;
  std::memcpy(&type, open_block + 4, 4);
  ScnDevice* device = nullptr;
  if (type <= 1)
    device = new (std::nothrow) ScnDevice();
  else if (type == 2)
    device = new (std::nothrow) ScnVendorDevice();
  // Covers an unknown type as well as a failed allocation, and so keeps the index into the three
  // transport handles within 0 to 2.
  if (!device) return kScnNotSupported;
  if (DWORD rc = device->Init(open_block, g_object.transport[type])) {
    ScnDestroyDevice(&device);
    return rc;
  }
  *out = device;
  return kScnOk;
}

void ScnDestroyDevice(ScnDevice** device) {
  if (!device || !*device) return;
  (*device)->Terminate();
  delete *device;
  *device = nullptr;
}

DWORD ScnJobBudget(const ScnScanParam& scan, const ScnProcessParam& process) {
  const DWORD* p = process.w;
  const DWORD pixels =
      ScnPixelsPerLine(scan.w[kWidth], p[scnproc::kInputBits], p[scnproc::kAlignment], FALSE);
  const DWORD bytes = ScnBytesPerLineEx(pixels, p[scnproc::kOutputBits], p[scnproc::kAlignment], FALSE);
  // Room for two images of the full length, computed in 64 bits. With 14,880 bytes a line, 7,016
  // lines want 208,796,160 bytes; 10,205 lines want 303,700,800 and are cut to the ceiling of
  // 268,435,456, which also makes the cast below lossless.
  unsigned long long want = 2ull * scan.w[kLength] * bytes;
  if (want > kScnBudgetCeiling) want = kScnBudgetCeiling;
  return ScnProbeMemory(static_cast<DWORD>(want));
}
