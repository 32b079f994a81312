/*
 * Translates the settings held in the PDEV into the two records the graphics engine asks for when
 * a device is enabled. PdevReadSettings must have run first, since both fill functions read the
 * resolution, colour and mode fields it sets. Each builds its record in a local variable and
 * copies it out at the end, cut to the caller's size. They also write back to the PDEV: the
 * surface size from one, the default palette from the other. The small lookups turn resolutions
 * into halftone codes, codes into dither cells, and code pages into charsets.
 */
#include "gr64/pdev/gdi_info.h"

#include <algorithm>
#include <cstring>

#include "gr64/pdev/pdev_record.h"

namespace {

// Searched in both directions; each charset and each code page occurs once, so the first match is
// the only one.
struct CharsetPage {
  BYTE charset;
  UINT codePage;
};
const CharsetPage kCharsets[] = {
    {0, 1252},   {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950},  {177, 1255},
    {178, 1256}, {161, 1253}, {162, 1254}, {186, 1257}, {238, 1250}, {204, 1251}, {222, 874},
};

// Indexed by the engine's HT_PATSIZE codes, where the plain and the _M form of a size are
// neighbours: codes 6 and 7 both mean a cell of 8.
const USHORT kDitherSizes[16] = {2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 16, 16};

// Chromaticities (x, y, luminance) and dye values in 1/10,000.
const COLORINFO kColorInfo = {
    {6380, 3350, 0},
    {2345, 6075, 0},
    {1410, 932, 0},
    {2000, 2450, 0},
    {5210, 2100, 0},
    {4750, 5100, 0},
    {3127, 3290, 0},
    12500,
    12500,
    12500,
    585,
    120,
    0,
    0,
    0,
    10000,
};

constexpr WCHAR kDefaultDeviceFace[] = {0x660E, 0x671D, 0};  // the resident Mincho face

// Depth, halftone format and default palette all ask this one test, so that they agree on when the
// surface has one bit per pixel.
bool MonoRaster(const PdevRecord* p) { return p->rasterMode && p->colorProcess == 1 && p->color == 1; }

}  // namespace

BYTE PdevCharsetCodePage(UINT codePage) {
  for (const CharsetPage& c : kCharsets)
    if (c.codePage == codePage) return c.charset;
  // Zero is also the charset of code page 1252, so an unknown page is treated like that one.
  return 0;
}

UINT PdevCodePageOfCharset(BYTE charset) {
  for (const CharsetPage& c : kCharsets)
    if (c.charset == charset) return c.codePage;
  return 0;
}

UINT PdevCurrentCodePage() {
  USHORT oem = 0, ansi = 0;
  EngGetCurrentCodePage(&oem, &ansi);
  return ansi;
}

USHORT PdevDitherSize(ULONG patternSize) { return patternSize < 16 ? kDitherSizes[patternSize] : 0; }

ULONG PdevHalftonePatternSize(ULONG xres, ULONG yres, BOOL reduce) {
  ULONG r = std::min(xres, yres);
  ULONG code;
  // The limits are tested from the top down, which leaves 180 to 399 for the last branch. A device
  // of 600 by 1200 counts as 600 and gets the 8x8 pattern.
  if (r >= 2400)
    code = HT_PATSIZE_16x16_M;
  else if (r >= 1800)
    code = HT_PATSIZE_14x14_M;
  else if (r >= 1200)
    code = HT_PATSIZE_12x12_M;
  else if (r >= 900)
    code = HT_PATSIZE_10x10_M;
  else if (r >= 400)
    code = HT_PATSIZE_8x8_M;
  else if (r < 180)
    code = HT_PATSIZE_4x4_M;
  else
    code = HT_PATSIZE_6x6_M;
  // Two codes make one step in size, because the plain and _M forms alternate: 8x8_M is 7, and 5
  // is 6x6_M. The smallest result, 4x4_M, becomes 2x2_M.
  return reduce ? code - 2 : code;
}

