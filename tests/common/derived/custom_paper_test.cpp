/*
 * Checks the mapping between custom paper slots and paper codes, and the conversion between the
 * inch and millimetre steps, with plain calls that need no context.
 */
#include <gtest/gtest.h>

#include "common/derived/custom_paper.h"

namespace {

TEST(CustomPaper, SlotsAndCodes) {
  EXPECT_EQ(OptCustomPaperSlotCount(nullptr), 12);
  struct Case {
    int slot;
    DWORD code;
  } const cases[] = {{0, 384}, {9, 393}, {10, 256}, {11, 448}};
  // Going both ways shows that the two functions are inverses for these slots, including 10 and
  // 11, whose codes lie outside 384 to 393.
  for (const Case& c : cases) {
    EXPECT_EQ(OptCustomPaperCode(c.slot, 12, nullptr), c.code) << c.slot;
    EXPECT_EQ(OptCustomPaperSlot(c.code, nullptr), c.slot) << c.code;
  }
  EXPECT_EQ(OptCustomPaperCode(10, 10, nullptr), 0u) << "slot beyond the count given";
  EXPECT_EQ(OptCustomPaperCode(-1, 12, nullptr), 0u);
  EXPECT_EQ(OptCustomPaperSlot(8, nullptr), 0) << "A3 has no slot";
  EXPECT_TRUE(OptIsStoredPaperCode(384));
  EXPECT_TRUE(OptIsStoredPaperCode(393));
  EXPECT_FALSE(OptIsStoredPaperCode(383));
  EXPECT_FALSE(OptIsStoredPaperCode(394));
}

TEST(CustomPaper, InchAndMillimetreSteps) {
  struct Case {
    DWORD inch, mm;
  } const toMm[] = {{100, 254}, {1, 3}, {0, 0}, {2, 6}, {850, 2159}, {1169, 2970}};
  // Fractions round up: 2 * 2.54 is 5.08, hence 6, while 850 gives exactly 2159.
  for (const Case& c : toMm) EXPECT_EQ(OptInchToMmCeil(c.inch), c.mm) << c.inch;
  // Rounding up means the way back never falls below the value started from.
  for (DWORD v = 0; v < 3000; ++v) ASSERT_GE(OptMmToInch(OptInchToMmCeil(v)), v) << v;
  EXPECT_EQ(OptMmToInch(254), 100u);
  EXPECT_EQ(OptMmToInch(253), 99u);
  EXPECT_EQ(OptInchToMmCeil(20000000), 50800000u) << "no overflow of the intermediate product";
}

}  // namespace
