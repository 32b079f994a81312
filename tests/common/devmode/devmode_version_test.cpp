// Version classes of a private part and the stepwise conversion.
#include "common/devmode/devmode_version.h"
#include "common/tables/symbol_tables.h"
#include "tests/common/devmode/devmode_fixture.h"

namespace {

using namespace devmode_test;

// DmCompareVersions sorts a pair into three classes. 321 against 322 gives 1, an older version
// within the same hundred; 325 against 322 gives 0. 422 against 522 gives 2 because the hundreds
// differ. Equality alone does not give 0: 250 against 250 is still 2.
TEST(DevmodeVersion, Classes) {
  struct Case {
    DWORD devmode, driver;
    int expected;
  } const cases[] = {
      {321, 322, 1}, {300, 322, 1}, {322, 322, 0}, {325, 322, 0}, {422, 322, 0},
      {250, 322, 2}, {299, 322, 2}, {150, 250, 2}, {250, 250, 2}, {422, 522, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DmCompareVersions(c.devmode, c.driver), c.expected) << c.devmode << " against " << c.driver;
  // A null private part answers -1, which stays apart from the classes 0, 1 and 2.
  EXPECT_EQ(DmCheckPrivateVersion(nullptr), -1);
}

TEST_F(DevmodeTest, ConvertStepsRunOncePerVersionInOrder) {
  struct Case {
    const char* what;
    DWORD from;
    // Zero leaves the version alone; any other value stands for a step that sets the version
    // itself.
    DWORD jumpTo;
    std::vector<DWORD> steps;
  } const cases[] = {
      {"one step", 321, 0, {322}},
      {"a transact ends the migration early", 300, 322, {301}},
      {"setting a lower version repeats no step", 319, 100, {320, 321, 322}},
  };
  for (const Case& c : cases) {
    // The recorded steps pile up in the fixture, so they are emptied before each run.
    W().convertVersions.clear();
    W().convertJumpTo = c.jumpTo;
    EXPECT_EQ(DmRunConvertSteps(c.from, 322, ctx()), 1) << c.what;
    EXPECT_EQ(W().convertVersions, c.steps) << c.what;
  }
  W().convertVersions.clear();
  W().convertJumpTo = 0;
  DmRunConvertSteps(300, 322, ctx());
  // The starting version is not converted again: 300 to 322 runs steps 301 to 322, which is 22.
  // The size is asserted first because front() and back() need a non-empty vector.
  ASSERT_EQ(W().convertVersions.size(), 22u);
  EXPECT_EQ(W().convertVersions.front(), 301u);
  EXPECT_EQ(W().convertVersions.back(), 322u);
}

TEST_F(DevmodeTest, ConversionAsksForTheEntryOfTheNameTable) {
  DmRunConvertSteps(321, 322, ctx());
  const NameRecord* name = TblFindNameByText(nullptr, "KPD_ConvertDevmode");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(W().convertSymbol, name->symbol);
  // The literal catches a renumbered table, which the comparison with the table's own record would
  // let through.
  EXPECT_EQ(W().convertSymbol, 29) << "the conversion entry's symbol";
}

TEST_F(DevmodeTest, MigrateStampsTheCurrentVersionEvenWithoutConversionRules) {
  auto old = OwnDevmode();
  dm::Put32(old.data(), dm::kOffPrivateVersion, 321);
  // The working device mode starts at 321 as well, so the 322 read at the end must come from the
  // migration.
  dm::Put32(Dm(), dm::kOffPrivateVersion, 321);
  // The real transact run, on a context without a description.
  DmSeams().runExclusiveTransact = DmDefaultSeams().runExclusiveTransact;
  EXPECT_EQ(DmMigratePrivate(old.data(), ctx()), 1);
  EXPECT_TRUE(W().convertVersions.empty());
  EXPECT_EQ(Raw(opt::wdmConvertVersion), 322u);
  EXPECT_EQ(dm::Get32(Dm(), dm::kOffPrivateVersion), 322u);

  // A device mode that needs no migration leaves the context alone.
  dm::Put32(Dm(), dm::kOffPrivateVersion, 321);
  auto current = OwnDevmode();
  EXPECT_EQ(DmMigratePrivate(current.data(), ctx()), 0);
  // Had the migration stamped the version regardless, this 321 would have become 322.
  EXPECT_EQ(dm::Get32(Dm(), dm::kOffPrivateVersion), 321u);
}

}  // namespace
