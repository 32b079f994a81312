/*
 * Checks the finisher rows and their bin codes, the paper tables with their region groups, and the
 * builder of the default code string. The finisher functions work on one table closed by option id
 * 0xFFFF, and its order matters because the first row that a predicate accepts wins. The region
 * check and the string builder take a list or buffer from the caller, so they are tested on data
 * made here.
 */
#include "common/lookup/finisher_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "common/lookup/default_other.h"
#include "common/lookup/paper_tables.h"

namespace {

TEST(FinisherTable, RowsInOrder) {
  const FinisherRow* rows = LkpGetFinisherTable();
  ASSERT_EQ(LkpFinisherRowCount(), 35);
  EXPECT_EQ(rows[35].optionId, 0xFFFF);
  std::set<uint16_t> ids;
  for (int i = 0; i < 35; ++i) EXPECT_TRUE(ids.insert(rows[i].optionId).second) << rows[i].optionId;
  struct Case {
    int index;
    uint16_t id, bin, bin2;
  } const cases[] = {
      {0, 10049, 0xFFFF, 5}, {1, 10050, 0xFFFF, 7}, {2, 10058, 31, 32},      {5, 10061, 37, 38},
      {6, 10074, 31, 32},    {9, 10077, 31, 32},    {10, 10078, 6, 7},       {16, 10084, 44, 45},
      {17, 10086, 39, 40},   {28, 10097, 44, 45},   {29, 10098, 0xFFFF, 33}, {34, 10103, 0xFFFF, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(rows[c.index].optionId, c.id);
    EXPECT_EQ(rows[c.index].binCode, c.bin);
    EXPECT_EQ(rows[c.index].binCode2, c.bin2);
  }
}

TEST(FinisherTable, BinCodesByColumn) {
  struct Case {
    // Selector 32 searches binCode2 and 0 searches binCode. Row 10058 holds 31 and 32, so 32 is
    // found with selector 32 but not with 0.
    uint32_t code, selector;
    bool found;
  } const cases[] = {
      {31, 0, true},   {32, 0, false},     {32, 32, true}, {5, 32, true},  {5, 0, false},
      {6, 1, true},    {45, 32, true},     {44, 0, true},  {33, 32, true}, {41, 0, false},
      {41, 32, false}, {0xFFFF, 0, false},  // the "none" marker is no bin code
  };
  for (const Case& c : cases)
    EXPECT_EQ(TblIsFinisherBinCode(c.code, c.selector), c.found) << c.code << "/" << c.selector;
}

TEST(FinisherTable, FirstInstalledFinisher) {
  // The predicate accepts both ids; 10059 wins because its row comes before that of 10086.
  EXPECT_EQ(LkpFindInstalledFinisherBy([](uint16_t id) { return id == 10086 || id == 10059; })->optionId,
            10059);
  // No match gives the closing row and not null, so callers test the id for 0xFFFF.
  EXPECT_EQ(LkpFindInstalledFinisherBy([](uint16_t) { return false; })->optionId, 0xFFFF);
}

TEST(PaperTables, ShippedTablesAreEmptyAndRegionGroupsAreKeptApart) {
  EXPECT_EQ(TblGetPaperCodeTable()[0].kind, 0);
  EXPECT_EQ(TblGetPaperGateList()[0].choice, 0);
  EXPECT_EQ(TblGetModelPaperTables()[0].modelMask, 0u);
  EXPECT_EQ(TblGetPaperRegionList()[0], 0u);
  EXPECT_FALSE(LkpPaperInRegionListFor(nullptr, 9, 11));

  // Two groups, {11, 13} and {12}: standards 1 and 9 use the first and 8 the second. Paper 0 must
  // not match the closing 0.
  const uint32_t list[] = {11, 13, kPaperRegionSeparator, 12, 0};
  struct Case {
    uint32_t standard, paper;
    bool found;
  } const cases[] = {{9, 11, true},  {1, 13, true},    {9, 12, false}, {8, 12, true},
                     {3, 11, false}, {9, 1027, false}, {8, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(LkpPaperInRegionListFor(list, c.standard, c.paper), c.found) << c.standard << " " << c.paper;
}

TEST(DefaultOther, CodeByDriverTypeAndMemory) {
  char buf[33];
  // Filled with 'x' so that bytes the builder leaves alone would show.
  std::memset(buf, 'x', sizeof(buf));
  LkpBuildDefaultOtherCode(buf, sizeof(buf), 0, 64);
  EXPECT_STREQ(buf, TblGetOtherCode(0));
  EXPECT_EQ(std::strlen(buf), static_cast<size_t>(kOtherCodeLength));
  EXPECT_EQ(buf[32], 0) << "the rest of the field is zero-filled";

  LkpBuildDefaultOtherCode(buf, sizeof(buf), 1, 96);
  std::string expected = TblGetOtherCode(1);
  // Offsets 6 and 12 count from 0, so these are characters 7-8 and 13-14.
  expected.replace(6, 2, kOtherLargeMemoryDigits78);
  expected.replace(12, 2, kOtherLargeMemoryDigits1314);
  EXPECT_EQ(std::string(buf), expected);
  EXPECT_STRNE(TblGetOtherCode(0), TblGetOtherCode(1));
  EXPECT_STREQ(TblGetOtherCode(1), TblGetOtherCode(7));

  char small[5];
  LkpBuildDefaultOtherCode(small, sizeof(small), 0, 0);
  EXPECT_EQ(std::string(small), std::string(TblGetOtherCode(0), 4)) << "cut and terminated";
}

}  // namespace
