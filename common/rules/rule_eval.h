// The rule evaluator: runs the postfix rule programs of the compiled
// description against a context's settings, and answers the three questions
// asked of an option or of one of its values: is it disabled (not selectable),
// what is its display state, is it locked.
//
// Every context owns one evaluation stack of 256 entries. Nested evaluations
// (a condition that itself evaluates rules) use the entries above their
// caller's. The stack is bounded: an evaluation never reads or writes outside
// it, and whatever way an evaluation ends, the depth goes back to what it was
// when the evaluation began.
//
// Ordered comparisons (> < >= <=) compare unsigned 32-bit numbers, except that
// a value read from a signed field (8-, 16- or 32-bit signed) compares as a
// signed number: a negative brightness lies below every constant.
#pragma once

#include <cstdint>

#include "platform/win32.h"

struct DriverContext;
struct DescOptionNode;
struct RuleSet;
struct CustomMediaRow;

inline constexpr int kRuleStackEntries = 256;

// Option ids answered by others.
inline constexpr WORD kCondFirst = 723;  // built-in conditions
inline constexpr WORD kCondLast = 914;
inline constexpr WORD kModuleHookFirst = 1260;  // feature-module judge hooks
inline constexpr WORD kModuleHookLast = 1419;
inline constexpr WORD kCoreHookFirst = 1420;  // built-in core judge hooks
inline constexpr WORD kCoreHookLast = 1451;

// What the evaluator asks of the feature modules above it, and the built-in
// conditions, which tests answer from a table of their own. The assembly fills
// the table (RuleDefaultSeams); tests may swap entries and put them back. The
// dialog items' nodes come from the context's dialog table directly.
struct RuleSeams {
  // The built-in condition of an option id 723-914 (filled: CondEvalBuiltin;
  // the rule tests answer it from a table). Null: every condition reads 0.
  LONG (*condition)(DriverContext* ctx, WORD optionId);
  // The feature-module judge hook of an option id 1260-1419 (filled:
  // UcfJudgeHook). Null: the hooks read 0.
  LONG (*moduleJudgeHook)(DriverContext* ctx, WORD optionId);
  // The library's own form of the actions (false in the common build): an
  // action on wdmBuiltInFunc sets the option like any other instead of
  // running the built-in function.
  bool actionsSetBuiltInFunc;
};
RuleSeams& RuleSeamsInUse();
RuleSeams RuleDefaultSeams();

// --- The stack -----------------------------------------------------------

// 0, or -1 when the stack block cannot be allocated. Depth 0.
int RuleInitEvalStack(DriverContext* ctx);
void RuleFreeEvalStack(DriverContext* ctx);
// A push onto a full stack is refused (FALSE); a pop from an empty one gives 0.
BOOL RuleEvalPush(DriverContext* ctx, LONG value);
LONG RuleEvalPop(DriverContext* ctx);

// --- Programs ------------------------------------------------------------

// Runs one program ({u16 kind, u16 value} records up to {3, 10}); null -> 0.
// A program inside the context's compiled description stops at the end of the
// block when it has no end record. An option id without a key, a full stack or
// an operator without its operands ends the evaluation with 0.
LONG RuleEvalProgram(const void* program, DriverContext* ctx);
// The same with an explicit bound: at most `maxRecords` records are read.
LONG RuleEvalProgramBounded(const void* program, size_t maxRecords, DriverContext* ctx);

// --- Judges ----------------------------------------------------------------

// RuleFindValueRule, the reader of a rule set's per-value rules, is in
// common/description/desc_lookups.h.

// Value id 0 asks about the option as a whole, any other about that value (no
// per-value rule: 0). A null rule set or node answers 0.
LONG RuleEvalDisableJudge(const RuleSet* ruleSet, WORD valueId, DriverContext* ctx);
LONG RuleIsValueDisabled(const DescOptionNode* node, WORD valueId, DriverContext* ctx);
LONG RuleEvalDisplayJudge(const RuleSet* ruleSet, WORD valueId, DriverContext* ctx);
LONG RuleGetValueDisplayState(const DescOptionNode* node, WORD valueId, DriverContext* ctx);
LONG RuleEvalLockJudge(const RuleSet* ruleSet, WORD valueId, DriverContext* ctx);
LONG RuleIsValueLocked(const DescOptionNode* node, WORD valueId, DriverContext* ctx);

// The built-in core judge hooks: 1420 (wdmJudgeHookCore00) holds when the
// front function has bit 0x100, the API flag is 0, the job weaver's bit 0 is
// clear and both preview and VN are on; the others answer 0.
LONG CondCoreJudgeHook(DriverContext* ctx, WORD optionId);

// The custom-media row of a value id, or null.
const CustomMediaRow* TblFindCustomMediaByValue(WORD valueId);
// The disable judge (a rule program) that stands for the custom media type of
// a wdmCustomMedia<n>Quot key, or null.
const void* RuleGetCustomMediaJudge(DriverContext* ctx, const RuleSet* ruleSet, WORD quotKeyId);
