// Trays, their papers and feed directions, and the tray conditions.
#include <gtest/gtest.h>

#include "common/conditions/condition_dispatch.h"
#include "common/conditions/paper_sources.h"
#include "tests/support/condition_context.h"
#include "tests/support/rule_context.h"

namespace {

using kelptest::ConditionContext;

TEST(PaperSources, SameSizeConditionsAskTheirTray) {
  const struct {
    WORD condition;
    WORD paperId;
  } rows[] = {
      {821, opt::kdmTray1Paper},      {822, opt::kdmTray2Paper}, {823, opt::kdmTray3Paper},
      {824, opt::kdmTray4Paper},      {829, opt::kdmTray4Paper}, {825, opt::kdmTray26PaperLCT1},
      {830, opt::kdmTray26PaperLCT1}, {832, opt::kdmTray6Paper}, {833, opt::kdmTray7Paper},
  };
  for (const auto& r : rows) {
    ConditionContext ctx(149);
    ctx.Paper(9).Set(r.paperId, 9);
    EXPECT_EQ(CondEvalBuiltin(ctx, r.condition), 1) << r.condition;
    for (WORD other : {821, 822, 823, 824, 832, 833}) {
      if (other == r.condition || (r.condition == 829 && other == 824) ||
          (r.condition == 824 && other == 829))
        continue;
      EXPECT_EQ(CondEvalBuiltin(ctx, other), 0) << r.condition << " vs " << other;
    }
  }
  // Tray 5 is its own tray on 144.
  ConditionContext m144(144);
  m144.Paper(9).Set(opt::kdmTray5Paper, 9);
  EXPECT_EQ(CondEvalBuiltin(m144, 830), 1);
  EXPECT_EQ(CondEvalBuiltin(m144, 825), 0);
}

TEST(PaperSources, AutomaticChoiceSkipsLockedAndMissingTrays) {
  ConditionContext ctx(149);
  ctx.Paper(8).Source(kSourceAuto).Tray2(8, 0).Set(opt::kdmTrayLock1, 1);
  EXPECT_EQ(CondEvalBuiltin(ctx, 820), 0);  // the tray holding A3 is locked
  EXPECT_EQ(CondEvalBuiltin(ctx, 822), 1);  // the tray itself still holds it
  EXPECT_FALSE(CondSelectedSourceHoldsPaper(ctx, 8, 0));
  ctx.Set(opt::kdmTrayLock1, 0);
  EXPECT_EQ(CondEvalBuiltin(ctx, 820), 1);
  EXPECT_TRUE(CondSelectedSourceHoldsPaper(ctx, 8, 0));
  EXPECT_FALSE(CondSelectedSourceHoldsPaper(ctx, 8, 1));

  // The multi-purpose tray takes part only when installed.
  ConditionContext multi(162);
  multi.Paper(5).Source(kSourceAuto).Tray(opt::kdmTray29PaperMulti, opt::kdmTrayOrient28, 5, 1);
  EXPECT_EQ(CondGetFeedFlags(multi, 5), 0);
  multi.Set(opt::kdmSourceOptionTypeMulti, 1);
  EXPECT_EQ(CondGetFeedFlags(multi, 5), kFeedFlagLong);
  multi.Tray1(5, 0);
  EXPECT_EQ(CondGetFeedFlags(multi, 5), kFeedFlagLong | kFeedFlagShort);
}

TEST(PaperSources, ManualSourceByModel) {
  const struct {
    const char* name;
    DWORD model;
    bool manualInstalled, multiInstalled;
    WORD manualPaper, multiPaper;
    bool holds;
  } rows[] = {
      {"149 has a manual tray", 149, false, false, 9, 0, true},
      {"162 without trays", 162, false, false, 9, 9, false},
      {"162 with the multi-purpose tray", 162, false, true, 0, 9, true},
      {"162 with a manual tray", 162, true, true, 9, 0, true},
  };
  for (const auto& r : rows) {
    ConditionContext ctx(r.model);
    ctx.Paper(9)
        .Set(opt::kdmSourceOptionTypeManual, r.manualInstalled)
        .Set(opt::kdmSourceOptionTypeMulti, r.multiInstalled)
        .Tray(opt::kdmTray28PaperManual, opt::kdmTrayOrient27, r.manualPaper, 0)
        .Tray(opt::kdmTray29PaperMulti, opt::kdmTrayOrient28, r.multiPaper, 0);
    EXPECT_EQ(CondEvalBuiltin(ctx, 826), r.holds ? 1 : 0) << r.name;
    EXPECT_EQ(CondSourceHoldsPaper(ctx, kSourceManual, 9, 0), r.holds) << r.name;
  }
}

TEST(PaperSources, CustomSizesOnModels162And165) {
  // 162: a custom output size is held by a main tray with a stored custom
  // size, fed as the custom size's orientation says.
  ConditionContext m162(162);
  m162.Source(kSourceTray1).Tray1(385, 0).Set(opt::kdmPaperFreeSizeOrient, 1);
  EXPECT_TRUE(CondSourceHoldsPaper(m162, kSourceTray1, 256, 0));
  EXPECT_FALSE(CondSourceHoldsPaper(m162, kSourceTray1, 256, 1));
  EXPECT_FALSE(CondSourceHoldsPaper(m162, kSourceLct, 256, 0));
  EXPECT_EQ(CondGetFeedFlags(m162, 256), kFeedFlagShort);
  m162.Source(kSourceAuto);
  EXPECT_EQ(CondGetFeedFlags(m162, 256), 0);
  // 165: the tray's feed bit decides.
  ConditionContext m165(165);
  m165.Source(kSourceTray2).Tray2(449, 1);
  EXPECT_TRUE(CondSourceHoldsPaper(m165, kSourceTray2, 448, 1));
  EXPECT_FALSE(CondSourceHoldsPaper(m165, kSourceTray2, 448, 0));
  EXPECT_EQ(CondGetFeedFlags(m165, 448), kFeedFlagLong);
  // Other models compare the code itself.
  ConditionContext m149(149);
  m149.Tray1(385, 0);
  EXPECT_FALSE(CondSourceHoldsPaper(m149, kSourceTray1, 256, 0));
  EXPECT_TRUE(CondSourceHoldsPaper(m149, kSourceTray1, 385, 0));
}

TEST(PaperSources, InsertTrayMatchesTheMainSource) {
  ConditionContext ctx(149);
  ctx.Source(kSourceTray2).Tray2(9, 0).Tray1(9, 0);
  ctx.Set(opt::kdmCoverInputTray, kSourceTray1);
  EXPECT_EQ(CondEvalBuiltin(ctx, 836), 1);
  ctx.Tray1(9, 1);  // the cover tray feeds long-edge first
  EXPECT_EQ(CondEvalBuiltin(ctx, 836), 0);
  ctx.Set(opt::kdmCoverInputTray, kSourceAuto);  // names no tray
  EXPECT_EQ(CondEvalBuiltin(ctx, 836), 0);
  // The uncached insert trays.
  ctx.Tray1(9, 0);
  for (WORD id : {opt::kdmBackCoverInputTray, opt::wdmChapterTray, opt::kdmReverseCoverInputTray})
    ctx.Set(id, kSourceTray1);
  ctx.Set(opt::kdmMPInputTray, kSourceTray1);
  for (WORD c : {837, 838, 839, 840}) EXPECT_EQ(CondEvalBuiltin(ctx, c), 1) << c;
  // The external tray holds a paper the main source lacks.
  ctx.Set(opt::kdmMPInputTray, kSourceExternal1).Tray(opt::kdmTray30PaperExt1, opt::kdmTrayOrient29, 8, 0);
  EXPECT_EQ(CondEvalBuiltin(ctx, 837), 0);
}

TEST(PaperSources, InsertSourceIsTray1ForTheAutomaticChoiceOutsideTheGroup) {
  ConditionContext outside(131);
  outside.Source(kSourceAuto).Tray1(9, 0).Set(opt::kdmTrayLock0, 1);
  EXPECT_TRUE(CondInsertSourceHoldsPaper(outside, 9, 0));  // tray 1 itself, lock not asked
  ConditionContext inside(149);
  inside.Source(kSourceAuto).Tray1(9, 0).Set(opt::kdmTrayLock0, 1);
  EXPECT_FALSE(CondInsertSourceHoldsPaper(inside, 9, 0));
}

// Condition 847 reads the sample description's paper list of the selected
// source for the paper printed on; a stored custom size is also fed by the
// tray stored with it, and a source without a list feeds every paper.
TEST(PaperSources, SourceFeedsThePapersOfItsList) {
  kelptest::RuleContext ctx;
  ASSERT_NE(ctx.description(), nullptr);
  const struct {
    const char* name;
    WORD source, page, output;  // output 1024: the page's own size
    WORD storedTray;            // the tray stored with size 387 (4th of the list)
    LONG feeds;
  } rows[] = {
      {"the large tray, A4", kSourceLct, 9, 1024, 0, 1},
      {"the large tray, A3", kSourceLct, 8, 1024, 0, 0},
      {"tray 1, A3", kSourceTray1, 8, 1024, 0, 0},
      {"tray 2, A3", kSourceTray2, 8, 1024, 0, 1},
      {"tray 1, A3 fitted to A4", kSourceTray1, 8, 9, 0, 1},
      {"tray 1, A4 fitted to A3", kSourceTray1, 9, 8, 0, 0},
      {"the automatic choice, an envelope", kSourceAuto, 20, 1024, 0, 0},
      {"the bypass, an envelope", kSourceManual, 20, 1024, 0, 1},
      {"the bypass, the custom paper", kSourceManual, 256, 1024, 0, 1},
      {"tray 2, a stored size stored with tray 2", kSourceTray2, 387, 1024, kSourceTray2, 1},
      {"tray 1, a stored size stored with tray 2", kSourceTray1, 387, 1024, kSourceTray2, 0},
      {"the bypass, a stored size stored with tray 2", kSourceManual, 387, 1024, kSourceTray2, 1},
      {"a source the description does not list", kSourceTray5, 8, 1024, 0, 1},
  };
  for (const auto& r : rows) {
    OptSetRaw(ctx, opt::dmDefaultSource, r.source);
    OptSetRaw(ctx, opt::dmPaperSize, r.page);
    OptSetRaw(ctx, opt::kdmOutPaperSize, r.output);
    OptSetRaw(ctx, opt::wdmFreeSize4Tray, r.storedTray);
    EXPECT_EQ(CondEvalBuiltin(ctx, 847), r.feeds) << r.name;
  }
  // Without a paper-source node every source feeds every paper.
  kelptest::RuleContext bare("*OpenUI *KPD_dmOrientation: PickOne\n*CloseUI: *KPD_dmOrientation\n");
  EXPECT_TRUE(CondSourceListsPaper(bare, kSourceLct, 8));
}

}  // namespace
