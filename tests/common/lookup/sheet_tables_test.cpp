/*
 * Compares the lookup tables with literal ids and numbers. The media, lock-action and resolution
 * tables carry no count and end in a zero row, while the N-up list and the option-control pairs
 * are bounded by a count.
 */
#include "common/lookup/sheet_tables.h"

#include <gtest/gtest.h>

namespace {

TEST(CustomMediaTable, SixteenSlotsInStep) {
  const CustomMediaRow* rows = TblGetCustomMediaTable();
  for (int n = 1; n <= 16; ++n) {
    const CustomMediaRow& r = rows[n - 1];
    SCOPED_TRACE(n);
    EXPECT_EQ(r.slot, n);
    // The string id and the three keys all run with the 1-based slot; the key blocks adjoin, as
    // slot 16 has quotKey 1511 and slot 1 has nameKey 1512.
    EXPECT_EQ(r.stringId, 13707 + n);
    EXPECT_EQ(r.quotKey, 1495 + n);
    EXPECT_EQ(r.nameKey, 1511 + n);
    EXPECT_EQ(r.charsetKey, 1527 + n);
  }
  EXPECT_EQ(rows[16].slot, 0);
  EXPECT_EQ(rows[16].quotKey, 0);
}

TEST(LockActionMap, AscendingActionsAndRunBoundaries) {
  const LockActionRow* rows = TblGetLockActionMap();
  int n = 0;
  while (rows[n].actionId != 0) {
    if (n > 0) {
      ASSERT_LT(rows[n - 1].actionId, rows[n].actionId);
    }
    ++n;
  }
  // Ids 10000 to 11976 are 1977 numbers; 11922 has no row, which leaves 1976.
  EXPECT_EQ(n, 1976);
  EXPECT_EQ(rows[n].optionId, 0);
  // Returns int so that -1, for an action without a row, cannot be mistaken for an option id.
  auto optionOf = [&](uint16_t action) -> int {
    for (int i = 0; i < n; ++i) {
      if (rows[i].actionId == action) return rows[i].optionId;
    }
    return -1;
  };
  // Cases sit at both ends of runs with a constant difference: 10000 to 35 and 10651 to 686 differ
  // by 9965, then 10652 to 697 starts a run at 9955.
  struct Case {
    uint16_t action;
    int option;
  } const cases[] = {
      {10000, 35},   {10651, 686},  {10652, 697},  {10894, 939},  {10895, 941},   {10962, 1008},
      {10963, 1010}, {11169, 1216}, {11170, 1250}, {11413, 1493}, {11414, 10001}, {11847, 10434},
      {11848, 1218}, {11879, 1249}, {11880, 1},    {11911, 32},   {11912, 31},    {11915, 34},
      {11916, 687},  {11921, 692},  {11922, -1},   {11923, 693},  {11926, 696},   {11927, 1494},
      {11976, 1543}, {9999, -1},    {11977, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(optionOf(c.action), c.option) << c.action;
}

TEST(ResolutionTable, CodesAndDpi) {
  const uint16_t expected[][2] = {{6, 200},  {1, 300},  {2, 400},  {3, 600},   {4, 1200},
                                  {5, 2400}, {17, 600}, {18, 600}, {19, 600},  {33, 150},
                                  {34, 300}, {35, 300}, {36, 600}, {37, 1200}, {20, 600}};
  const ResolutionRow* rows = TblGetResolutionTable();
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(rows[i].code, expected[i][0]);
    EXPECT_EQ(rows[i].xDpi, expected[i][1]);
    EXPECT_EQ(rows[i].yDpi, expected[i][1]);
  }
  EXPECT_EQ(rows[std::size(expected)].code, 0);
  // Six codes share 600 dpi, so the code identifies a row and the dpi does not.
  for (size_t i = 0; i < std::size(expected); ++i) {
    for (size_t j = 0; j < i; ++j) EXPECT_NE(rows[i].code, rows[j].code) << "a code stands once";
  }
}

TEST(SheetTables, NupListPairsAndDialogs) {
  int count = 0;
  const NupRow* nup = TblGetNupList(&count);
  ASSERT_EQ(count, 5);
  const uint32_t pages[] = {1, 2, 4, 9, 16};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(nup[i].index, static_cast<uint32_t>(i));
    EXPECT_EQ(nup[i].pagesPerSheet, pages[i]);
  }

  // Stops the test on a wrong count, because the indexes up to 10 below rely on it.
  ASSERT_EQ(TblOptionControlPairCount(), 11);
  const OptionControlPair* p = TblGetOptionControlPairs();
  EXPECT_EQ(p[0].optionId, 13);
  EXPECT_EQ(p[0].controlId, 2007);
  EXPECT_EQ(p[10].optionId, 37);
  EXPECT_EQ(p[10].dialogId, 1001);
  EXPECT_EQ(p[10].controlId, 2001);
  for (int i = 0; i < 11; ++i) {
    for (int j = 0; j < i; ++j) EXPECT_NE(p[i].optionId, p[j].optionId) << "a key stands once";
  }

  // The neighbours 1021, 1024 and 1026 answer true, so 1020 and 1025 are single exceptions and not
  // the ends of a range.
  for (uint16_t d : {1020, 1025}) EXPECT_FALSE(TblDialogNotifiesParent(d)) << d;
  for (uint16_t d : {0, 1001, 1017, 1021, 1024, 1026}) EXPECT_TRUE(TblDialogNotifiesParent(d)) << d;
}

}  // namespace
