/*
 * Pins down how lengths move between the user's units, tenths of a millimetre and hundredths of an
 * inch, and device dots. The one-way conversions truncate, while the user-to-device pair is built
 * so that a value entered by the user comes back unchanged. The tests start with fixed examples,
 * then walk every value up to 30000 in both units, then try the largest 32-bit length. The last
 * test turns device ranges into user units and checks that the result stays inside them.
 */
#include "common/units/length_units.h"

#include <gtest/gtest.h>

namespace {

TEST(LengthUnits, PlainConversions) {
  struct Case {
    const char* what;
    uint32_t got, expected;
  } const cases[] = {
      {"2480 dots at 1200 dpi in 0.1 mm", OptDotsToTenthMm(2480, 1200), 524},
      {"1200 dots is 25.4 mm", OptDotsToTenthMm(1200, 1200), 254},
      {"a dot short of an inch truncates", OptDotsToTenthMm(1199, 1200), 253},
      {"large counts do not overflow", OptDotsToTenthMm(4000000000u, 1200), 846666666},
      {"no resolution", OptDotsToTenthMm(100, 0), 0},
      {"1201 dots in 0.01 inch", OptDotsToHundredthInch(1201, 1200), 100},
      {"resolution below 100", OptDotsToHundredthInch(100, 50), 0},
      {"210.0 mm at 1200 dpi", OptTenthMmToDots(2100, 1200), 9921},
      {"254 is exactly an inch", OptTenthMmToDots(254, 600), 600},
      {"3.00 inch at 1200 dpi", OptHundredthInchToDots(300, 1200), 3600},
      {"600 to 1200 dpi", OptRescale(601, 600, 1200), 1202},
      {"1200 to 600 dpi truncates", OptRescale(1201, 1200, 600), 600},
      {"no source resolution", OptRescale(5, 0, 600), 0},
      {"no target resolution", OptRescale(5, 600, 0), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(LengthUnits, MulDiv) {
  EXPECT_EQ(OptMulDiv(2480, 100, 4960), 50);
  // -21 / 2 is -10.5, and the expected -10 fixes truncation towards zero.
  EXPECT_EQ(OptMulDiv(-7, 3, 2), -10);
  EXPECT_EQ(OptMulDiv(100000, 100000, 1000), 10000000) << "the product may exceed 32 bits";
  EXPECT_EQ(OptMulDiv(5, 5, 0), -1);
  // INT32_MAX times 4 does not fit the 32-bit result, so -1 comes back, the same answer as for a
  // zero divisor.
  EXPECT_EQ(OptMulDiv(INT32_MAX, 4, 1), -1) << "a result that does not fit";
}

TEST(LengthUnits, UserToDeviceAndBackAtTheRoundingEdges) {
  struct Case {
    int unit;
    uint32_t user, dpi, device, back;
  } const cases[] = {
      // 210.0 mm is 9921.26 dots: the largest even count not above it converts back to 209.9
      {kUserUnitTenthMm, 2100, 1200, 9920, 2100},
      {kUserUnitTenthMm, 254, 1200, 1200, 254},  // exact inch
      {kUserUnitTenthMm, 1, 1200, 4, 1},         // 4.72 dots: 5 is odd, 4 converts back to 0
      {kUserUnitTenthMm, 0, 1200, 0, 0},
      {kUserUnitTenthMm, 900, 1200, 4250, 900},   // 90.0 mm, the least custom width
      {kUserUnitTenthMm, 2100, 600, 4960, 2100},  // rescaled to the target resolution
      {kUserUnitHundredthInch, 1201, 1200, 14412, 1201},
      {kUserUnitHundredthInch, 355, 1200, 4260, 355},
      {kUserUnitHundredthInch, 850, 300, 2550, 850},
      {kUserUnitHundredthInch, 1, 1200, 12, 1},
      {3, 2100, 1200, 0, 0},  // unknown unit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.unit << " value " << c.user << " dpi " << c.dpi);
    EXPECT_EQ(OptUserToDevice(c.unit, c.user, c.dpi), c.device);
    EXPECT_EQ(OptDeviceToUser(c.unit, c.device, c.dpi), c.back);
  }
  // Device lengths between grid points go to the smallest user value that reaches them.
  EXPECT_EQ(OptDeviceToUser(kUserUnitTenthMm, 4248, 1200), 900);  // 899 is 4247 dots
  // 899 is 4247.24 dots, cut to 4247, and reaches this length only because the plain count is
  // compared; its even device length, 4246, would fall short and push the answer to 900.
  EXPECT_EQ(OptDeviceToUser(kUserUnitTenthMm, 4247, 1200), 899);
  EXPECT_EQ(OptDeviceToUser(kUserUnitHundredthInch, 4250, 1200), 355);
  EXPECT_EQ(OptDeviceToUser(kUserUnitHundredthInch, 4248, 1200), 354);
}

TEST(LengthUnits, EveryUserValueSurvivesTheRoundTrip) {
  for (int unit : {kUserUnitTenthMm, kUserUnitHundredthInch}) {
    for (uint32_t v = 0; v <= 30000; ++v) {
      const uint32_t d = OptUserToDevice(unit, v, kSettingsDpi);
      // Device lengths must be even at the settings resolution; ASSERT ends the test at the first
      // bad value instead of reporting up to 60002 of them.
      ASSERT_EQ(d % 2, 0u) << unit << " " << v;
      ASSERT_EQ(OptDeviceToUser(unit, d, kSettingsDpi), v) << unit << " " << v;
    }
  }
}

TEST(LengthUnits, HugeDeviceLengthsEndTheSearch) {
  // Values a foreign device mode could hold; the conversion must answer, not spin.
  EXPECT_EQ(OptDeviceToUser(kUserUnitTenthMm, 0xFFFFFFFFu, 1200), 909101411u);
  EXPECT_EQ(OptDeviceToUser(kUserUnitHundredthInch, 0xFFFFFFFFu, 1200), 357913942u);
  // At 100 dpi the true answer, about 10.9 thousand million, exceeds 32 bits, so the test asks
  // only that the search ends with a non-zero result.
  EXPECT_GT(OptDeviceToUser(kUserUnitTenthMm, 0xFFFFFFFFu, 100), 0u);
}

TEST(LengthUnits, RangesRoundInward) {
  struct Case {
    int unit;
    uint32_t least, greatest, userLeast, userGreatest;
  } const cases[] = {
      {kUserUnitHundredthInch, 4250, 14412, 355, 1201},  // 354.17 rounds up, 1201 is exact
      {kUserUnitTenthMm, 4250, 14412, 900, 3050},        // 305.1 mm would be 14414 dots
      {kUserUnitTenthMm, 6992, 28346, 1480, 6000},
      {kUserUnitHundredthInch, 7000, 28346, 584, 2362},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unit << " " << c.least << "-" << c.greatest);
    DWORD lo = 0, hi = 0;
    UnitRoundRangeInward(c.unit, c.least, c.greatest, &lo, &hi);
    EXPECT_EQ(lo, c.userLeast);
    EXPECT_EQ(hi, c.userGreatest);
    EXPECT_GE(OptUserToDevice(c.unit, lo, kSettingsDpi), c.least);
    EXPECT_LE(OptUserToDevice(c.unit, hi, kSettingsDpi), c.greatest);
    // One step outside each bound must already leave the device range: 354 hundredths is 4248
    // dots, below 4250, and 1202 is 14424, above 14412. The least bound has to be at least 1 here,
    // or lo - 1 would wrap.
    EXPECT_LT(OptUserToDevice(c.unit, lo - 1, kSettingsDpi), c.least) << "the bound is tight";
    EXPECT_GT(OptUserToDevice(c.unit, hi + 1, kSettingsDpi), c.greatest) << "the bound is tight";
  }
}

}  // namespace
