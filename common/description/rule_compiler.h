// The rule compiler: Judge expressions become postfix rule programs, and the
// bodies of Item, Action, Transact, AlertAction and Alert definitions become
// lists of element records. While a description is read, references between
// definitions are kept as definition numbers; the compiled description turns
// them into positions (compiled_image.h).
#pragma once

#include <cstdint>

#include "common/description/desc_parse_state.h"
#include "common/description/desc_text_buffer.h"

// Kinds and operators of rule-program records ({kind, value}, RuleInstr).
enum : uint16_t {
  kRuleOpOption = 1,    // push the choice value of the option with this id
  kRuleOpConstant = 2,  // push the constant
  kRuleOpOperator = 3,  // apply the operator in value
  kRuleOpGroupEnd = 4,  // closing bracket marker, only inside the compiler
};
enum : uint16_t {
  kRuleEq = 1,
  kRuleNe = 2,
  kRuleAnd = 3,
  kRuleOr = 4,
  kRuleNot = 5,
  kRuleGt = 6,
  kRuleLt = 7,
  kRuleGe = 8,
  kRuleLe = 9,
  kRuleEnd = 10,
};

// A program may hold at most this many values at once.
constexpr int kRuleMaxValues = 127;
// The Judge programs of one description together take no more bytes than a
// compiled description can hold behind its header (2^28 bytes in all).
constexpr uint64_t kDescMaxProgramBytes = (uint64_t{1} << 28) - 15952;

// Element records while the description is read. Their `next` links are
// addresses; every reference to another definition is its number (0: none).
struct ValueRule {  // Item: Value DisableJudge DisplayJudge LockJudge
  ValueRule* next;
  uint64_t disableJudge;
  uint64_t displayJudge;
  uint64_t lockJudge;
  int16_t value;
};

struct ActionItem {  // Action: Target Value
  ActionItem* next;
  int16_t target;      // option id, or dialog id
  int16_t targetKind;  // 0 option, 1 dialog
  int32_t value;
};

struct TransactPair {  // Transact: Judge Action
  TransactPair* next;
  uint64_t judge;  // 0: the action always applies
  uint64_t action;
};

struct AlertBranch {  // AlertAction: Button Transact Dialog Item
  AlertBranch* next;
  int16_t button;
  uint64_t transact;
  int16_t dialog;
  int16_t control;
};

struct AlertRec {  // Alert: Judge Message Icon Buttons Timing AlertAction
  AlertRec* next;
  uint64_t judge;
  int16_t message;
  int16_t icon;
  int16_t buttons;
  int16_t timing;
  uint64_t alertAction;
};

// Compiles the expression from the value's scan position into a new program
// (taken from the parse state's memory) ending with {3, 10}; null when the
// expression names something unknown, holds a constant beyond 16 bits, has a
// `(` without its `)` or memory runs out. `bytes` receives the program size.
// A program that would take the Judge programs of the parse beyond
// kDescMaxProgramBytes refuses the whole description (the state's refusal).
RuleInstr* RuleCompileExpr(DescParseState* state, DescTextBuffer* value, uint32_t* bytes);
// Whether a program is well formed: every operator has its operands, fewer
// than 128 values are held at once, and the end record leaves exactly one.
// `count` bounds the walk (records).
bool RuleCheckProgram(const RuleInstr* program, uint32_t count);

// Compiles a Judge statement's expression into its node; false (the statement
// is refused) when the program cannot be built or is not well formed.
bool DescCompileJudge(DescParseState* state, DescJudgeNode* node, DescStatement* st);
// Compiles the brace group of an Item, Action, Transact, AlertAction or Alert
// statement into the node's element list; false when the group is not closed,
// a token is too long or memory runs out.
bool DescCompileDefinition(DescParseState* state, DescRuleKind kind, DescRuleNode* node, DescStatement* st);

// The description default of an option as far as the header holds it (used for
// `Default` in actions): the value number of the default entry for PickOne and
// its forms, the default of Boolean, Numeric and String data, else 0.
int32_t DescGetDefaultValueInImage(uint32_t optionId, const DescHeader* header);
