// What the PDEV tells the engine: GDIINFO and DEVINFO for a table of settings.
#include <gtest/gtest.h>

#include <cstring>

#include "gr64/pdev/gdi_info.h"
#include "platform/gdi_engine.h"
#include "platform/sandbox.h"
#include "tests/gr64/gr_fixture.h"

namespace kelptest {
namespace {

using GdiInfoTest = PdevTest;

// The rows sit on both sides of two steps: 179 to 180 dpi moves the pattern from 3 to 5, and 399
// to 400 from 5 to 7. In each row the dither cell is the pattern size plus one.
TEST(HalftoneTest, PatternSizeAndDitherCellFollowTheResolution) {
  struct Row {
    ULONG dpi, pattern;
    USHORT dither;
  } rows[] = {{150, 3, 4}, {179, 3, 4},  {180, 5, 6},    {300, 5, 6},    {399, 5, 6},   {400, 7, 8},
              {600, 7, 8}, {900, 9, 10}, {1200, 11, 12}, {1800, 13, 14}, {2400, 15, 16}};
  for (const Row& r : rows) {
    EXPECT_EQ(PdevHalftonePatternSize(r.dpi, r.dpi, FALSE), r.pattern) << r.dpi;
    EXPECT_EQ(PdevDitherSize(r.pattern), r.dither) << r.dpi;
  }
  EXPECT_EQ(PdevHalftonePatternSize(1200, 600, FALSE), 7u) << "the lower resolution decides";
  // The same 600 dpi gives 7 in the table above, so the last argument alone lowers the size to 5.
  EXPECT_EQ(PdevHalftonePatternSize(600, 600, TRUE), 5u);
}

// Charset 0 is the answer both for 1252 and for an unknown code page, so a caller cannot tell the
// two apart from the result.
TEST(CharsetTest, CodePagesMapToCharsetsBothWays) {
  EXPECT_EQ(PdevCharsetCodePage(1252), 0);
  EXPECT_EQ(PdevCharsetCodePage(932), 128);
  EXPECT_EQ(PdevCharsetCodePage(1361), 130);
  EXPECT_EQ(PdevCharsetCodePage(874), 222);
  EXPECT_EQ(PdevCharsetCodePage(437), 0) << "a code page outside the table gives charset 0";
  EXPECT_EQ(PdevCodePageOfCharset(238), 1250u);
}

TEST_F(GdiInfoTest, CapabilitiesForATableOfSettings) {
  // The fourth and fifth rows differ only in oneBit: it turns the halftone format to 1 bit per
  // pixel, while the dither format stays at 24. Only the first row expects a 1-bit dither format.
  struct Row {
    SHORT raster, colorProcess;
    DWORD color;
    SHORT oneBit;
    ULONG bits, planes, colors, palReg, htFormat;
    FLONG caps;  // without DONTJOURNAL
    ULONG dither;
  } rows[] = {
      {1, 1, 1, 0, 1, 1, 2, 2, HT_FORMAT_1BPP, 0x430 | GCAPS_FORCEDITHER, BMF_1BPP},
      {1, 0, 2, 0, 8, 3, 0xFFFFFF, 0xFFFFFF, HT_FORMAT_24BPP, 0x430, BMF_24BPP},
      {0, 1, 2, 0, 1, 1, 8, 20, HT_FORMAT_24BPP, 0x1F, BMF_24BPP},
      {0, 1, 1, 0, 1, 1, 2, 2, HT_FORMAT_24BPP, 0x1F, BMF_24BPP},
      {0, 1, 1, 1, 1, 1, 2, 2, HT_FORMAT_1BPP, 0x1F, BMF_24BPP},
      {0, 2, 2, 0, 24, 1, 0xFFFFFF, 0xFFFFFF, HT_FORMAT_24BPP, 0x1F, BMF_24BPP},
      {0, 0, 2, 0, 8, 3, 0xFFFFFF, 0xFFFFFF, HT_FORMAT_24BPP, 0x1F, BMF_24BPP},
  };
  pdev_->printableDots[0] = 4763;
  pdev_->printableDots[1] = 6818;
  pdev_->printableTenth[0] = 2016;
  pdev_->printableTenth[1] = 2886;
  pdev_->paperDots[0] = 4961;
  pdev_->paperDots[1] = 7016;
  pdev_->printableOffset[0] = pdev_->printableOffset[1] = 99;
  // With EMF spooling on and forceRaw zero from the fixture, GCAPS_DONTJOURNAL stays clear, so the
  // capability flags can be compared exactly.
  pdev_->emfSpool = 1;
  for (const Row& r : rows) {
    SCOPED_TRACE("raster " + std::to_string(r.raster) + " process " + std::to_string(r.colorProcess) +
                 " colour " + std::to_string(r.color));
    pdev_->rasterMode = r.raster;
    pdev_->colorProcess = r.colorProcess;
    pdev_->color = r.color;
    pdev_->oneBitSurface = r.oneBit;
    GDIINFO g;
    // The fill pattern makes a checked field that was never written show up as 0xCC bytes instead
    // of passing as zero.
    std::memset(&g, 0xCC, sizeof g);
    PdevFillGdiInfo(pdev_, &g, sizeof g);
    EXPECT_EQ(g.ulVersion, 0x500u);
    EXPECT_EQ(g.ulTechnology, static_cast<ULONG>(DT_RASPRINTER));
    EXPECT_EQ(g.ulHorzRes, 4763u);
    EXPECT_EQ(g.cBitsPixel, r.bits);
    EXPECT_EQ(g.cPlanes, r.planes);
    EXPECT_EQ(g.ulNumColors, r.colors);
    EXPECT_EQ(g.ulNumPalReg, r.palReg);
    EXPECT_EQ(g.ulHTOutputFormat, r.htFormat);
    // 2016 tenths of a millimetre are 201600 micrometres; the field is unsigned, so the cast
    // brings the sign back.
    EXPECT_EQ(static_cast<LONG>(g.ulHorzSize), -201600) << "micrometres, negative";
    // Integer arithmetic: 848400 / 1000 gives 848.
    EXPECT_EQ(g.ulAspectXY, 600u * 1414 / 1000);
    EXPECT_EQ(g.denStyleStep, 24);
    EXPECT_EQ(g.flTextCaps, 0x581Fu);
    EXPECT_EQ(g.ulPrimaryOrder, static_cast<ULONG>(PRIMARY_ORDER_CBA));
    EXPECT_EQ(g.ulHTPatternSize, 7u);
    EXPECT_EQ(g.ciDevice.MagentaInYellowDye, 10000);
    EXPECT_EQ(g.ptlPhysOffset.x, 99);
    EXPECT_EQ(g.szlPhysSize.cy, 7016);
    DEVINFO d;
    // The pattern size just reported in GDIINFO goes in here; for the 1-bit row the cell of 8
    // checked below is that 7 plus one.
    ASSERT_TRUE(PdevFillDevInfo(pdev_, &d, sizeof d, g.ulHTPatternSize));
    EXPECT_EQ(d.flGraphicsCaps, r.caps);
    EXPECT_EQ(d.iDitherFormat, r.dither);
    // The palette has to be examined within this pass, because the next row's fill deletes it.
    kelp::gdi::PaletteInfo pal = kelp::gdi::DescribePalette(d.hpalDefault);
    ASSERT_TRUE(pal.valid);
    if (r.dither == BMF_1BPP) {
      EXPECT_EQ(d.cxDither, 8);
      EXPECT_EQ(pal.mode, static_cast<ULONG>(PAL_INDEXED));
      EXPECT_EQ(pal.colors, (std::vector<ULONG>{0x000000, 0xFFFFFF}));
    } else {
      EXPECT_EQ(d.cxDither, 0);
      EXPECT_EQ(pal.mode, static_cast<ULONG>(PAL_BGR));
    }
  }
  // Only the last row's palette is still alive here. The handle is cleared after deletion so that
  // the record keeps no stale one, and the live count can then reach zero.
  EngDeletePalette(pdev_->defaultPalette);
  pdev_->defaultPalette = nullptr;
  EXPECT_EQ(kelp::gdi::LivePalettes(), 0u) << "each fill deleted the palette before";
}

TEST_F(GdiInfoTest, DefaultFontsJournalingAndBufferSizes) {
  pdev_->printableTenth[0] = 2016;
  pdev_->extPrintArea = 2;
  pdev_->defaultDeviceFont = 1;
  pdev_->language = 0;
  pdev_->emfSpool = 0;
  pdev_->color = 2;
  pdev_->colorMatching = 1;
  pdev_->icmType = 1;
  BYTE big[400];
  std::memset(big, 0xCC, sizeof big);
  PdevFillGdiInfo(pdev_, big, sizeof big);
  EXPECT_EQ(big[320], 0xCC) << "a buffer larger than 320 bytes receives only 320";
  // The same 2016 tenths as in the table test, but now positive and cut down to whole millimetres:
  // 201.6 becomes 201.
  EXPECT_EQ(reinterpret_cast<GDIINFO*>(big)->ulHorzSize, 201u) << "millimetres with the extended area";
  DEVINFO d;
  ASSERT_TRUE(PdevFillDevInfo(pdev_, &d, sizeof d, 7));
  EXPECT_TRUE(d.flGraphicsCaps & GCAPS_DONTJOURNAL);
  EXPECT_TRUE(d.flGraphicsCaps & GCAPS_ICM);
  // At the fixture's 600 dpi this is 6300 / 72, cut down to 87.
  EXPECT_EQ(d.lfDefaultFont.lfHeight, (300 + 6000) / 72);
  // 17 is FIXED_PITCH (1) combined with FF_ROMAN (16).
  EXPECT_EQ(d.lfDefaultFont.lfPitchAndFamily, 17);
  EXPECT_EQ(d.lfDefaultFont.lfFaceName[0], 0x660E);
  EXPECT_EQ(d.lfAnsiVarFont.lfCharSet, 0);
  pdev_->forceRaw = 1;
  // Spooling is switched back on, so the flag expected below can come only from forceRaw and not
  // from emfSpool as in the first fill.
  pdev_->emfSpool = 1;
  ASSERT_TRUE(PdevFillDevInfo(pdev_, &d, sizeof d, 7));
  EXPECT_TRUE(d.flGraphicsCaps & GCAPS_DONTJOURNAL) << "a filter that forces raw data";
  kelp::sandbox::FailCall("EngCreatePalette", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_FALSE(PdevFillDevInfo(pdev_, &d, sizeof d, 7));
  // The injected failure is removed so that it cannot reach tests that run later in the same
  // process.
  kelp::sandbox::ClearCallFailures();
}

}  // namespace
}  // namespace kelptest
