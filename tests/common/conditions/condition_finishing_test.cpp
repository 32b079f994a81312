// The finishing conditions, one table of cases across the finisher families.
#include <gtest/gtest.h>

#include <vector>

#include "common/conditions/condition_dispatch.h"
#include "common/conditions/finishing_conditions.h"
#include "common/conditions/paper_sources.h"
#include "tests/support/condition_context.h"

namespace {

using kelptest::ConditionContext;

// A bit mask: 1 for short-edge feed, 2 for long-edge feed, 3 for both. The results of
// CondGetFinishingFeed use the same bits.
enum Feeds { kNone = 0, kS = 1, kE = 2, kSE = 3 };

// One row of either table below. The condition test reads all the fields; the feed test ignores
// condition and takes expected as a feed mask.
struct Case {
  const char* name;
  // Machine id given to the context. It matters because some sizes and punch positions are ruled
  // out per model: A3 fed long-edge with staple 65 gives 1 on model 149 and 0 on 150.
  DWORD model;
  std::vector<WORD> keys;  // printer-configuration keys set
  WORD paper;
  bool landscapeSheet;
  int feeds;  // in which feed directions the selected source holds the paper
  // Type codes, where 0 means that the function is not chosen.
  WORD staple, punch;
  // Id passed to CondEvalBuiltin; 0 in the feed table, where nothing reads it.
  WORD condition;
  LONG expected;
};

// Tray 1 holds the paper short-edge fed, tray 2 long-edge fed; the selected
// source is the tray (or the automatic choice for both).
void Build(ConditionContext& ctx, const Case& c) {
  // Each listed key is switched on with the value 1. An empty list leaves the context without a
  // finisher, which the size rows use on purpose.
  for (WORD k : c.keys) ctx.Set(k, 1);
  ctx.Paper(c.paper);
  if (c.landscapeSheet) ctx.LandscapeSheet();
  // The tests are on single bits, so kNone fills neither tray and kSE fills both.
  if (c.feeds & kS) ctx.Tray1(c.paper, 0);
  if (c.feeds & kE) ctx.Tray2(c.paper, 1);
  // kNone ends up at tray 1 as well, which then gets no paper from this function; rows such as
  // condition 725 expect 1 even so, as they ask about the paper size and not about a tray.
  ctx.Source(c.feeds == kSE ? kSourceAuto : c.feeds == kE ? kSourceTray2 : kSourceTray1);
  // A type of 0 leaves both the switch and the type untouched, so such a row looks like a job in
  // which the function was never selected.
  if (c.staple) ctx.Set(opt::kdmFuncSelectStaple, 1).Set(opt::kdmStapleType, c.staple);
  if (c.punch) ctx.Set(opt::kdmFuncSelectPunch, 1).Set(opt::kdmPunchType, c.punch);
}

constexpr WORD kFin2000 = opt::kdmOutputOptionTypeFin2000;

// Neighbouring rows mostly differ in one setting, so that a failure points at one rule. For
// example, staple 65 on paper 9 fed long-edge gives 0 for condition 727 on a portrait sheet and 1
// on a landscape sheet. The Fin2250 rows show the slots of one group: 723 and 724 are the
// short-edge and long-edge sets, 725 the sizes, 726 the punch positions, 727 the staple positions,
// 728 the punch sizes and 729 the sizes for three and four holes.
TEST(FinishingConditions, CasesAcrossTheFamilies) {
  // clang-format off
  const Case cases[] = {
      // Fin2250 staple positions (727).
      {"A4 2T fed long-edge on a portrait sheet", 149, {kFin2000}, 9, false, kE, 65, 0, 727, 0},
      {"the same printed two-up", 149, {kFin2000}, 9, true, kE, 65, 0, 727, 1},
      {"1SL short-edge on a landscape sheet", 149, {kFin2000}, 9, true, kS, 34, 0, 727, 1},
      {"1R needs only some feed", 149, {kFin2000}, 9, false, kE, 49, 0, 727, 1},
      {"saddle stitch", 149, {kFin2000}, 9, false, kS, 68, 0, 727, 0},
      {"code 17", 149, {kFin2000}, 9, false, kS, 17, 0, 727, 1},
      {"code 2", 149, {kFin2000}, 9, false, kS, 2, 0, 727, 0},
      {"A5 is outside the staple sizes", 149, {kFin2000}, 11, false, kS, 65, 0, 727, 0},
      {"no finisher", 149, {}, 9, false, kS, 65, 0, 727, 0},
      {"A3 long-edge, model 149", 149, {kFin2000}, 8, true, kE, 65, 0, 727, 1},
      {"A3 long-edge never counts on model 150", 150, {kFin2000}, 8, true, kE, 65, 0, 727, 0},
      // Fin2250 sets and sizes.
      {"SEF set", 149, {kFin2000}, 9, false, kS, 0, 0, 723, 1},
      {"SEF set, paper fed long-edge", 149, {kFin2000}, 9, false, kE, 0, 0, 723, 0},
      {"LEF set", 149, {kFin2000}, 9, false, kE, 0, 0, 724, 1},
      {"LEF set never holds A3", 149, {kFin2000}, 8, false, kE, 0, 0, 724, 0},
      {"sizes: 8K", 149, {}, 517, false, kNone, 0, 0, 725, 1},
      {"sizes: A5", 149, {}, 11, false, kNone, 0, 0, 725, 0},
      {"punch sizes: A5", 149, {}, 11, false, kNone, 0, 0, 728, 1},
      {"punch sizes: HLT with Fin2000", 149, {kFin2000}, 6, false, kNone, 0, 0, 728, 1},
      {"punch sizes: HLT with Fin3000 only", 149, {opt::kdmOutputOptionTypeFin3000}, 6, false, kNone, 0, 0, 728, 0},
      {"3/4-hole sizes: A3", 149, {}, 8, false, kNone, 0, 0, 729, 1},
      {"3/4-hole sizes: A4", 149, {}, 9, false, kNone, 0, 0, 729, 0},
      // Fin2250 punch positions (726).
      {"3-hole top, A4 short-edge portrait", 149, {opt::kdmOutputOptionTypeFin2000NA}, 9, false, kS, 0, 17, 726, 0},
      {"3-hole top, A3 short-edge portrait", 149, {opt::kdmOutputOptionTypeFin2000NA}, 8, false, kS, 0, 17, 726, 1},
      {"3-hole top without a 3-hole variant", 149, {kFin2000}, 8, false, kS, 0, 17, 726, 0},
      {"no punch unit", 149, {opt::kdmOutputOptionTypeFin2000NA, opt::kdmOutputOptionTypeFin2000NoPunch}, 8, false,
       kS, 0, 17, 726, 0},
      {"2-hole side on a landscape sheet", 149, {kFin2000}, 9, true, kS, 0, 2, 726, 1},
      // FIN2 family with only its no-punch key: four holes only.
      {"FIN2 no-punch key: 4-hole top", 149, {opt::kdmOutputOption2TypeFIN2NoPunch}, 8, false, kS, 0, 33, 814, 1},
      {"FIN2 no-punch key: 2-hole top", 149, {opt::kdmOutputOption2TypeFIN2NoPunch}, 8, false, kS, 0, 1, 814, 0},
      {"FIN2 no-punch key: 3-hole top", 149, {opt::kdmOutputOption2TypeFIN2NoPunch}, 8, false, kS, 0, 17, 814, 0},
      // Tavelund with the Fin2Dom variant: 4-hole top, short-edge, portrait.
      {"Tavelund 4-hole A3", 149, {opt::kdmOutputOption2TypeFin2Dom}, 8, false, kS, 0, 33, 778, 1},
      {"Tavelund 4-hole A4", 149, {opt::kdmOutputOption2TypeFin2Dom}, 9, false, kS, 0, 33, 778, 0},
      {"Tavelund 4-hole B4", 149, {opt::kdmOutputOption2TypeFin2Dom}, 12, false, kS, 0, 33, 778, 0},
      {"Tavelund 4-hole A4 long-edge landscape", 149, {opt::kdmOutputOption2TypeFin2Dom}, 9, true, kE, 0, 33, 778, 1},
      {"Tavelund B5 saddle", 149, {opt::kdmOutputOption2TypeFin2Dom}, 13, false, kS, 68, 0, 779, 0},
      {"Tavelund A4 saddle", 149, {opt::kdmOutputOption2TypeFin2Dom}, 9, false, kS, 68, 0, 779, 1},
      // FinBF11.
      {"saddle stitch on Legal", 149, {opt::kdmOutputOptionTypeFinBF}, 5, false, kS, 68, 0, 790, 0},
      {"saddle stitch on Legal, model 151", 151, {opt::kdmOutputOptionTypeFinBF}, 5, false, kS, 68, 0, 790, 1},
      {"saddle staple on Legal, model 151", 151, {opt::kdmOutputOptionTypeFinBF}, 5, false, kS, 68, 0, 792, 1},
      {"B5 long-edge set", 149, {opt::kdmOutputOptionTypeFinBF}, 13, false, kE, 0, 0, 788, 1},
      {"B5 is a size when fed long-edge", 149, {}, 13, false, kE, 0, 0, 791, 1},
      {"B5 fed short-edge is not", 149, {}, 13, false, kS, 0, 0, 791, 0},
      {"1SR needs a set", 149, {opt::kdmOutputOptionTypeFinBF}, 9, false, kS, 33, 0, 792, 1},
      // Single-key families.
      {"Fin1000 1SR", 149, {opt::kdmOutputOptionTypeFin1000}, 9, false, kS, 33, 0, 758, 1},
      {"Fin1000 2T", 149, {opt::kdmOutputOptionTypeFin1000}, 9, false, kS, 65, 0, 758, 0},
      {"Fin500 1R on B5", 149, {opt::kdmOutputOptionType14}, 13, false, kS, 49, 0, 742, 0},
      {"Fin500 1R on A4", 149, {opt::kdmOutputOptionType14}, 9, false, kS, 49, 0, 742, 1},
      {"Fin500 SEF set leaves out B5", 149, {opt::kdmOutputOptionType14}, 13, false, kS, 0, 0, 739, 0},
      {"FinRook 1SR", 149, {opt::kdmOutputOptionType15}, 9, false, kS, 33, 0, 774, 0},
      {"FinRook 2T", 149, {opt::kdmOutputOptionType15}, 9, false, kS, 65, 0, 774, 1},
      // Saddle-stitch size rules.
      {"FIN1 saddle on A4", 149, {opt::kdmOutputOption2TypeFinMF}, 9, false, kS, 68, 0, 807, 1},
      {"FIN1 saddle on Legal", 149, {opt::kdmOutputOption2TypeFinMF}, 5, false, kS, 68, 0, 807, 0},
      {"Fin1Dom saddle on A4", 149, {opt::kdmOutputOption2TypeFin1Dom}, 9, false, kS, 68, 0, 734, 1},
      {"Fin100 saddle needs the booklet unit", 149, {opt::kdmOutputOption2TypeFin100}, 9, false, kS, 68, 0, 799, 0},
      {"Fin100 saddle with it", 149, {opt::kdmOutputOption2TypeFin100, opt::kdmOutputOptionTypeFinBF}, 9, false, kS,
       68, 0, 799, 1},
      // Fin100 code 66 and Fin50 on model 162.
      {"Fin100 code 66 on 165", 165, {opt::kdmOutputOption2TypeFin100}, 9, false, kS, 0, 66, 798, 1},
      {"Fin100 code 66 on Letter", 165, {opt::kdmOutputOption2TypeFin100}, 1, false, kS, 0, 66, 798, 0},
      {"Fin100 code 66 on 149", 149, {opt::kdmOutputOption2TypeFin100}, 9, false, kS, 0, 66, 798, 0},
      {"Fin50 A3 wide on 162", 162, {opt::kdmOutputOption2TypeFin50}, 512, false, kS, 0, 1, 762, 0},
      {"Fin50 A3 on 162", 162, {opt::kdmOutputOption2TypeFin50}, 8, false, kS, 0, 1, 762, 1},
      // Model exclusions of the 3- and 4-hole units.
      {"FIN2 on 165: 3-hole top, A5 long-edge", 165, {opt::kdmOutputOption2TypeFIN4EU}, 11, true, kE, 0, 17, 814, 0},
      {"FIN2 on 165: 3-hole top, A4 long-edge", 165, {opt::kdmOutputOption2TypeFIN4EU}, 9, true, kE, 0, 17, 814, 1},
      {"Fin100 on 165: 3-hole top, A5 long-edge", 165, {opt::kdmOutputOption2TypeFIN3NA}, 11, true, kE, 0, 17, 798, 0},
      {"Fin100 on 149: 3-hole top, A5 long-edge", 149, {opt::kdmOutputOption2TypeFIN3NA}, 11, true, kE, 0, 17, 798, 1},
      {"Fin100 on 144: 4-hole top, B4 short-edge", 144, {opt::kdmOutputOption2TypeFIN3EU}, 12, false, kS, 0, 33, 798, 0},
      {"Fin100 on 144: 4-hole top, A3 short-edge", 144, {opt::kdmOutputOption2TypeFIN3EU}, 8, false, kS, 0, 33, 798, 1},
      // Finishing feed evaluation.
      {"feed: nothing chosen", 149, {kFin2000}, 9, false, kS, 0, 0, 827, 0},
      {"feed: 2T portrait needs short-edge", 149, {kFin2000}, 9, false, kS, 65, 0, 827, 1},
      {"feed: 2T landscape needs long-edge", 149, {kFin2000}, 9, true, kS, 65, 0, 828, 1},
      {"feed: FIN2 4-hole top portrait", 149, {opt::kdmOutputOption2TypeFIN2NoPunch}, 8, false, kS, 0, 33, 827, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each row needs a fresh context: keys left on by an earlier row would add finishers, and a
    // getter whose key depends on the model stays pinned after its first read.
    ConditionContext ctx(c.model);
    Build(ctx, c);
    // The call goes through the dispatch table, so a condition listed under the wrong id fails
    // here as well as one computed wrongly.
    EXPECT_EQ(CondEvalBuiltin(ctx, c.condition), c.expected) << c.name << " (" << c.condition << ")";
  }
}

// Results are feed masks: 1 short-edge, 2 long-edge, 3 either way and 0 none. The order of the
// steps shows in the rows. Punch is looked at before the staple, and an unknown punch code 7 falls
// through to staple 65, which gives 1. With both finisher keys on, the Fin2250 rule answers 1 for
// staple 66, while Fin1000 alone answers 0. Nothing chosen gives 3, yet condition 827 is 0 for
// those settings, so 827 asks for a feed that must be short-edge, not one that may be.
TEST(FinishingConditions, FinishingFeed) {
  // clang-format off
  const Case cases[] = {
      {"staple and punch off", 149, {kFin2000}, 9, false, kS, 0, 0, 0, 3},
      {"paper outside the sizes", 149, {kFin2000}, 70, false, kS, 0, 0, 0, 0},
      {"no finisher", 149, {}, 9, false, kS, 65, 0, 0, 0},
      {"1R either way", 149, {kFin2000}, 9, false, kS, 49, 0, 0, 3},
      {"side punch on a portrait sheet", 149, {opt::kdmOutputOptionTypeFin2000NA}, 9, false, kS, 0, 18, 0, 2},
      {"unknown punch code goes on to the staple", 149, {kFin2000}, 9, false, kS, 65, 7, 0, 1},
      {"FIN2: FIN3 no-punch key skips the punch step", 149,
       {opt::kdmOutputOption2TypeFIN2NoPunch, opt::kdmOutputOption2TypeFIN3NoPunch}, 8, false, kS, 0, 33, 0, 3},
      {"FinBF11 saddle", 149, {opt::kdmOutputOptionTypeFinBF}, 9, true, kS, 68, 0, 0, 1},
      {"Fin2250 saddle gives nothing", 149, {kFin2000}, 9, true, kS, 68, 0, 0, 0},
      {"Fin1000 comes after Fin2250", 149, {opt::kdmOutputOptionTypeFin1000, kFin2000}, 9, true, kS, 66, 0, 0, 1},
      {"Fin1000 alone", 149, {opt::kdmOutputOptionTypeFin1000}, 9, true, kS, 66, 0, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    ConditionContext ctx(c.model);
    // The same builder as for the conditions, so a row means the same trays, source and options in
    // both tables.
    Build(ctx, c);
    EXPECT_EQ(CondGetFinishingFeed(ctx), c.expected) << c.name;
  }
}

// Guards the paper lists against accidental edits. A new size in a list needs a new count here
// and, if its code is new, an entry in the known codes.
TEST(FinishingConditions, PaperListsInvariants) {
  const struct {
    FinList list;
    // Number of paper codes in the list, without the 0 that ends it.
    size_t count;
  } lists[] = {{FinList::L1, 13}, {FinList::L2, 7}, {FinList::L3, 11}, {FinList::L4, 14}, {FinList::L5, 7},
               {FinList::L6, 13}, {FinList::R, 9},  {FinList::X1, 11}, {FinList::X2, 11}, {FinList::X3, 10}};
  // Paper codes that may appear in a list. Membership is checked one code at a time, so neither
  // the order nor a repeated code is noticed here.
  const std::vector<WORD> known{1, 3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 93, 512, 513, 514, 517};
  for (const auto& l : lists) {
    const WORD* p = CondFinPaperList(l.list);
    // An ASSERT, because the loop below reads through the pointer and could not go on with null.
    ASSERT_NE(p, nullptr);
    size_t n = 0;
    // The 0 at the end of the list is the only thing that stops this loop, so each list must keep
    // it.
    for (; p[n] != 0; ++n)
      EXPECT_NE(std::find(known.begin(), known.end(), p[n]), known.end())
          << static_cast<int>(l.list) << " " << p[n];
    EXPECT_EQ(n, l.count) << static_cast<int>(l.list);
  }
  // Count is not a list of its own, and asking for it must give null instead of a pointer to some
  // other list.
  EXPECT_EQ(CondFinPaperList(FinList::Count), nullptr);
}

}  // namespace
