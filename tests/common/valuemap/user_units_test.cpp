/*
 * Checks the conversion between lengths stored in 1/1200 inch and the unit the user sees, 0.1 mm
 * or 0.01 inch, as chosen by kdmDspUnit. Each test stores that option in the context first, since
 * the conversions take the unit from there. Single values, values tied to an option id and the
 * limits of ranges are covered, the limits being rounded so that they stay inside the stored
 * range.
 */
#include <gtest/gtest.h>

#include "common/optionkeys/option_keys.h"
#include "common/units/length_units.h"
#include "common/valuemap/user_units.h"
#include "tests/support/option_context.h"

namespace {

constexpr DWORD kMetric = 0, kInch = 1;

TEST(UserUnits, ByDisplayUnit) {
  kelptest::OptionContext ctx;
  // Each row holds two separate checks, device to user and typed to stored. They need not be
  // inverse: 9921 reads as 2100, but 2100 typed is stored as 9920. In inches 4250 is 354.17 and
  // reads as 355.
  struct Case {
    DWORD unit;
    LONG device;   // 1/1200 inch
    DWORD user;    // OptGetInUserUnit
    LONG typed;    // a value typed in the display unit
    DWORD stored;  // OptSetInUserUnit
  } const cases[] = {
      {kMetric, 2480, 525, 2100, 9920},
      {kMetric, 9921, 2100, 525, 2480},
      {kMetric, 0, 0, 1, 4},
      {kInch, 14412, 1201, 355, 4260},
      {kInch, 4250, 355, 850, 10200},
      {kMetric, -5, 0, -1, 0},  // negative values give 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.unit << " device " << c.device << " typed " << c.typed);
    OptSetRaw(ctx, opt::kdmDspUnit, c.unit);
    EXPECT_EQ(OptIsMetricUnit(ctx) != FALSE, c.unit == kMetric);
    EXPECT_EQ(VmapDisplayUnit(ctx), c.unit == kMetric ? kUserUnitTenthMm : kUserUnitHundredthInch);
    // Id 0 names no option, so the value passed in is the one converted.
    EXPECT_EQ(OptGetInUserUnit(ctx, 0, c.device), c.user);
    EXPECT_EQ(OptSetInUserUnit(ctx, 0, c.typed), c.stored);
  }
}

TEST(UserUnits, WithAnOptionId) {
  kelptest::OptionContext ctx;
  OptSetRaw(ctx, opt::kdmDspUnit, kMetric);
  OptSetRaw(ctx, opt::wdmFreeSizeWidth, 9921);
  EXPECT_EQ(OptGetInUserUnit(ctx, opt::wdmFreeSizeWidth, 0), 2100u)
      << "the key's value replaces the given one";
  EXPECT_EQ(OptGetInUserUnit(ctx, opt::wdmFreeSizeWidth, -5), 0u) << "the sign is tested on the given value";
  // With an id the converted value is both returned and stored in the key.
  EXPECT_EQ(OptSetInUserUnit(ctx, opt::wdmFreeSizeLength, 2970), 14030u);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmFreeSizeLength), 14030u);
  OptSetInUserUnit(ctx, opt::wdmFreeSizeLength, -3);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmFreeSizeLength), 14030u) << "a negative value stores nothing";
}

TEST(UserUnits, CustomSizeLimitsRoundInward) {
  kelptest::OptionContext ctx;
  struct Case {
    DWORD unit;
    WORD id;
    DWORD least, greatest;
  } const cases[] = {
      {kInch, opt::wdmFreeSizeWidth, 355, 1201},  // 4,250 is 354.17: up; 14,412 is 1201 exactly
      {kMetric, opt::wdmFreeSizeWidth, 900, 3050},
      {kMetric, opt::wdmFreeSizeLength, 1480, 6000},
      {kInch, opt::wdmFreeSizeLength, 583, 2362},
  };
  // In metric the width limits 4,250 and 14,412 are 899.58 and 3050.54, so the least goes up to
  // 900 and the greatest down to 3050.
  for (const Case& c : cases) {
    OptSetRaw(ctx, opt::kdmDspUnit, c.unit);
    DWORD lo = 0, hi = 0;
    ASSERT_TRUE(OptGetCustomSizeLimits(ctx, c.id, &lo, &hi));
    EXPECT_EQ(lo, c.least) << c.unit << " " << c.id;
    EXPECT_EQ(hi, c.greatest) << c.unit << " " << c.id;
  }
  // An id that is no custom size is refused, and the 7 shows that the least value was not
  // overwritten.
  DWORD lo = 7, hi = 7;
  EXPECT_FALSE(OptGetCustomSizeLimits(ctx, opt::wdmFreeSizeTray, &lo, &hi));
  EXPECT_EQ(lo, 7u);
}

TEST(UserUnits, ItemLimits) {
  kelptest::OptionContext ctx;
  OptSetRaw(ctx, opt::kdmDspUnit, kInch);
  LONG lo = 0, hi = 0;
  const LONG custom[2] = {4250, 14412};
  // The pair of custom limits is used when given, and the 0 and 0 after it are ignored.
  VmapGetItemLimitsFrom(ctx, custom, 0, 0, &lo, &hi);
  EXPECT_EQ(lo, 355);  // converted as they are
  EXPECT_EQ(hi, 1201);
  // Without a pair the two numbers are the range; 14,413 is 1201.08 and goes down to 1201.
  VmapGetItemLimitsFrom(ctx, nullptr, 4250, 14413, &lo, &hi);
  EXPECT_EQ(lo, 355);
  EXPECT_EQ(hi, 1201);  // 1202 would be 14,424: rounded down
}

}  // namespace
