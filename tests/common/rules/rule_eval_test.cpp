// The rule evaluator: operand and operator rules, the bounded stack, and every
// judge of the sample model against settings built for it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "common/description/desc_lookups.h"
#include "common/description/desc_symbols.h"
#include "common/description/rule_compiler.h"
#include "common/lookup/sheet_tables.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_fused.h"
#include "common/rules/rule_nodes.h"
#include "common/valuemap/option_choices.h"
#include "tests/support/rule_settings.h"

namespace {

using kelptest::RuleContext;
using kelptest::ValueOf;

// Shorthand used by the table tests below. The settings text is a space-separated list of
// NAME=value pairs laid over the values a fresh context starts with, so a row needs to name just
// the options that its judge depends on.
void Apply(RuleContext& ctx, const std::string& settings) { kelptest::ApplySettings(ctx, settings); }
using Program = std::vector<RuleInstr>;

// Programs are written by hand in postfix order: operands first, then the operator that takes
// them. O reads an option or condition by id when the program runs, C pushes the WORD it carries,
// and Op combines what lies on the stack. For example O(x), C(1), Op(kRuleEq) means x == 1.
RuleInstr O(WORD id) { return {kRuleOpOption, id}; }
// The constant travels in a WORD, so 0xFFFF is the largest that one record can carry. It is
// widened without a sign: the table below expects 0xFFFF > 1 to hold.
RuleInstr C(WORD v) { return {kRuleOpConstant, v}; }
// The operator number is passed through unchecked, which lets a test put in one that the evaluator
// does not know, such as 42 below.
RuleInstr Op(WORD op) { return {kRuleOpOperator, op}; }
// Closes a program and makes the top of its stack the result. RuleEvalProgram gets a pointer and
// no length, so a program built here has to finish with this record unless the test is about its
// absence.
const RuleInstr kEnd{kRuleOpOperator, kRuleEnd};

// The ids used as condition operands. A test sets their answers in ctx.conditions, and
// ctx.conditionReads counts how often each one was asked, which is how the caching and the lack of
// a short circuit become visible.
constexpr WORD kCondA = 758;  // built-in conditions, answered by the test
constexpr WORD kCondB = 820;
constexpr WORD kCondC = 827;
// An operand with this id makes the whole evaluation give 0 instead of counting as an operand of
// 0. The row 1 || kNoKey below tells the two apart: with an operand of 0 it would give 1, but 0 is
// expected.
constexpr WORD kNoKey = 5000;  // no option key has this id

// Runs small programs through RuleEvalProgram and compares the raw result. The context has an
// empty description because each program lives in a vector of the test, not in a compiled block.
TEST(RuleEval, OperandsAndOperators) {
  RuleContext ctx("");
  // The cast through DWORD keeps the 32-bit pattern of -5 and leaves the upper half of the 64-bit
  // value zero: 0xFFFFFFFB, or 4294967291. A direct cast to UINT64 would extend the sign into the
  // upper half. As an unsigned number it is above 10, so "< 10" gives 0 and "> 10" gives 1.
  OptSetRaw(ctx, opt::kdmBrightness, static_cast<UINT64>(static_cast<DWORD>(-5)));
  // Just bit 31 is set. Read as a signed number this would be negative and "> 1" would fail; read
  // as unsigned it is 2147483648, so "> 1" gives 1 and "<= 65535" gives 0.
  OptSetRaw(ctx, opt::dmFields, 0x80000000u);
  // With A = 1 and B = 0 the rows give different answers for "and" and "or": A && B is 0 while B
  // || A is 1.
  ctx.conditions = {{kCondA, 1}, {kCondB, 0}};
  // One program with its expected result. The left operand is the one pushed first: {brightness,
  // 10, kRuleGt} asks brightness > 10, and {0, brightness, kRuleGe} asks 0 >= brightness, which is
  // 0 for the large unsigned value stored above.
  struct Case {
    const char* what;
    // Held as a vector, so its storage stays in place while data() is handed to the evaluator.
    Program program;
    // The value left on top, not forced to 0 or 1: the program that just pushes 7 is expected to
    // give 7. Comparisons and logical operators give 0 or 1.
    LONG expected;
  } cases[] = {
      {"equal", {O(kCondA), C(1), Op(kRuleEq), kEnd}, 1},
      {"not equal", {O(kCondA), C(1), Op(kRuleNe), kEnd}, 0},
      {"and", {O(kCondA), O(kCondB), Op(kRuleAnd), kEnd}, 0},
      {"or", {O(kCondB), O(kCondA), Op(kRuleOr), kEnd}, 1},
      {"not", {O(kCondB), Op(kRuleNot), kEnd}, 1},
      // Ordered comparisons are unsigned: -5 compares above every positive value.
      {"negative field not below a constant", {O(opt::kdmBrightness), C(10), Op(kRuleLt), kEnd}, 0},
      {"negative field above a constant", {O(opt::kdmBrightness), C(10), Op(kRuleGt), kEnd}, 1},
      {"negative field, constant on the left", {C(0), O(opt::kdmBrightness), Op(kRuleGe), kEnd}, 0},
      {"unsigned field keeps its high bit", {O(opt::dmFields), C(1), Op(kRuleGt), kEnd}, 1},
      {"unsigned field, less or equal", {O(opt::dmFields), C(65535), Op(kRuleLe), kEnd}, 0},
      {"constants are zero-extended", {C(0xFFFF), C(1), Op(kRuleGt), kEnd}, 1},
      {"the result is the top value", {C(7), kEnd}, 7},
      {"unknown operator and kind are skipped", {C(3), Op(42), {9, 1}, kEnd}, 3},
      {"option without a key ends with 0", {C(1), O(kNoKey), Op(kRuleOr), kEnd}, 0},
      {"operator without operands", {C(1), Op(kRuleAnd), kEnd}, 0},
      {"end on an empty stack", {kEnd}, 0},
  };
  // The last rows cover programs that cannot finish normally. An unknown operator or record kind
  // is passed over and leaves the 3 below it as the result, while an operator short of operands,
  // or an end with nothing on the stack, gives 0.
  for (const Case& c : cases) {
    EXPECT_EQ(RuleEvalProgram(c.program.data(), ctx), c.expected) << c.what;
    // Checked after each row, failing ones included, because the stack belongs to the context and
    // outlives the evaluation. An entry left by one program would lie under the next.
    EXPECT_EQ(ctx.work()->evalDepth, 0) << c.what;
  }
  // A null program is a valid argument and counts as a rule that does not hold.
  EXPECT_EQ(RuleEvalProgram(nullptr, ctx), 0);
}

// Counts the reads of each condition to pin down two properties that a result alone cannot show: a
// repeated operand may be reused within one evaluation, and both sides of a logical operator are
// fetched.
TEST(RuleEval, OperandCacheAndNoShortCircuit) {
  RuleContext ctx("");
  ctx.conditions = {{kCondA, 2}};
  // A == 1 || A == 2: A read once.
  Program once{O(kCondA), C(1), Op(kRuleEq), O(kCondA), C(2), Op(kRuleEq), Op(kRuleOr), kEnd};
  // With A = 2 the left comparison gives 0 and the right one 1, so the "or" gives 1. The constants
  // between the two uses of A do not make the evaluator forget it.
  EXPECT_EQ(RuleEvalProgram(once.data(), ctx), 1);
  // The counter adds up over the evaluations of this context, so the expected numbers further down
  // include this read.
  EXPECT_EQ(ctx.conditionReads[kCondA], 1);
  // A == B || A == C: A read twice; a new evaluation reads again.
  Program twice{O(kCondA), O(kCondB), Op(kRuleEq), O(kCondA), O(kCondC), Op(kRuleEq), Op(kRuleOr), kEnd};
  // The result does not matter here, just the reads. Fetching B between the two uses of A
  // displaces the remembered value, so A has to be fetched again.
  RuleEvalProgram(twice.data(), ctx);
  // One read from the first program plus two from this one. Had the remembered A survived from the
  // previous evaluation, the first use here would have needed no read and the total would be 2, so
  // a condition that changes between evaluations would be answered with an old value.
  EXPECT_EQ(ctx.conditionReads[kCondA], 3);
  // B && C fetches C although B is 0.
  Program both{O(kCondB), O(kCondC), Op(kRuleAnd), kEnd};
  EXPECT_EQ(RuleEvalProgram(both.data(), ctx), 0);
  // One read from the previous program and one from this one. A short circuit on B would leave the
  // count at 1.
  EXPECT_EQ(ctx.conditionReads[kCondC], 2);
}

// A rule can ask whether a text was entered by comparing the option with 0, since the operand is
// the number of characters and not the text or a pointer to it.
TEST(RuleEval, TextOptionsStandForTheirLength) {
  RuleContext ctx("");
  // The same program is run before and after the text is set: length 0 makes "== 0" hold, length 4
  // makes it fail.
  Program empty{O(opt::kdmJOBPassword), C(0), Op(kRuleEq), kEnd};
  // Has no operator, so the operand itself comes back as the result and the exact length can be
  // checked.
  Program length{O(opt::kdmJOBPassword), kEnd};
  EXPECT_EQ(RuleEvalProgram(empty.data(), ctx), 1);
  // A u"" literal is made of 16-bit units whatever the width of wchar_t. The cast is needed
  // because char16_t is a type of its own even where WCHAR has the same size.
  OptSetString(ctx, OptFindKey(ctx, opt::kdmJOBPassword), reinterpret_cast<const WCHAR*>(u"1234"));
  EXPECT_EQ(RuleEvalProgram(empty.data(), ctx), 0);
  // Four characters without the terminator. A count that included the terminator would give 5, and
  // a count of bytes 8.
  EXPECT_EQ(RuleEvalProgram(length.data(), ctx), 4);
}

// The evaluation stack is fixed in size and shared by the programs that run on one context.
// Covered here are leaving early, running over the top, reaching below the program's own entries,
// and the push and pop calls at both limits.
TEST(RuleEval, StackIsBoundedAndDepthNeverLeaks) {
  RuleContext ctx("");
  // A rule naming a missing option, evaluated on every refresh, leaves nothing behind.
  Program missing{C(1), C(2), O(kNoKey), Op(kRuleEq), kEnd};
  // Two constants are already pushed when the missing option ends the program. If they stayed
  // behind, 1000 runs would pile up 2000 entries and later rules would fail for want of room.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(RuleEvalProgram(missing.data(), ctx), 0);
  EXPECT_EQ(ctx.work()->evalDepth, 0);

  // More values than the stack holds: the evaluation fails, nothing is overrun.
  Program deep(300, C(1));
  // The end record is there so that the failure can come from the 300 pushes alone and not from a
  // program without an end.
  deep.push_back(kEnd);
  EXPECT_EQ(RuleEvalProgram(deep.data(), ctx), 0);
  // Even after running out of room, the depth has to return to where the evaluation began.
  // Otherwise the next program on this context would start with a full stack.
  EXPECT_EQ(ctx.work()->evalDepth, 0);

  // The caller's entries stay where they are; the program cannot pop them.
  ASSERT_TRUE(RuleEvalPush(ctx, 41));
  // A "not" with no operand of its own, while the caller's 41 lies directly below. The lower limit
  // of a program is the depth at its start, not the bottom of the stack.
  Program popper{Op(kRuleNot), kEnd};
  EXPECT_EQ(RuleEvalProgram(popper.data(), ctx), 0);
  // This is the check that decides. The result 0 above would also come out if the program had
  // wrongly taken 41, as "not 41" is 0 too; finding 41 still on top shows that it was not touched.
  EXPECT_EQ(RuleEvalPop(ctx), 41);
  // Popping an empty stack gives 0 and must not take the depth below zero, which the next line
  // confirms.
  EXPECT_EQ(RuleEvalPop(ctx), 0);  // empty
  EXPECT_EQ(ctx.work()->evalDepth, 0);
  // Fills the stack to its limit, each entry holding its own index, so that the value on top tells
  // how many entries there are.
  for (int i = 0; i < kRuleStackEntries; ++i) ASSERT_TRUE(RuleEvalPush(ctx, i));
  // A full stack refuses the entry and reports it by the return value, so a caller that needs the
  // entry has to check that value.
  EXPECT_FALSE(RuleEvalPush(ctx, 1));
  // The top is still the last entry that was accepted: the refused push neither overwrote it nor
  // moved the depth.
  EXPECT_EQ(RuleEvalPop(ctx), kRuleStackEntries - 1);
}

// A condition may itself run a rule while the outer program is in the middle of its work. Both use
// the stack of the same context, so the inner program has to build on top of the outer one's
// entries and leave them as they were.
TEST(RuleEval, NestedEvaluationUsesTheEntriesAbove) {
  RuleContext ctx("");
  // Static because the lambda below captures nothing and could not use a local variable otherwise.
  static const Program inner{C(3), C(2), Op(kRuleGt), kEnd};
  // The seams are shared by all contexts, not held by this one. The copy taken here puts back
  // whatever was installed before.
  const RuleSeams saved = RuleSeamsInUse();
  // Answers each condition by evaluating 3 > 2 on the context it is given, so the inner run starts
  // while the outer program's 5 is still on the stack.
  RuleSeamsInUse().condition = [](DriverContext* c, WORD) -> LONG {
    return RuleEvalProgram(inner.data(), c);
  };
  // Traced: 5 is pushed, the condition runs the inner program and yields 1, "and" turns 5 and 1
  // into 1, 9 is pushed, and 1 != 9 gives 1.
  Program outer{C(5), O(kCondA), Op(kRuleAnd), C(9), Op(kRuleNe), kEnd};
  EXPECT_EQ(RuleEvalProgram(outer.data(), ctx), 1);
  // The inner end must take off its own entries and the outer end the rest. Resetting the depth to
  // zero in the inner run would have lost the 5 before the "and".
  EXPECT_EQ(ctx.work()->evalDepth, 0);
  // Restored so that later tests do not get their conditions answered by the inner program. The
  // checks before it are EXPECTs, which do not leave the function, so a failed check still gets
  // here.
  RuleSeamsInUse() = saved;
}

// Builds the smallest block that has a program running into its end: a header and three records.
// The limit has to come from the size in the block's header, since the program has no end record
// to stop at.
TEST(RuleEval, ProgramWithoutEndStopsAtTheEndOfTheBlock) {
  RuleContext ctx("");
  // A block whose last records are a program without its end record.
  const uint32_t size = kDescHeaderSize + 3 * sizeof(RuleInstr);
  // GPTR gives fixed, zero-filled memory and returns a plain pointer, so the header fields that
  // the test does not set are zero.
  auto* block = static_cast<CompiledDescription*>(GlobalAlloc(GPTR, size));
  // Must match the allocated size, because it is what tells the evaluator how far it may read.
  // With the header taken off, it leaves room for exactly three records.
  block->header.size = size;
  // These records compute 1 == 1 and leave a 1 on the stack. The expected result is still 0: a
  // program that reaches the end of its block without an end record has failed, whatever it had
  // worked out by then.
  const RuleInstr tail[] = {C(1), C(1), Op(kRuleEq)};
  BYTE* program = reinterpret_cast<BYTE*>(block) + kDescHeaderSize;
  std::memcpy(program, tail, sizeof(tail));
  // Ties the block to the context. RuleEvalProgram gets nothing but the program's address and the
  // context, so this is how it can tell which block the program lies in and where that block ends.
  ctx.get()->description = block;
  EXPECT_EQ(RuleEvalProgram(program, ctx), 0);
  EXPECT_EQ(ctx.work()->evalDepth, 0);
  // Taken out of the context before the memory is released, so that ctx, which lives until the end
  // of the test, does not keep a pointer to freed memory.
  ctx.get()->description = nullptr;
  GlobalFree(block);
}

// The hook answers 1 when five options hold their required values together. The test starts from a
// state in which all five do and then spoils them one at a time.
TEST(RuleEval, CoreJudgeHook) {
  RuleContext ctx("");
  // Sets up the state in which the hook answers 1. It writes all five options, so calling it again
  // undoes whatever a previous step spoiled.
  auto all = [&] {
    OptSetRaw(ctx, opt::kdmFrontFunc, 0x100);
    OptSetRaw(ctx, opt::kdmAPIUseFlag, 0);
    OptSetRaw(ctx, opt::kdmJobWeaver, 2);
    OptSetRaw(ctx, opt::kdmPreviewPrint, 1);
    OptSetRaw(ctx, opt::kdmVNInstalled, 1);
  };
  all();
  EXPECT_EQ(CondCoreJudgeHook(ctx, opt::wdmJudgeHookCore00), 1);
  // The same option values with another id: the answer is tied to the id asked for, not just to
  // the options.
  EXPECT_EQ(CondCoreJudgeHook(ctx, 1421), 0);
  const struct {
    WORD id;
    UINT64 value;
  } spoilers[] = {{opt::kdmFrontFunc, 0x10000},
                  {opt::kdmAPIUseFlag, 1},
                  {opt::kdmJobWeaver, 3},
                  {opt::kdmPreviewPrint, 0},
                  {opt::kdmVNInstalled, 0}};
  // Each round restores the good state before spoiling a single option, so a 0 can be blamed on
  // that option. Without the reset, the first spoiler would keep the answer at 0 and hide the
  // effect of the others.
  for (const auto& s : spoilers) {
    all();
    OptSetRaw(ctx, s.id, s.value);
    EXPECT_EQ(CondCoreJudgeHook(ctx, opt::wdmJudgeHookCore00), 0) << s.id;
  }
  // Reached through a rule too.
  all();
  // The hook's id is used here as an ordinary option operand, so the evaluator has to hand it on
  // to the hook. The reset before it is needed because the last spoiler left kdmVNInstalled at 0.
  Program hook{O(opt::wdmJudgeHookCore00), kEnd};
  EXPECT_EQ(RuleEvalProgram(hook.data(), ctx), 1);
}

// Every Judge of the sample model, against settings built for it.
TEST(SampleJudges, EveryJudgeAgainstItsSettings) {
  // Most judges have one row that makes them hold and one that does not. An example with two terms
  // is Judge 45, which needs duplex on and type 17: it gives 1 with both, and 0 when either the
  // type is 1 or duplex is off.
  const struct Row {
    // The number that the model's text gives the judge, not an index into this table. The rows
    // need not be sorted, and a number may come back further down.
    int judge;
    // Applied to a new context per row. Options that are not named keep that context's starting
    // values, and an empty text, as for Judge 570, tests the judge on those values alone.
    const char* settings;
    LONG expected;
  } rows[] = {
      {1, "KPD_kdmMachineTypeColor=1", 1},
      {1, "KPD_kdmMachineTypeColor=0", 0},
      {2, "KPD_kdmMachineTypeColor=0", 1},
      {2, "KPD_kdmMachineTypeColor=1", 0},
      {3, "KPD_kdmSourceOptionTypeDuplex=0", 1},
      {3, "KPD_kdmSourceOptionTypeDuplex=1", 0},
      {4, "KPD_kdmFuncSelectDuplex=1", 1},
      {5, "KPD_kdmFuncSelectDuplex=1", 0},
      {6, "KPD_kdmSourceOptionType1Step=0", 1},
      {6, "KPD_kdmSourceOptionType1Step=1", 0},
      {7, "KPD_kdmSourceOptionType2Step=1", 0},
      {8, "KPD_kdmSourceOptionTypeLCT1=0", 1},
      {9, "KPD_kdmOutputOptionTypeFin1000=0 KPD_kdmOutputOptionTypeFin2000=0", 1},
      {9, "KPD_kdmOutputOptionTypeFin1000=0 KPD_kdmOutputOptionTypeFin2000=1", 0},
      {10, "KPD_kdmOutputOptionTypeFin2000NA=1", 0},
      {10, "KPD_kdmOutputOptionTypeFin2000EU=1", 0},
      {10, "KPD_kdmOutputOptionTypeFin2000=1", 1},
      {11, "KPD_kdmFuncSelectStaple=1", 1},
      {12, "KPD_kdmFuncSelectStaple=1", 0},
      {13, "KPD_kdmFuncSelectPunch=1", 1},
      {14, "KPD_kdmFuncSelectPunch=0", 1},
      {15, "KPD_kdmFuncSelectCover=1", 1},
      {16, "KPD_kdmFuncSelectCover=1", 0},
      {17, "KPD_kdmFuncSelectSort=0", 1},
      {18, "KPD_kdmFuncSelectNup=1", 0},
      {19, "KPD_kdmFuncSelectScale=0", 1},
      {20, "KPD_kdmFuncSelectMargin=1", 0},
      {21, "KPD_kdmFuncSelectWaterMark=0", 1},
      {22, "KPD_dmDefaultSource=DMBIN_MANUAL", 1},
      {22, "KPD_dmDefaultSource=DMBIN_AUTO", 0},
      {23, "KPD_dmOrientation=DMORIENT_LANDSCAPE", 1},
      {23, "KPD_dmOrientation=DMORIENT_PORTRAIT", 0},
      {24, "KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY", 1},
      {24, "KPD_kdmMediaType=KDMMEDIATYPE_PLAIN", 0},
      {25, "KPD_dmPaperSize=DMPAPER_ENVDL", 1},
      {25, "KPD_dmPaperSize=DMPAPER_A4", 0},
      {26, "KPD_dmPaperSize=DMPAPER_A6", 1},
      {26, "KPD_dmPaperSize=DMPAPER_A4", 0},
      // Bypass-only: on the paper printed on; a stored size has a tray.
      {27, "KPD_dmPaperSize=DMPAPER_CUSTOM KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE", 1},
      {27, "KPD_dmPaperSize=DMPAPER_POSTCARD KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE", 1},
      {27, "KPD_dmPaperSize=DMPAPER_A4 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE", 0},
      {27, "KPD_dmPaperSize=DMPAPER_USER3 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE", 0},
      {27, "KPD_dmPaperSize=DMPAPER_CUSTOM KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A4", 0},
      {28, "KPD_dmPaperSize=DMPAPER_A4 KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY", 1},
      {28, "KPD_dmPaperSize=DMPAPER_A4 KPD_kdmMediaType=KDMMEDIATYPE_PLAIN", 0},
      {29, "KPD_kdmSourceOptionTypeDuplex=1 KPD_dmPaperSize=DMPAPER_A4 KPD_kdmMediaType=KDMMEDIATYPE_PLAIN",
       0},
      {29, "KPD_kdmSourceOptionTypeDuplex=0 KPD_dmPaperSize=DMPAPER_A4 KPD_kdmMediaType=KDMMEDIATYPE_PLAIN",
       1},
      {29,
       "KPD_kdmSourceOptionTypeDuplex=1 KPD_dmPaperSize=DMPAPER_ENV10 KPD_kdmMediaType=KDMMEDIATYPE_PLAIN "
       "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE",
       1},
      {30, "KPD_kdmOutputOptionTypeFin1000=1 KPD_Fin1000StapleTypeSupport=1", 0},
      {30, "KPD_kdmOutputOptionTypeFin1000=1 KPD_Fin1000StapleTypeSupport=0", 1},
      {30, "KPD_kdmOutputOptionTypeFin2000=1 KPD_Fin2250StapleTypeSupport=0", 1},
      {30, "KPD_kdmOutputOptionTypeFin1000=0", 1},
      {31, "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_Fin2250PunchTypeSupport=1 KPD_Fin2250PunchSupportSize=1",
       0},
      {31, "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_Fin2250PunchTypeSupport=1 KPD_Fin2250PunchSupportSize=0",
       1},
      {32, "KPD_Fin2250StapleSupportSize=0 KPD_Fin1000SupportSize=0", 1},
      {32, "KPD_Fin2250StapleSupportSize=0 KPD_Fin1000SupportSize=1", 0},
      {33, "KPD_kdmFuncSelectStaple=1 KPD_ForceFeedLand=1", 1},
      {33, "KPD_kdmFuncSelectStaple=1", 0},
      {33, "KPD_ForceFeedPort=1", 0},
      {34, "KPD_kdmPrnMethod=KDMPRNMETHOD_SECURE", 1},
      {34, "KPD_kdmPrnMethod=KDMPRNMETHOD_NORMAL", 0},
      {35, "KPD_kdmPrnMethod=KDMPRNMETHOD_PROOF", 1},
      {36, "KPD_kdmPrnMethod=KDMPRNMETHOD_STORED", 1},
      {37, "KPD_kdmPrnMethod=KDMPRNMETHOD_NORMAL", 1},
      {37, "KPD_kdmPrnMethod=KDMPRNMETHOD_SECURE", 0},
      {38, "KPD_kdmPrnMethod=KDMPRNMETHOD_SECURE", 1},
      {38, "KPD_kdmPrnMethod=KDMPRNMETHOD_SECURE KPD_kdmJOBPassword=\"1234\"", 0},
      {39, "KPD_kdmPrnMethod=KDMPRNMETHOD_STORED", 1},
      {39, "KPD_kdmPrnMethod=KDMPRNMETHOD_PROOF KPD_kdmUserID=\"ab\"", 0},
      {39, "KPD_kdmPrnMethod=KDMPRNMETHOD_NORMAL", 0},
      {40, "KPD_kdmLogCodeUse=1", 1},
      {41, "KPD_kdmLogCodeUse=1", 1},
      {41, "KPD_kdmLogCodeUse=1 KPD_kdmUserCode=\"12345\"", 0},
      {42, "KPD_kdmDstResolutionW=KDMDSTRES_1200", 1},
      {42, "KPD_kdmDstResolutionW=KDMDSTRES_1200 KPD_ResolutionOverCheck=1", 0},
      {42, "KPD_kdmDstResolutionW=KDMDSTRES_600", 0},
      {43, "KPD_kdmLock001InfoBitColor=1", 1},
      {44, "KPD_kdmLock000InfoBitDuplex=1", 1},
      {44, "KPD_kdmLock000InfoBitDuplex=0", 0},
      {45, "KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_17", 1},
      {45, "KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_1", 0},
      {45, "KPD_kdmFuncSelectDuplex=0 KPD_kdmDuplexType=KDMDUPLEXTYPE_17", 0},
      {46, "KPD_kdmOutputOptionTypeFin2000=1 KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_17",
       0},
      {46, "KPD_kdmOutputOptionTypeFin2000=1 KPD_kdmFuncSelectDuplex=0", 1},
      {692, "KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_17", 1},
      {692, "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_18",
       0},
      {692, "KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_2", 0},
      {47, "KPD_dmPaperSize=DMPAPER_A4", 0},
      {47, "KPD_dmPaperSize=DMPAPER_A3", 1},
      {48, "KPD_kdmOutputOptionTypeFin2000EU=1", 1},
      {49, "KPD_kdmOutputOptionTypeFin2000NA=1", 0},
      {49, "KPD_kdmOutputOptionTypeFin2000EU=1", 1},
      {50, "KPD_kdmOutputOptionTypeFin2000EU=1", 0},
      {50, "KPD_kdmOutputOptionTypeFin2000NA=1", 1},
      {51, "KPD_SameSizeAuto=0", 1},
      {51, "KPD_SameSizeTray2=1", 0},
      {52, "KPD_kdmFuncSelectCover=1", 1},
      {52, "KPD_kdmFuncSelectCover=1 KPD_SamePaperCoverSrcTray=1", 0},
      {53, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE", 0},
      {53, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A4", 1},
      {54, "KPD_kdmOutputOptionTypeFin2000=0", 1},
      {55, "KPD_kdmFuncSelectMargin=1", 1},
      {56, "KPD_dmPaperSize=DMPAPER_CUSTOM", 1},
      {56, "KPD_dmPaperSize=DMPAPER_A4", 0},
      {57, "KPD_kdmSourceOptionTypeDuplex=1", 1},
      {57, "KPD_kdmSourceOptionTypeDuplex=0", 0},
      {58, "KPD_kdmOutputOptionTypeFin1000=0 KPD_kdmOutputOptionTypeFin2000=1", 1},
      {58, "KPD_kdmOutputOptionTypeFin1000=0 KPD_kdmOutputOptionTypeFin2000=0", 0},
      {59, "KPD_kdmUseUserMacro=1", 1},
      {59, "KPD_kdmUseUserMacro=0", 0},
      {142, "KPD_kdmFuncSelectDuplex=1 KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY", 1},
      {142, "KPD_kdmFuncSelectDuplex=1 KPD_kdmMediaType=KDMMEDIATYPE_PLAIN", 0},
      {142, "KPD_kdmFuncSelectDuplex=0 KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY", 0},
      // The sheets' controls: pictures, names and the family's missing functions.
      {570, "", 1},
      {571, "KPD_dmOrientation=DMORIENT_PORTRAIT", 1},
      {571, "KPD_dmOrientation=DMORIENT_LANDSCAPE", 0},
      {572, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE", 1},
      {572, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A4", 0},
      {573, "KPD_kdmOutputOptionTypeFin1000=0", 1},
      {573, "KPD_kdmOutputOptionTypeFin1000=1", 0},
      {582, "KPD_kdmFuncSelectChapter=0", 1},
      {582, "KPD_kdmFuncSelectChapter=1", 0},
      {583, "KPD_kdmUseUserMacro=0", 1},
      {583, "KPD_kdmUseUserMacro=1", 0},
      {590, "KPD_dmPaperSize=DMPAPER_A3", 0},
      {590, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {591, "KPD_dmPaperSize=DMPAPER_A4", 0},
      {591, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {592, "KPD_dmPaperSize=DMPAPER_A5", 0},
      {592, "KPD_dmPaperSize=DMPAPER_A4", 1},
      {593, "KPD_dmPaperSize=DMPAPER_A6", 0},
      {593, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {594, "KPD_dmPaperSize=DMPAPER_B4", 0},
      {594, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {595, "KPD_dmPaperSize=DMPAPER_B5", 0},
      {595, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {596, "KPD_dmPaperSize=DMPAPER_LETTER", 0},
      {596, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {597, "KPD_dmPaperSize=DMPAPER_LEGAL", 0},
      {597, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {598, "KPD_dmPaperSize=DMPAPER_TABLOID", 0},
      {598, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {599, "KPD_dmPaperSize=DMPAPER_STATEMENT", 0},
      {599, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {600, "KPD_dmPaperSize=DMPAPER_EXECUTIVE", 0},
      {600, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {601, "KPD_dmPaperSize=DMPAPER_FOLIO", 0},
      {601, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {602, "KPD_dmPaperSize=DMPAPER_16K", 0},
      {602, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {603, "KPD_dmPaperSize=DMPAPER_POSTCARD", 0},
      {603, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {604, "KPD_dmPaperSize=DMPAPER_ENV10", 0},
      {604, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {605, "KPD_dmPaperSize=DMPAPER_ENVMONARCH", 0},
      {605, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {606, "KPD_dmPaperSize=DMPAPER_ENVDL", 0},
      {606, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {607, "KPD_dmPaperSize=DMPAPER_ENVC5", 0},
      {607, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {608, "KPD_dmPaperSize=DMPAPER_CUSTOM", 0},
      {608, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {680, "KPD_dmPaperSize=DMPAPER_USER1", 1},
      {680, "KPD_dmPaperSize=DMPAPER_USER10", 1},
      {680, "KPD_dmPaperSize=DMPAPER_CUSTOM", 0},
      {680, "KPD_dmPaperSize=DMPAPER_16K", 0},
      {681, "KPD_dmPaperSize=DMPAPER_ENVDL KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE", 1},
      {681, "KPD_dmPaperSize=DMPAPER_USER2 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE", 0},
      {681, "KPD_dmPaperSize=DMPAPER_CUSTOM", 0},
      // The regions whose standard paper is Letter.
      {720, "KPD_kdmLocaleID=1", 1},
      {720, "KPD_kdmLocaleID=5", 1},
      {720, "KPD_kdmLocaleID=0", 0},
      {720, "KPD_kdmLocaleID=3", 0},
      // The output tray stapling or punching took to the finisher's shift tray.
      {730, "KPD_kdmFuncSelectStaple=1 KPD_kdmOutputTrayID=KDMOUTPUTTRAYID_32", 1},
      {730, "KPD_kdmFuncSelectPunch=1 KPD_kdmOutputTrayID=KDMOUTPUTTRAYID_32", 1},
      {730, "KPD_kdmFuncSelectStaple=1 KPD_kdmOutputTrayID=KDMOUTPUTTRAYID_2", 0},
      {730, "KPD_kdmFuncSelectStaple=0 KPD_kdmOutputTrayID=KDMOUTPUTTRAYID_32", 0},
      {681, "KPD_dmPaperSize=DMPAPER_A4", 0},
      {682, "KPD_dmPaperSize=DMPAPER_USER1", 0},
      {682, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {683, "KPD_dmPaperSize=DMPAPER_USER2", 0},
      {683, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {684, "KPD_dmPaperSize=DMPAPER_USER3", 0},
      {684, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {685, "KPD_dmPaperSize=DMPAPER_USER4", 0},
      {685, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {686, "KPD_dmPaperSize=DMPAPER_USER5", 0},
      {686, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {687, "KPD_dmPaperSize=DMPAPER_USER6", 0},
      {687, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {688, "KPD_dmPaperSize=DMPAPER_USER7", 0},
      {688, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {689, "KPD_dmPaperSize=DMPAPER_USER8", 0},
      {689, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {690, "KPD_dmPaperSize=DMPAPER_USER9", 0},
      {690, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {691, "KPD_dmPaperSize=DMPAPER_USER10", 0},
      {691, "KPD_dmPaperSize=DMPAPER_A5", 1},
      {609, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE", 0},
      {609, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A5", 1},
      {610, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A3", 0},
      {610, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A5", 1},
      {611, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A4", 0},
      {611, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A5", 1},
      {612, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A5", 0},
      {612, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A4", 1},
      {613, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_B4", 0},
      {613, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A5", 1},
      {614, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_B5", 0},
      {614, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A5", 1},
      {615, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_LETTER", 0},
      {615, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A5", 1},
      {616, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_LEGAL", 0},
      {616, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A5", 1},
      {617, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_TABLOID", 0},
      {617, "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A5", 1},
      {620, "KPD_kdmMachineTypeFeed=0", 1},
      {620, "KPD_kdmMachineTypeFeed=1", 0},
      {621, "KPD_kdmMachineTypeFeed=1", 1},
      {621, "KPD_kdmMachineTypeFeed=0", 0},
      {622, "KPD_kdmLogCodeUse=0", 1},
      {622, "KPD_kdmLogCodeUse=1", 0},
      {623, "KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1", 1},
      {623, "KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_2", 0},
      {623, "KPD_kdmFuncSelectNup=0 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1", 0},
      {624, "KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_2", 1},
      {624, "KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1", 0},
      {625, "KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_3", 1},
      {625, "KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_4", 0},
      {626, "KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_4", 1},
      {626, "KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_3", 0},
      {627, "KPD_dmOrientation=DMORIENT_PORTRAIT", 0},
      {627, "KPD_dmOrientation=DMORIENT_LANDSCAPE", 1},
      {627, "KPD_dmOrientation=DMORIENT_PORTRAIT KPD_kdmFuncSelectNup=1", 1},
      {628, "KPD_dmOrientation=DMORIENT_LANDSCAPE", 0},
      {628, "KPD_dmOrientation=DMORIENT_PORTRAIT", 1},
      {628, "KPD_dmOrientation=DMORIENT_LANDSCAPE KPD_kdmFuncSelectNup=1", 1},
      {629, "KPD_dmOrientation=DMORIENT_PORTRAIT KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1",
       0},
      {629, "KPD_dmOrientation=DMORIENT_LANDSCAPE KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1",
       1},
      {630, "KPD_dmOrientation=DMORIENT_LANDSCAPE KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1",
       0},
      {630, "KPD_dmOrientation=DMORIENT_PORTRAIT KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1",
       1},
      {631, "KPD_dmOrientation=DMORIENT_PORTRAIT KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_2",
       0},
      {631, "KPD_dmOrientation=DMORIENT_PORTRAIT KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1",
       1},
      {632, "KPD_dmOrientation=DMORIENT_LANDSCAPE KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_2",
       0},
      {632, "KPD_dmOrientation=DMORIENT_PORTRAIT KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_2",
       1},
      {633, "KPD_dmOrientation=DMORIENT_PORTRAIT KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_3",
       0},
      {633, "KPD_dmOrientation=DMORIENT_LANDSCAPE KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_3",
       1},
      {634, "KPD_dmOrientation=DMORIENT_LANDSCAPE KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_3",
       0},
      {634, "KPD_dmOrientation=DMORIENT_LANDSCAPE KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_4",
       1},
      {635, "KPD_dmOrientation=DMORIENT_PORTRAIT KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_4",
       0},
      {635, "KPD_dmOrientation=DMORIENT_PORTRAIT", 1},
      {636, "KPD_dmOrientation=DMORIENT_LANDSCAPE KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_4",
       0},
      {636, "KPD_dmOrientation=DMORIENT_LANDSCAPE", 1},
      {646, "KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1", 0},
      {646, "KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_2", 1},
      {637, "KPD_dmOrientation=DMORIENT_PORTRAIT KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1",
       1},
      {637, "KPD_dmOrientation=DMORIENT_LANDSCAPE", 1},
      {637, "KPD_dmOrientation=DMORIENT_PORTRAIT", 0},
      {637, "KPD_dmOrientation=DMORIENT_LANDSCAPE KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1",
       0},
      {638, "KPD_kdmDuplexType=KDMDUPLEXTYPE_2", 1},
      {638, "KPD_kdmDuplexType=KDMDUPLEXTYPE_1", 0},
      {644, "KPD_dmOrientation=DMORIENT_PORTRAIT", 1},
      {644, "KPD_dmOrientation=DMORIENT_LANDSCAPE", 0},
      {647, "KPD_kdmDuplexType=KDMDUPLEXTYPE_2", 0},
      {647, "KPD_kdmDuplexType=KDMDUPLEXTYPE_1", 1},
      {639, "KPD_dmOrientation=DMORIENT_PORTRAIT", 1},
      {639, "KPD_dmOrientation=DMORIENT_LANDSCAPE", 0},
      {639, "KPD_dmOrientation=DMORIENT_LANDSCAPE KPD_kdmDuplexType=KDMDUPLEXTYPE_L2", 1},
      {639, "KPD_dmOrientation=DMORIENT_PORTRAIT KPD_kdmDuplexType=KDMDUPLEXTYPE_2", 0},
      {645, "KPD_dmOrientation=DMORIENT_PORTRAIT", 0},
      {645, "KPD_dmOrientation=DMORIENT_LANDSCAPE", 1},
      {640, "KPD_dmOrientation=DMORIENT_PORTRAIT KPD_kdmFuncSelectDuplex=1", 0},
      {640, "KPD_dmOrientation=DMORIENT_PORTRAIT", 1},
      {640, "KPD_dmOrientation=DMORIENT_LANDSCAPE KPD_kdmFuncSelectDuplex=1", 1},
      {641, "KPD_dmOrientation=DMORIENT_PORTRAIT KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_2",
       0},
      {641, "KPD_dmOrientation=DMORIENT_PORTRAIT KPD_kdmFuncSelectDuplex=1", 1},
      {642,
       "KPD_dmOrientation=DMORIENT_LANDSCAPE KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_L2",
       0},
      {642, "KPD_dmOrientation=DMORIENT_LANDSCAPE KPD_kdmFuncSelectDuplex=1", 1},
      {643, "KPD_dmOrientation=DMORIENT_LANDSCAPE KPD_kdmFuncSelectDuplex=1", 0},
      {643,
       "KPD_dmOrientation=DMORIENT_PORTRAIT KPD_kdmFuncSelectNup=1 KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1 "
       "KPD_kdmFuncSelectDuplex=1",
       0},
      {643, "KPD_dmOrientation=DMORIENT_PORTRAIT KPD_kdmFuncSelectDuplex=1", 1},
      {143, "KPD_kdmFuncSelectTonerSave=1", 1},
      {143, "KPD_kdmFuncSelectTonerSave=0", 0},
      // The scaling kinds and the fields they do not use.
      {650, "KPD_kdmScaleType=KDMSCALETYPE_ZOOM", 1},
      {650, "KPD_kdmScaleType=KDMSCALETYPE_FIT", 0},
      {651, "KPD_kdmScaleType=KDMSCALETYPE_FIT", 1},
      {652, "KPD_kdmScaleType=KDMSCALETYPE_XY", 1},
      {653, "KPD_kdmFuncSelectScale=1 KPD_kdmScaleType=KDMSCALETYPE_ZOOM", 0},
      {653, "KPD_kdmFuncSelectScale=1 KPD_kdmScaleType=KDMSCALETYPE_FIT", 1},
      {653, "KPD_kdmFuncSelectScale=0 KPD_kdmScaleType=KDMSCALETYPE_ZOOM", 1},
      {654, "KPD_kdmFuncSelectScale=1 KPD_kdmScaleType=KDMSCALETYPE_XY", 0},
      {654, "KPD_kdmFuncSelectScale=1 KPD_kdmScaleType=KDMSCALETYPE_ZOOM", 1},
      // The stamp in force and the copy guard.
      {655, "KPD_kdmWmKind=KDMWMKIND_BOTH", 1},
      {655, "KPD_kdmWmKind=KDMWMKIND_IMAGE", 0},
      {656, "KPD_kdmWmKind=KDMWMKIND_IMAGE", 1},
      {656, "KPD_kdmWmKind=KDMWMKIND_TEXT", 0},
      {657, "KPD_wdmWmPage=1", 1},
      {657, "KPD_wdmWmPage=0", 0},
      {658, "KPD_kdmFuncSelectCopyProtect=1", 1},
      {658, "KPD_kdmFuncSelectCopyProtect=0", 0},
      // The numbers of pages a sheet and their page orders.
      {659, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1", 1},
      {659, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_2", 0},
      {660, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_2", 1},
      {661, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_3", 1},
      {662, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_4", 1},
      {663, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1", 0},
      {664, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1", 1},
      {665, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_3", 0},
      {666, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1", 1},
      {667, "KPD_kdmNUPType=KDMNUPTYPE_2", 1},
      {668, "KPD_kdmNUPType=KDMNUPTYPE_37", 1},
      {668, "KPD_kdmNUPType=KDMNUPTYPE_1", 0},
      {669, "KPD_kdmNUPType=KDMNUPTYPE_70", 1},
      {670, "KPD_kdmNUPType=KDMNUPTYPE_101", 1},
      {671, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1 KPD_kdmNUPType=KDMNUPTYPE_33", 1},
      {671, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_1 KPD_kdmNUPType=KDMNUPTYPE_2", 0},
      {672, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_2 KPD_kdmNUPType=KDMNUPTYPE_1", 1},
      {672, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_2 KPD_kdmNUPType=KDMNUPTYPE_38", 0},
      {673, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_3 KPD_kdmNUPType=KDMNUPTYPE_1", 1},
      {674, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_4 KPD_kdmNUPType=KDMNUPTYPE_97", 0},
      {674, "KPD_kdmNUPPOSTKind=KDMNUPPOSTKIND_4 KPD_kdmNUPType=KDMNUPTYPE_1", 1},
      // The holes of a punch position (stored values: the position's choice
      // follows the sheet), collating's memory, the feed finishing takes.
      {675, "KPD_kdmPunchType=18", 1},
      {675, "KPD_kdmPunchType=3", 0},
      {676, "KPD_kdmPunchType=35", 1},
      {676, "KPD_kdmPunchType=19", 0},
      {677, "KPD_kdmOutputOptionTypeHDD=1", 0},
      {677, "KPD_kdmOutputOptionTypeHDD=0 KPD_kdmPrinterMemory=KDMPRINTERMEMORY_256MB", 0},
      {677,
       "KPD_kdmOutputOptionTypeHDD=0 KPD_kdmPrinterMemory=KDMPRINTERMEMORY_128MB "
       "KPD_kdmOutputOptionTypeCFTray=1",
       1},
      {677, "KPD_kdmOutputOptionTypeHDD=0 KPD_kdmPrinterMemory=0", 1},
      {678, "KPD_kdmFuncSelectStaple=1 KPD_ForceFeedPort=1", 1},
      {678, "KPD_ForceFeedPort=1", 0},
      {679, "KPD_kdmFuncSelectPunch=1 KPD_ForceFeedLand=1", 1},
      {679, "KPD_kdmFuncSelectPunch=1 KPD_ForceFeedPort=1", 0},
      // The paper source and the paper printed on.
      {760, "KPD_dmPaperSize=DMPAPER_USER1 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE", 1},
      {760, "KPD_dmPaperSize=DMPAPER_USER1 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A4", 0},
      {761, "KPD_SourceFeedsPaper=0", 1},
      {761, "KPD_SourceFeedsPaper=1", 0},
      {762,
       "KPD_dmPaperSize=DMPAPER_USER1 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE KPD_SourceFeedsPaper=0",
       1},
      {762,
       "KPD_dmPaperSize=DMPAPER_USER1 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE KPD_SourceFeedsPaper=1",
       0},
      {763, "KPD_dmPaperSize=DMPAPER_B5 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE KPD_SameSizeAuto=0",
       1},
      {763, "KPD_dmPaperSize=DMPAPER_B5 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE KPD_SameSizeTray2=1",
       0},
      {763, "KPD_dmPaperSize=DMPAPER_ENV10 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE KPD_SameSizeAuto=0",
       0},
      {764,
       "KPD_dmPaperSize=DMPAPER_A3 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE KPD_SourceFeedsPaper=0", 1},
      {764,
       "KPD_dmPaperSize=DMPAPER_A3 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE KPD_SourceFeedsPaper=1", 0},
      {764,
       "KPD_dmPaperSize=DMPAPER_CUSTOM KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE KPD_SourceFeedsPaper=0",
       0},
      {764,
       "KPD_dmPaperSize=DMPAPER_USER1 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE KPD_SourceFeedsPaper=0",
       0},
      {765,
       "KPD_dmPaperSize=DMPAPER_A4 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE "
       "KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY",
       1},
      {765, "KPD_dmPaperSize=DMPAPER_ENV10 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE", 1},
      {765, "KPD_dmPaperSize=DMPAPER_A4 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE", 0},
      {766,
       "KPD_dmDefaultSource=DMBIN_MANUAL KPD_dmPaperSize=DMPAPER_CUSTOM "
       "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A4",
       1},
      {766,
       "KPD_dmDefaultSource=DMBIN_MANUAL KPD_dmPaperSize=DMPAPER_CUSTOM "
       "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE",
       0},
      {766,
       "KPD_dmDefaultSource=DMBIN_MANUAL KPD_dmPaperSize=DMPAPER_CUSTOM "
       "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A4 "
       "KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY",
       0},
      {767,
       "KPD_dmDefaultSource=DMBIN_TRAY1 KPD_dmPaperSize=DMPAPER_ENV10 "
       "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE KPD_SourceFeedsPaper=0",
       1},
      {767,
       "KPD_dmDefaultSource=DMBIN_TRAY1 KPD_dmPaperSize=DMPAPER_A4 "
       "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE "
       "KPD_SourceFeedsPaper=1 KPD_SameSizeTray1=1",
       0},
      {767,
       "KPD_dmDefaultSource=DMBIN_TRAY2 KPD_dmPaperSize=DMPAPER_B5 "
       "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE "
       "KPD_SourceFeedsPaper=1",
       1},
      {767,
       "KPD_dmDefaultSource=DMBIN_AUTO KPD_dmPaperSize=DMPAPER_B5 "
       "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE "
       "KPD_SourceFeedsPaper=1",
       0},
      {768, "KPD_kdmCoverInputTray=KDMCOVERINPUTTRAY_TRAY4 KPD_kdmSourceOptionType2Step=0", 1},
      {768, "KPD_kdmCoverInputTray=KDMCOVERINPUTTRAY_TRAY4 KPD_kdmSourceOptionType2Step=1", 0},
      {768, "KPD_kdmCoverInputTray=KDMCOVERINPUTTRAY_TRAY1", 0},
      {769, "KPD_wdmChapterTray=WDMCHAPTERTRAY_TRAY3 KPD_kdmSourceOptionType1Step=0", 1},
      {769, "KPD_wdmChapterTray=WDMCHAPTERTRAY_TRAY3 KPD_kdmSourceOptionType1Step=1", 0},
      {770, "KPD_dmDefaultSource=DMBIN_TRAY3 KPD_kdmSourceOptionType1Step=0", 1},
      {770, "KPD_dmDefaultSource=DMBIN_TRAY3 KPD_kdmSourceOptionType1Step=1", 0},
      {770, "KPD_dmDefaultSource=DMBIN_LCT KPD_kdmSourceOptionTypeLCT1=0", 1},
      {771,
       "KPD_dmPaperSize=DMPAPER_USER1 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE "
       "KPD_dmDefaultSource=DMBIN_TRAY3 "
       "KPD_kdmSourceOptionType1Step=0",
       1},
      {771, "KPD_dmPaperSize=DMPAPER_A4 KPD_dmDefaultSource=DMBIN_TRAY3 KPD_kdmSourceOptionType1Step=0", 0},
      // The saddle stitch of a booklet.
      {774, "KPD_kdmStapleType=KDMSTAPLETYPE_68", 1},
      {774, "KPD_kdmStapleType=KDMSTAPLETYPE_L68", 1},
      {774, "KPD_kdmStapleType=KDMSTAPLETYPE_34", 0},
      {772,
       "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_17 "
       "KPD_kdmStapleType=KDMSTAPLETYPE_68 KPD_Fin2250StapleSupportSize=1",
       1},
      {772,
       "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_17 "
       "KPD_kdmStapleType=KDMSTAPLETYPE_68 KPD_Fin2250StapleSupportSize=0",
       0},
      {772, "KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_17 KPD_kdmStapleType=KDMSTAPLETYPE_68",
       0},
      {773, "KPD_kdmStapleType=KDMSTAPLETYPE_68", 1},
      {773,
       "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_17 "
       "KPD_kdmStapleType=KDMSTAPLETYPE_68",
       0},
      // Stapling with the saddle stitch made counts as possible on the large
      // finisher whose staple positions this paper lacks.
      {30,
       "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_Fin2250StapleTypeSupport=0 KPD_kdmFuncSelectDuplex=1 "
       "KPD_kdmDuplexType=KDMDUPLEXTYPE_17 KPD_kdmStapleType=KDMSTAPLETYPE_68 KPD_Fin2250StapleSupportSize=1",
       0},
      // Stapling and punching the finisher cannot make: the switches greyed,
      // and a change that takes what is on away.
      {800, "", 1},
      {800, "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_Fin2250StapleTypeSupport=1", 0},
      {800, "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_Fin2250StapleTypeSupport=0", 1},
      {800, "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_Fin2250StapleTypeSupport=0 KPD_kdmFuncSelectStaple=1", 0},
      {801, "", 1},
      {801, "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_Fin2250PunchTypeSupport=1 KPD_Fin2250PunchSupportSize=1",
       0},
      {801, "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_Fin2250PunchTypeSupport=0 KPD_Fin2250PunchSupportSize=1",
       1},
      {801,
       "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_Fin2250PunchTypeSupport=0 KPD_Fin2250PunchSupportSize=1 "
       "KPD_kdmFuncSelectPunch=1",
       0},
      {802, "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_Fin2250StapleTypeSupport=0", 0},
      {802, "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_Fin2250StapleTypeSupport=0 KPD_kdmFuncSelectStaple=1", 1},
      {802, "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_Fin2250StapleTypeSupport=1 KPD_kdmFuncSelectStaple=1", 0},
      {802, "KPD_kdmFuncSelectPunch=1", 1},
      {802,
       "KPD_kdmOutputOptionTypeFin2000NA=1 KPD_Fin2250PunchTypeSupport=1 KPD_Fin2250PunchSupportSize=1 "
       "KPD_kdmFuncSelectPunch=1",
       0},
  };
  // Judge numbers need not be dense: every judge the description has needs a row.
  std::vector<int> numbers;
  {
    // A context of its own, used just to list the judges of the description. The block around it
    // ends its life before the rows are run.
    RuleContext probe;
    ASSERT_NE(probe.description(), nullptr);
    // The judges are taken from the parsed description as a linked list, so the check at the end
    // follows the model and not a list kept by hand.
    for (const DescJudgeNode* j = probe.parsed()->judges; j; j = j->next) numbers.push_back(j->number);
  }
  // Indexed directly by judge number, hence the size of the highest number plus one. The numbers
  // have gaps, so entries for numbers without a judge stay false and are not looked at later.
  std::vector<bool> covered(static_cast<size_t>(*std::max_element(numbers.begin(), numbers.end())) + 1,
                            false);
  for (const Row& row : rows) {
    // New for each row: a setting left from an earlier row could make a later judge hold or fail
    // for the wrong reason.
    RuleContext ctx;
    Apply(ctx, row.settings);
    const void* program = ctx.JudgeProgram(row.judge);
    // Stops the test when a row names a judge that the model does not have. It also guards the
    // index into covered further down, which is sized by the judges that do exist.
    ASSERT_NE(program, nullptr) << "Judge " << row.judge;
    EXPECT_EQ(RuleEvalProgram(program, ctx), row.expected) << "Judge " << row.judge << ": " << row.settings;
    EXPECT_EQ(ctx.work()->evalDepth, 0);
    // Marked even if the result was wrong, because that was already reported. The flag just
    // records that the judge has a row.
    covered[row.judge] = true;
  }
  // Works from the model to the table, the opposite direction to the loop above: a judge added to
  // the model without a row is reported here by its number.
  for (int j : numbers) EXPECT_TRUE(covered[j]) << "Judge " << j << " has no row";
}

// Selectable, shown and locked answers per value of a few options of the sample.
TEST(SampleJudges, PerValueAnswers) {
  // Asks three separate questions for each state. A locked colour on a colour machine gives 0, 0,
  // 1, so a lock neither disables the value nor changes its display state.
  const struct Row {
    WORD option;
    const char* settings;
    // A value without a rule of its own does not inherit the option's answer: on a monochrome
    // machine DMCOLOR_MONOCHROME gives 0, 0, 0, while DMCOLOR_COLOR and the option as a whole are
    // disabled.
    const char* value;  // null: the option as a whole
    // A display of 1 does not mean "shown": the stapling row marked as hidden is the one that
    // expects 1. It is also independent of disabled, since DMBIN_TRAY3 without its tray gives
    // disabled 1 with display 0.
    LONG disabled, display, locked;
  } rows[] = {
      {opt::dmColor, "KPD_kdmMachineTypeColor=0", "DMCOLOR_COLOR", 1, 1, 0},
      {opt::dmColor, "KPD_kdmMachineTypeColor=1 KPD_kdmLock001InfoBitColor=1", "DMCOLOR_COLOR", 0, 0, 1},
      {opt::dmColor, "KPD_kdmMachineTypeColor=0", "DMCOLOR_MONOCHROME", 0, 0, 0},  // no per-value rule
      {opt::dmColor, "KPD_kdmMachineTypeColor=0 KPD_kdmLock001InfoBitColor=1", nullptr, 1, 1, 1},
      {opt::dmColor, "KPD_kdmMachineTypeColor=1", nullptr, 0, 0, 0},
      {opt::dmDefaultSource, "KPD_kdmSourceOptionType1Step=0", "DMBIN_TRAY3", 1, 0, 0},
      {opt::dmDefaultSource, "KPD_kdmSourceOptionType1Step=1", "DMBIN_TRAY3", 0, 0, 0},
      {opt::dmDefaultSource, "KPD_kdmSourceOptionTypeLCT1=0", "DMBIN_LCT", 1, 0, 0},
      {opt::kdmStapleType, "KPD_kdmOutputOptionTypeFin2000=0", "KDMSTAPLETYPE_65", 1, 0, 0},
      {opt::kdmStapleType,
       "KPD_kdmOutputOptionTypeFin2000=1 KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_17",
       "KDMSTAPLETYPE_68", 0, 0, 0},
      {opt::kdmStapleType, "KPD_kdmOutputOptionTypeFin2000=1", "KDMSTAPLETYPE_68", 1, 0, 0},
      {opt::kdmStapleType, "KPD_kdmFuncSelectStaple=1", nullptr, 0, 1, 0},  // no finisher: hidden
      {opt::kdmFuncSelectDuplex, "KPD_kdmSourceOptionTypeDuplex=1 KPD_kdmLock000InfoBitDuplex=1", nullptr, 0,
       0, 1},
      {opt::kdmOutputTrayID, "KPD_kdmOutputOptionTypeFin1000=1", "KDMOUTPUTTRAYID_32", 0, 0, 0},
      {opt::kdmOutputTrayID, "", "KDMOUTPUTTRAYID_31", 1, 1, 0},
  };
  for (const Row& row : rows) {
    RuleContext ctx;
    Apply(ctx, row.settings);
    // Looked up after the settings are applied, because the lookup takes the context and may
    // depend on them.
    const DescOptionNode* node = DescFindOptionNodeVariant(row.option, ctx);
    ASSERT_NE(node, nullptr) << row.option;
    // A value of 0 asks about the whole option, so the null in a row is turned into 0 here and not
    // looked up by name.
    const WORD value = row.value ? ValueOf(row.value) : 0;
    const std::string what =
        std::to_string(row.option) + " " + (row.value ? row.value : "option") + ": " + row.settings;
    EXPECT_EQ(RuleIsValueDisabled(node, value, ctx), row.disabled) << what;
    EXPECT_EQ(RuleGetValueDisplayState(node, value, ctx), row.display) << what;
    EXPECT_EQ(RuleIsValueLocked(node, value, ctx), row.locked) << what;
  }
  RuleContext ctx;
  // Without a node there are no rules, so nothing is disabled or locked. Callers can pass on the
  // result of a failed node lookup without checking it first.
  EXPECT_EQ(RuleIsValueDisabled(nullptr, 0, ctx), 0);
  EXPECT_EQ(RuleEvalDisableJudge(nullptr, 1, ctx), 0);
  EXPECT_EQ(RuleEvalLockJudge(nullptr, 0, ctx), 0);
}

// Every program of the sample's rule sets walked as its decoded steps and as
// its records: the same result, the same conditions asked as often, under
// several settings and condition answers, and the same ends when the stack
// is nearly full below it.
TEST(RuleEval, DecodedStepsAgreeWithTheRecords) {
  // Holds the description whose programs are walked. The pointers collected below point into its
  // block, so it has to outlive all the loops.
  RuleContext ctx;
  const auto* block = reinterpret_cast<const BYTE*>(ctx.description());
  const uint32_t size = DescBlockSize(ctx.description());
  std::vector<const BYTE*> programs;
  // Tries each byte offset, not just each record position, so no alignment of the programs is
  // assumed. The bound keeps one whole record inside the block, and an offset counts as a program
  // when decoded steps exist for it.
  for (uint32_t at = 0; at + sizeof(RuleInstr) <= size; ++at)
    if (RuleFindSteps(ctx, block + at)) programs.push_back(block + at);
  // Keeps the test from passing with nothing compared: if the search found no programs, the loops
  // below would have no checks to run.
  ASSERT_GT(programs.size(), 100u);  // the sample's judges that its rule sets name

  // The starting values, a state with duplex and stapling, and one with a finisher, a custom paper
  // and several pages a sheet. Together they send the programs through different operands and
  // outcomes.
  const char* settings[] = {
      "",
      "KPD_kdmSourceOptionTypeDuplex=1 KPD_dmPaperSize=DMPAPER_A4 KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY "
      "KPD_kdmFuncSelectDuplex=1 KPD_kdmFuncSelectStaple=1 KPD_kdmOutputTrayID=KDMOUTPUTTRAYID_31",
      "KPD_kdmOutputOptionTypeFin2000=1 KPD_dmPaperSize=DMPAPER_CUSTOM KPD_kdmFuncSelectPunch=1 "
      "KPD_kdmFuncSelectNup=1 KPD_kdmNUPType=KDMNUPTYPE_2 KPD_dmOrientation=DMORIENT_LANDSCAPE",
  };
  for (const char* s : settings) {
    // Three sets of condition answers for each of the three settings, and five stack depths within
    // each, so each program is compared 45 times.
    for (int answers = 0; answers < 3; ++answers) {
      RuleContext run;
      Apply(run, s);
      // The first round answers 0 to every condition, the second 1, and the third a mix of 0, 1
      // and 2 that depends on the id: 758 * 7 = 5306, and 5306 % 3 = 2. The 2 shows up places that
      // treat any nonzero answer as 1.
      for (WORD id = kCondFirst; id <= kCondLast; ++id)
        run.conditions[id] = answers == 0 ? 0 : answers == 1 ? 1 : static_cast<LONG>((id * 7) % 3);
      // The number of entries already on the stack when a program starts. With little or no room
      // left, programs fail partway, and both ways of walking have to fail at the same point with
      // the same result.
      for (const int below : {0, 200, 254, 255, 256}) {
        for (int i = 0; i < below; ++i) RuleEvalPush(run, 1);
        for (const BYTE* p : programs) {
          // The number of whole records from the program's start to the end of the block. The
          // bounded walk needs it as its limit because it is given no other sign of where the
          // block ends.
          const auto bound = static_cast<size_t>(block + size - p) / sizeof(RuleInstr);
          // A copy of the counters before the first walk, so that the second one can start from
          // the same numbers.
          const std::map<WORD, int> before = run.conditionReads;
          // The walk over the decoded steps. It is compared with the walk over the records
          // themselves through RuleEvalProgramBounded.
          const LONG steps = RuleEvalProgram(p, run);
          const std::map<WORD, int> bySteps = run.conditionReads;
          // Winds the counters back. Without this the second walk would add to the reads of the
          // first, and the two maps could not be compared directly.
          run.conditionReads = before;
          const LONG records = RuleEvalProgramBounded(p, bound, run);
          const std::string what = std::string(s) + " answers " + std::to_string(answers) + " below " +
                                   std::to_string(below) + " at " + std::to_string(p - block);
          EXPECT_EQ(steps, records) << what;
          // Compares the counts for every condition. The same result with different reads would
          // mean that the two walks differ in when they reuse an operand or when they stop.
          EXPECT_EQ(bySteps, run.conditionReads) << what;
          // Both walks must give the stack back at its starting depth. For 256 this also shows
          // that all the pushes before the loop were accepted, as their return values are not
          // looked at.
          EXPECT_EQ(run.work()->evalDepth, below) << what;
        }
        while (run.work()->evalDepth > 0) RuleEvalPop(run);
      }
    }
  }
}

// Checks the lookup at the edge of its range: 13723 has a record, the next number up has none, and
// neither has 0. A value without a record gives null.
TEST(RuleEval, CustomMediaValuesOfTheTable) {
  EXPECT_EQ(TblFindCustomMediaByValue(13708)->slot, 1);
  EXPECT_EQ(TblFindCustomMediaByValue(13723)->quotKey, 1511);
  EXPECT_EQ(TblFindCustomMediaByValue(13724), nullptr);
  EXPECT_EQ(TblFindCustomMediaByValue(0), nullptr);
}

}  // namespace