void PdevFillGdiInfo(PdevRecord* p, void* out, ULONG size) {
  GDIINFO g;
  std::memset(&g, 0, sizeof g);
  const ULONG R = p->resolution;
  g.ulVersion = 0x500;
  g.ulTechnology = DT_RASPRINTER;
  // The engine reads a positive size as millimetres and a negative one as thousandths of a
  // millimetre. A width of 2000 tenths is reported as 200 here and as -200000 in the other branch.
  if (p->extPrintArea == 2) {
    g.ulHorzSize = static_cast<ULONG>(p->printableTenth[0] / 10);
    g.ulVertSize = static_cast<ULONG>(p->printableTenth[1] / 10);
  } else {
    g.ulHorzSize = static_cast<ULONG>(p->printableTenth[0] * -100);
    g.ulVertSize = static_cast<ULONG>(p->printableTenth[1] * -100);
  }
  g.ulHorzRes = static_cast<ULONG>(p->printableDots[0]);
  g.ulVertRes = static_cast<ULONG>(p->printableDots[1]);
  p->surfaceSize[0] = p->printableDots[0];
  p->surfaceSize[1] = p->printableDots[1];
  struct Depth {
    ULONG bits, planes, colors, palReg;
  } d;
  // Raster mode is tested before the colour process. The 8-bit form with three planes and the
  // 24-bit form with one plane both announce 24-bit colour.
  if (p->rasterMode)
    d = MonoRaster(p) ? Depth{1, 1, 2, 2} : Depth{8, 3, 0xFFFFFF, 0xFFFFFF};
  else if (p->colorProcess == 1)
    d = p->color == 2 ? Depth{1, 1, 8, 20} : Depth{1, 1, 2, 2};
  else if (p->colorProcess == 2)
    d = Depth{24, 1, 0xFFFFFF, 0xFFFFFF};
  else
    d = Depth{8, 3, 0xFFFFFF, 0xFFFFFF};
  g.cBitsPixel = d.bits;
  g.cPlanes = d.planes;
  g.ulNumColors = d.colors;
  g.ulNumPalReg = d.palReg;
  g.flRaster = 0;
  g.ulLogPixelsX = g.ulLogPixelsY = R;
  g.flTextCaps = TC_OP_CHARACTER | TC_OP_STROKE | TC_CP_STROKE | TC_CR_90 | TC_CR_ANY | TC_UA_ABLE |
                 TC_SO_ABLE | TC_VA_ABLE;
  g.ulAspectX = g.ulAspectY = R;
  // The diagonal is the resolution times the square root of two, in integers: 600 gives 848.
  g.ulAspectXY = R * 1414 / 1000;
  g.xStyleStep = 1;
  g.yStyleStep = 1;
  // At 600 dpi this is 24, so one unit of a line style spans 24 dots, about a 25th of an inch.
  g.denStyleStep = static_cast<LONG>(R / 25);
  g.ptlPhysOffset = POINTL{p->printableOffset[0], p->printableOffset[1]};
  g.szlPhysSize = SIZEL{p->paperDots[0], p->paperDots[1]};
  g.ciDevice = kColorInfo;
  g.ulDevicePelsDPI = 0;
  g.ulPrimaryOrder = PRIMARY_ORDER_CBA;
  ULONG ht = PdevHalftonePatternSize(R, R, FALSE);
  g.ulHTPatternSize = ht > 15 ? HT_PATSIZE_6x6_M : ht;
  // Outside raster mode a one-bit halftone also needs the oneBitSurface setting, besides colour
  // process 1 and monochrome.
  bool oneBit =
      MonoRaster(p) || (!p->rasterMode && p->oneBitSurface && p->colorProcess == 1 && p->color == 1);
  g.ulHTOutputFormat = oneBit ? HT_FORMAT_1BPP : HT_FORMAT_24BPP;
  g.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
  std::memcpy(out, &g, std::min<ULONG>(size, kGdiInfoMax));
}

// The new palette is stored both in the record and in the PDEV, which deletes it when it is
// disabled. The caller's buffer is not written when the palette fails.
BOOL PdevFillDevInfo(PdevRecord* p, void* out, ULONG size, ULONG patternSize) {
  DEVINFO d;
  std::memset(&d, 0, sizeof d);
  d.flGraphicsCaps =
      p->rasterMode
          ? (GCAPS_HALFTONE | GCAPS_COLOR_DITHER | GCAPS_MONO_DITHER)
          : (GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_HALFTONE);
  // Keeps the engine from spooling a metafile, either by setting or because a filter in the list
  // demands raw data.
  if (p->emfSpool == 0 || p->forceRaw) d.flGraphicsCaps |= GCAPS_DONTJOURNAL;
  if (p->color == 2 && p->colorMatching == 1 && p->icmType == 1) d.flGraphicsCaps |= GCAPS_ICM;
  BYTE charset = PdevCharsetCodePage(PdevCurrentCodePage());
  if (!p->rasterMode && p->language == 0 && p->defaultDeviceFont) {
    const LONG R = p->resolution;
    // This is 10.5 points in dots: at 600 dpi, 6300 / 72 gives a height of 87, and half of that a
    // width of 43.
    d.lfDefaultFont.lfHeight = (R / 2 + R * 10) / 72;
    d.lfDefaultFont.lfWidth = d.lfDefaultFont.lfHeight / 2;
    d.lfDefaultFont.lfWeight = 400;
    d.lfDefaultFont.lfOutPrecision = 1;
    d.lfDefaultFont.lfClipPrecision = 2;
    d.lfDefaultFont.lfQuality = 0;
    d.lfDefaultFont.lfPitchAndFamily = 17;
    std::memcpy(d.lfDefaultFont.lfFaceName, kDefaultDeviceFace, sizeof kDefaultDeviceFace);
  }
  d.lfDefaultFont.lfCharSet = charset;
  // Copied once the default font is complete; the two ANSI fonts then get charset 0, while the
  // default keeps that of the current code page.
  d.lfAnsiVarFont = d.lfDefaultFont;
  d.lfAnsiFixFont = d.lfDefaultFont;
  d.lfAnsiVarFont.lfCharSet = 0;
  d.lfAnsiFixFont.lfCharSet = 0;
  if (p->defaultPalette) {
    EngDeletePalette(p->defaultPalette);
    // Cleared at once, because DrvEnablePDEV deletes whatever is stored here if the new palette
    // cannot be made.
    p->defaultPalette = nullptr;
  }
  HPALETTE palette;
  if (MonoRaster(p)) {
    d.iDitherFormat = BMF_1BPP;
    // A pattern code beyond the table gives a cell of 0; code 7 gives 8 by 8.
    d.cxDither = d.cyDither = PdevDitherSize(patternSize);
    d.flGraphicsCaps |= GCAPS_FORCEDITHER;
    // Index 0 is black and index 1 is white.
    ULONG colors[2] = {0x000000, 0xFFFFFF};
    palette = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  } else {
    d.iDitherFormat = BMF_24BPP;
    d.cxDither = d.cyDither = 0;
    palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  }
  if (!palette) return FALSE;
  d.hpalDefault = palette;
  p->defaultPalette = palette;
  std::memcpy(out, &d, std::min<ULONG>(size, sizeof d));
  return TRUE;
}
