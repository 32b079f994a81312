// Model tables, custom paper codes, the manual tray and the size-class
// conditions.
#include <gtest/gtest.h>

#include <set>

#include "common/conditions/custom_paper_codes.h"
#include "common/conditions/manual_tray.h"
#include "common/conditions/model_tables.h"
#include "common/conditions/paper_class.h"
#include "tests/support/condition_context.h"

namespace {

using kelptest::ConditionContext;

// Counts the rows before the one whose code is 0. That end row is not counted, and the loop has no
// other bound, so a table must have one.
int Rows(const PaperClassRow* t) {
  int n = 0;
  while (t[n].code != 0) ++n;
  return n;
}

// Checks rules that hold for whole tables: the row count, classes from 1 to 3 and a zero third
// field. Machine 149 stands for the machines without tables, for which both lookups give null.
TEST(ModelTables, ClassTablesInvariants) {
  const struct {
    DWORD machine;
    int rows;
  } tables[] = {{158, 31}, {173, 31}, {144, 31}, {162, 33}};
  for (const auto& t : tables) {
    const PaperClassRow* table = CondPaperClassTableFor(t.machine);
    // Stops the test at a null table, because Rows and the loop below would read through the
    // pointer.
    ASSERT_NE(table, nullptr) << t.machine;
    EXPECT_EQ(Rows(table), t.rows) << t.machine;
    std::set<int> large, a4;
    for (const PaperClassRow* r = table; r->code != 0; ++r) {
      EXPECT_GE(r->paperClass, 1);
      EXPECT_LE(r->paperClass, 3);
      EXPECT_EQ(r->zero, 0);
      if (r->paperClass == kPaperClassA4) a4.insert(r->code);
    }
    // A set drops duplicates and order, so this says which codes have the A4 class, 9 and 1, and
    // not how many rows carry them.
    EXPECT_EQ(a4, (std::set<int>{9, 1})) << t.machine;
  }
  EXPECT_EQ(CondPaperClassTableFor(149), nullptr);
  EXPECT_EQ(CondModelTrayListFor(149), nullptr);
}

// Class 0 means that no class was found. It covers both a paper absent from the machine's table,
// such as 512 on machine 158, and a machine with no table at all, such as 149 with paper 9.
TEST(ModelTables, ClassOfAPaperByMachine) {
  const struct {
    DWORD machine;
    WORD paper;
    BYTE cls;
  } rows[] = {
      {162, 512, 1}, {144, 512, 0}, {158, 512, 0}, {173, 8, 1}, {158, 9, 2},   {144, 1, 2},
      {162, 384, 3}, {162, 393, 3}, {158, 449, 0}, {149, 9, 0}, {162, 448, 3}, {144, 5, 1},
  };
  for (const auto& r : rows) {
    ConditionContext ctx;
    ctx.Set(opt::kdmMachineID, r.machine);
    EXPECT_EQ(CondGetPaperClass(ctx, r.paper), r.cls) << r.machine << " " << r.paper;
  }
}

// The lists end with a 0, and the copies include it. A tray added to or dropped from a list
// therefore fails the comparison: 144 has seven trays before the 0, 162 has four.
TEST(ModelTables, TrayLists) {
  const WORD* t144 = CondModelTrayListFor(144);
  const WORD* t162 = CondModelTrayListFor(162);
  ASSERT_NE(t144, nullptr);
  ASSERT_NE(t162, nullptr);
  EXPECT_EQ((std::vector<WORD>(t144, t144 + 8)), (std::vector<WORD>{1, 3, 2, 256, 261, 262, 263, 0}));
  EXPECT_EQ((std::vector<WORD>(t162, t162 + 6)), (std::vector<WORD>{1, 3, 2, 256, 11, 0}));
  // Compares the pointers, not the contents: both machines must get the same list.
  EXPECT_EQ(CondModelTrayListFor(158), CondModelTrayListFor(173));
}

// Membership can depend on the driver type as well as the model: 145 is in the group with type 1
// and out of it with type 0.
TEST(ModelTables, ModelFamilyGroup) {
  const struct {
    DWORD model, type;
    bool in;
  } rows[] = {{149, 1, true},  {142, 0, true},  {173, 0, true},  {145, 1, true},
              {145, 0, false}, {148, 2, false}, {131, 1, false}, {143, 1, false}};
  for (const auto& r : rows) {
    ConditionContext ctx(r.model);
    // The driver type comes from the context's constants and not from a setting, so it is written
    // to its slot directly.
    ctx.constants().slot[kDcDriverType].number = r.type;
    EXPECT_EQ(CondIsModelFamilyGroup(ctx), r.in) << r.model << "/" << r.type;
  }
}

// Probes both sides of each edge: 256, 384 to 393, 448 and 449 are custom. 0x10100 counts as
// custom too; its low word is 0x100, which is 256. The stored sizes are the same codes without 256
// and 448.
TEST(CustomPaperCodes, CustomAndStoredCodes) {
  for (DWORD c : {256u, 384u, 393u, 448u, 449u, 0x10100u}) EXPECT_TRUE(CondIsCustomPaperCode(c)) << c;
  for (DWORD c : {255u, 383u, 394u, 447u, 450u, 9u}) EXPECT_FALSE(CondIsCustomPaperCode(c)) << c;
  for (DWORD c : {384u, 393u, 449u}) EXPECT_TRUE(CondIsStoredCustomPaperCode(c)) << c;
  for (DWORD c : {256u, 448u, 383u}) EXPECT_FALSE(CondIsStoredCustomPaperCode(c)) << c;
}

TEST(CustomPaperCodes, WidthLimits) {
  const struct {
    const char* name;
    WORD code;
    DWORD width;
    WORD variant;  // punch variant key set, 0 none
    WORD punch;
    int any;
    bool forPunch;
    // A width equal to the limit still fails: 8501 gives false and 8502 true. The 3-hole and
    // 4-hole variants turn at 10865 and 12045 in the same way. Codes with no width to compare, 9
    // and 449, give true.
    bool expected;
  } rows[] = {
      {"any finishing at the limit", 384, 8501, 0, 0, 1, false, false},
      {"any finishing above", 384, 8502, 0, 0, 1, false, true},
      {"any finishing, free size", 256, 8502, 0, 0, 1, true, true},
      {"not a custom code", 9, 100, 0, 0, 1, false, true},
      {"code 449 has no width", 449, 0, 0, 0, 1, false, true},
      {"no variant", 448, 100, 0, 0, 0, false, true},
      {"3-hole variant", 393, 10865, opt::kdmOutputOption2TypeFIN3NA, 0, 0, false, false},
      {"3-hole variant wide", 393, 10866, opt::kdmOutputOption2TypeFIN3NA, 0, 0, false, true},
      {"4-hole variant", 256, 12045, opt::kdmOutputOption2TypeFIN3EU, 0, 0, false, false},
      {"4-hole variant wide", 256, 12046, opt::kdmOutputOption2TypeFIN3EU, 0, 0, false, true},
      {"punch: 3-hole code", 384, 10865, opt::kdmOutputOption2TypeFIN3NA, 17, 0, true, false},
      {"punch: 4-hole code under the 3-hole variant", 384, 100, opt::kdmOutputOption2TypeFIN3NA, 33, 0, true,
       true},
      {"punch: 4-hole code", 384, 12045, opt::kdmOutputOption2TypeFIN4EU, 35, 0, true, false},
      {"punch: 2-hole code", 384, 100, opt::kdmOutputOption2TypeFIN4EU, 1, 0, true, true},
  };
  for (const auto& r : rows) {
    ConditionContext ctx;
    // The width keys of the stored sizes lie four ids apart, so 384 gives the first key and 393
    // the one 36 ids further on. The codes 256 and 448 have keys of their own and replace this
    // result below.
    WORD widthId = static_cast<WORD>(opt::wdmFreeSize1Width + 4 * (r.code - 384));
    if (r.code == 256) widthId = opt::kdmPaperFreeSizeWidth;
    if (r.code == 448) widthId = opt::kdmPrintFreeSizeWidth;
    // For 9 and 449 the formula above gives an id that belongs to no stored size, so nothing may
    // be written there.
    if (r.code != 9 && r.code != 449) ctx.Set(widthId, r.width);
    if (r.variant) ctx.Set(r.variant, 1);
    ctx.Set(opt::kdmPunchType, r.punch);
    const bool got = r.forPunch ? CondIsCustomWidthEnoughForPunch(ctx, r.any, r.code)
                                : CondIsCustomWidthEnough(ctx, r.any, r.code);
    EXPECT_EQ(got, r.expected) << r.name;
  }
}

// The feed is the orientation setting less one: 1 gives feed 0 and 2 gives feed 1.
TEST(CustomPaperCodes, FeedOfACustomSize) {
  ConditionContext ctx;
  ctx.Set(opt::kdmPaperFreeSizeOrient, 1).Set(opt::kdmPrintFreeSizeOrient, 2);
  EXPECT_EQ(CondGetCustomPaperFeed(ctx, 256), 0);
  EXPECT_EQ(CondGetCustomPaperFeed(ctx, 448), 1);
  EXPECT_EQ(CondGetCustomPaperFeed(ctx, 449), 1);
  // 393 is the tenth stored size, hence nine steps of four ids. Size 384 must keep its feed of 1,
  // which shows that each size reads its own key.
  ctx.Set(opt::wdmFreeSize1Orient + 4 * 9, 1);
  EXPECT_EQ(CondGetCustomPaperFeed(ctx, 393), 0);
  EXPECT_EQ(CondGetCustomPaperFeed(ctx, 384), 1);
}

// Source number 4 is the manual tray. An insert's tray setting counts only while that insert is
// switched on, so a cover tray of 4 with the cover off leaves the tray free.
TEST(ManualTray, FreeUnlessSomethingFeedsFromIt) {
  const struct {
    const char* name;
    std::vector<std::pair<WORD, UINT64>> settings;
    bool free;
  } rows[] = {
      {"nothing", {}, true},
      {"main source", {{opt::dmDefaultSource, 4}}, false},
      {"cover off", {{opt::kdmCoverInputTray, 4}}, true},
      {"cover on", {{opt::kdmCoverInputTray, 4}, {opt::kdmFuncSelectCover, 1}}, false},
      {"mark sheets", {{opt::kdmMPInputTray, 4}, {opt::kdmFuncSelectMark, 1}}, false},
      {"back cover", {{opt::kdmBackCoverInputTray, 4}, {opt::kdmFuncSelectBack, 1}}, false},
      {"reverse cover", {{opt::kdmReverseCoverInputTray, 4}, {opt::kdmFuncSelectReverseCover, 1}}, false},
      {"chapter tray", {{opt::wdmChapterTray, 4}, {opt::kdmFuncSelectChapter, 1}}, false},
      {"a chapter's own tray", {{opt::wdmChapterUseTray6, 4}, {opt::kdmFuncSelectChapter, 1}}, false},
      {"chapters off", {{opt::wdmChapterUseTray6, 4}}, true},
  };
  for (const auto& r : rows) {
    ConditionContext ctx;
    for (const auto& [id, v] : r.settings) ctx.Set(id, v);
    EXPECT_EQ(CondIsManualTrayFree(ctx), r.free) << r.name;
  }
}

TEST(PaperClass, ClassFeedAvailable) {
  // Machine 158: trays 1-4 and the large-capacity tray.
  const struct {
    const char* name;
    WORD paper;
    bool landscapeSheet;
    // Feed 0 is short edge first and feed 1 long edge first. With A3 in the tray, turning the
    // sheet moves the answer from one condition to the other, while feed 1 makes both false.
    WORD tray1Paper, tray1Feed;
    bool manualMain;
    bool want845, want846;
  } rows[] = {
      {"A3 on a portrait sheet, tray holds A3 SEF", 8, false, 8, 0, false, false, true},
      {"A3 on a landscape sheet", 8, true, 8, 0, false, true, false},
      {"A3 fed long-edge", 8, false, 8, 1, false, false, false},
      {"A4 portrait, tray holds A4 SEF", 9, false, 9, 0, false, false, true},
      {"A4 landscape needs a large size", 9, true, 8, 0, false, false, true},
      {"A5 with a large size somewhere", 11, false, 12, 0, false, true, true},
      {"manual tray is the main source", 8, false, 8, 0, true, false, false},
  };
  for (const auto& r : rows) {
    // The model stays 149 in all rows; the tray list follows the machine id set on the next line.
    ConditionContext ctx(149);
    ctx.Set(opt::kdmMachineID, 158).Paper(r.paper).Tray1(r.tray1Paper, r.tray1Feed);
    if (r.landscapeSheet) ctx.LandscapeSheet();
    if (r.manualMain) ctx.Source(4);
    // The second argument picks the condition: 1 asks for 845 and 0 for 846.
    EXPECT_EQ(CondClassFeedAvailable(ctx, 1), r.want845) << r.name;
    EXPECT_EQ(CondClassFeedAvailable(ctx, 0), r.want846) << r.name;
  }
  ConditionContext noList(149);  // machine 149 has no tray list
  // The same paper and tray as the first row, where 846 holds on machine 158. The missing tray
  // list alone turns the answer to false.
  noList.Set(opt::kdmMachineID, 149).Paper(8).Tray1(8, 0);
  EXPECT_FALSE(CondClassFeedAvailable(noList, 0));
  EXPECT_FALSE(CondClassFeedAvailable(noList, 1));
}

}  // namespace
