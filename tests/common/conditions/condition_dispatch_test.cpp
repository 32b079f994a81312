// The table of built-in conditions, and the sample model's judges evaluated
// with the computed conditions.
#include "common/conditions/condition_dispatch.h"

#include <gtest/gtest.h>

#include <set>

#include "common/conditions/paper_sources.h"
#include "common/rules/rule_eval.h"
#include "tests/support/condition_context.h"
#include "tests/support/rule_context.h"

namespace {

using kelptest::ConditionContext;
using kelptest::RuleContext;

// Named condition ids of the name table.
const std::set<WORD>& NamedConditions() {
  // The set is filled once, on the first call, and lives until the program ends, so the reference
  // handed out stays valid.
  static const std::set<WORD> ids = [] {
    std::set<WORD> s;
// names.def is read here as a list of macro calls: a KEY_NAME row inserts its id when it lies
// between kCondFirst and kCondLast inclusive, and a NAME row expands to nothing. Both macros must
// be defined before the include.
#define KEY_NAME(id, text)                       \
  if ((id) >= kCondFirst && (id) <= kCondLast) { \
    s.insert(id);                                \
  }
#define NAME(id, symbol, text)
#include "common/tables/names.def"
#undef KEY_NAME
#undef NAME
    return s;
  }();
  return ids;
}

TEST(ConditionTable, AscendingInsideTheRangeAndCoversEveryNamedCondition) {
  // The count is an out parameter of CondGetTable, and the loop below relies on it as the length
  // of the table.
  size_t count = 0;
  const CondEntry* table = CondGetTable(&count);
  ASSERT_NE(table, nullptr);
  std::set<WORD> ids;
  for (size_t i = 0; i < count; ++i) {
    EXPECT_GE(table[i].id, kCondFirst);
    EXPECT_LE(table[i].id, kCondLast);
    EXPECT_NE(table[i].eval, nullptr) << table[i].id;
    if (i > 0) {
      // Strictly less, so a repeated id fails here just as an id out of order does.
      EXPECT_LT(table[i - 1].id, table[i].id);
    }
    ids.insert(table[i].id);
  }
  // The check runs one way: each named id must have a table entry, while an entry without a name
  // passes here.
  for (WORD named : NamedConditions()) EXPECT_TRUE(ids.count(named)) << named;
  // 11 finisher groups (7 x 7 slots, 3 x 4, FinBF11 6) and 31 other conditions.
  EXPECT_EQ(count, 49u + 12u + 6u + 31u);
  // The ids that yield 0.
  for (WORD zero : {737, 738, 747, 754, 766, 770, 782, 786, 793, 794, 802, 810, 818, 831, 834, 848, 914})
    EXPECT_FALSE(ids.count(zero)) << zero;
}

TEST(ConditionTable, UnlistedIdsYieldZero) {
  ConditionContext ctx;
  // Paper 9 on a landscape page makes 819 true, which gives the zeros below something to be told
  // apart from.
  ctx.Paper(9).Tray1(9, 0).Set(opt::dmOrientation, 2);
  EXPECT_EQ(CondEvalBuiltin(ctx, 819), 1);  // a landscape page: listed and true
  for (WORD id : {722, 737, 831, 848, 914, 915, 1000}) EXPECT_EQ(CondEvalBuiltin(ctx, id), 0) << id;
  // Id 819 gave 1 with a context, so the 0 here comes from the null context and not from an
  // unlisted id.
  EXPECT_EQ(CondEvalBuiltin(nullptr, 819), 0);
}

TEST(ConditionTable, TheRuleEvaluatorAsksTheConditionsByDefault) {
  // The addresses are compared, so a wrapper with the same results would fail as well.
  EXPECT_EQ(RuleDefaultSeams().condition, &CondEvalBuiltin);
}

// A context on the sample model whose judges see the computed conditions.
class SampleWithConditions : public RuleContext {
 public:
  SampleWithConditions() {
    constants().slot[kDcMachineId].number = 149;
    // Without this assignment the judges would ask whatever condition function the rule seams in
    // use hold at that moment.
    RuleSeamsInUse().condition = RuleDefaultSeams().condition;
    Set(opt::dmOrientation, 1);
  }
  // Writes the raw option value and returns this class, so that a chain of calls can still reach
  // Judge.
  SampleWithConditions& Set(WORD id, UINT64 v) {
    OptSetRaw(get(), id, v);
    return *this;
  }
  LONG Judge(int number) {
    const void* program = JudgeProgram(number);
    // ASSERT_NE cannot be used in a function that returns a value, so a missing program is
    // recorded with EXPECT_NE and the judge's number.
    EXPECT_NE(program, nullptr) << number;
    return RuleEvalProgram(program, get());
  }
};

TEST(SampleJudgesWithConditions, PaperNotInTray) {
  SampleWithConditions ctx;
  // No tray is given paper 8 here, so the automatic source finds no match and judge 51 holds.
  ctx.Set(opt::kdmOutPaperSize, 8).Set(opt::dmDefaultSource, kSourceAuto);
  EXPECT_EQ(ctx.Judge(51), 1);
  ctx.Set(opt::kdmTray3Paper, 8);
  EXPECT_EQ(ctx.Judge(51), 0);
  // Tray 3 goes back to paper 9, so that the 0 below can come from the large-capacity tray alone.
  ctx.Set(opt::kdmTray3Paper, 9).Set(opt::kdmTray26PaperLCT1, 8);
  EXPECT_EQ(ctx.Judge(51), 0);  // KPD_SameSizeLCT
}

TEST(SampleJudgesWithConditions, StapleNotPossible) {
  SampleWithConditions ctx;
  ctx.Set(opt::kdmOutPaperSize, 9)
      .Set(opt::dmDefaultSource, kSourceTray1)
      .Set(opt::kdmTray1Paper, 9)
      .Set(opt::kdmTrayOrient0, 1)
      .Set(opt::kdmOutputOptionTypeFin2000, 1)
      .Set(opt::kdmFuncSelectStaple, 1)
      .Set(opt::kdmStapleType, 65);
  EXPECT_EQ(ctx.Judge(30), 1);  // two staples top on a portrait sheet fed long-edge
  // The staple and the tray stay as they were; the two-up choice by itself moves judge 30 from 1
  // to 0.
  ctx.Set(opt::kdmFuncSelectNup, 1).Set(opt::kdmNUPType, 1);
  EXPECT_EQ(ctx.Judge(30), 0);  // two-up turns the sheet
}

TEST(SampleJudgesWithConditions, FinishingFeedAndPaperSize) {
  SampleWithConditions ctx;
  ctx.Set(opt::kdmOutPaperSize, 9)
      .Set(opt::dmDefaultSource, kSourceTray1)
      .Set(opt::kdmTray1Paper, 9)
      .Set(opt::kdmOutputOptionTypeFin2000, 1);
  EXPECT_EQ(ctx.Judge(32), 0);  // A4 is a staple size
  EXPECT_EQ(ctx.Judge(33), 0);  // nothing chosen
  ctx.Set(opt::kdmFuncSelectStaple, 1).Set(opt::kdmStapleType, 65);
  EXPECT_EQ(ctx.Judge(33), 1);  // KPD_ForceFeedPort
  // The staple choice stays on, yet judge 33 falls back to 0: a paper outside the finisher's sizes
  // asks for no feed direction.
  ctx.Set(opt::kdmOutPaperSize, 70);
  EXPECT_EQ(ctx.Judge(32), 1);  // A6: no finisher takes it
  EXPECT_EQ(ctx.Judge(33), 0);
}

TEST(SampleJudgesWithConditions, CoverTrayPaperDiffers) {
  SampleWithConditions ctx;
  // Body and cover trays both hold paper 9 at first, so judge 52 has no difference to report until
  // tray 2 alone changes to 8.
  ctx.Set(opt::dmDefaultSource, kSourceTray1)
      .Set(opt::kdmTray1Paper, 9)
      .Set(opt::kdmTray2Paper, 9)
      .Set(opt::kdmFuncSelectCover, 1)
      .Set(opt::kdmCoverInputTray, kSourceTray2);
  EXPECT_EQ(ctx.Judge(52), 0);
  ctx.Set(opt::kdmTray2Paper, 8);
  EXPECT_EQ(ctx.Judge(52), 1);
}

}  // namespace
