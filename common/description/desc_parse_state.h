// The state of one parse of a model description: the header block and the
// option nodes that the keyword handlers build, the command strings, and the
// rule definitions and rule sets that the rule keywords add.
#pragma once

#include <cstdint>

#include "common/description/desc_arena.h"
#include "common/description/desc_records.h"

// A numbered command text (`*CommandString n: "text"`).
struct DescCommandString {
  DescCommandString* next;
  int32_t number;
  uint32_t size;  // bytes of the text with its NUL
  char* text;
};

// One record of a compiled rule expression.
struct RuleInstr {
  uint16_t kind;
  uint16_t value;
};

// A Judge definition: its number and compiled program.
struct DescJudgeNode {
  DescJudgeNode* next;
  int32_t number;
  uint32_t programSize;  // bytes, the end record included
  RuleInstr* program;
};

// An Item, Action, Transact, AlertAction or Alert definition: its number and
// its first element record.
struct DescRuleNode {
  DescRuleNode* next;
  int32_t number;
  void* first;
};

// The rules of one option, from an `Exclusive` entry. While the file is read
// the references hold definition numbers (0: none).
struct RuleSet {
  RuleSet* next;
  uint64_t disableJudge;
  uint64_t displayJudge;
  uint64_t item;
  uint64_t alert;
  uint64_t transact1;
  uint64_t transact2;
  uint64_t lockJudge;
  int16_t symbol;
  uint8_t unused[6];
};

// The kinds of numbered rule definitions, each with its list of names.
enum DescRuleKind {
  kRuleJudge = 0,
  kRuleItem,
  kRuleAction,
  kRuleTransact,
  kRuleAlertAction,
  kRuleAlert,
  kRuleKindCount
};

struct DescRuleName {
  DescRuleName* next;
  int32_t number;
  char* name;
};

// Why a description is refused as a whole: the parse gives no state, and
// DescRefusalText says why in a line.
enum DescRefusal : int {
  kDescAccepted = 0,
  kDescRefusedUnreadable,     // the file cannot be read, or it is empty
  kDescRefusedNoMemory,       // memory ran out
  kDescRefusedNothing,        // no option and no FileVersion: not a model description
  kDescRefusedLongStatement,  // a statement longer than kDescMaxStatementBytes
  kDescRefusedLongRules,      // rule programs beyond what a compiled description holds
};

// A line that tells the reader of a description why a statement was refused
// (where a refusal would otherwise go unnoticed: an option the driver cannot
// store, for example).
struct DescNote {
  DescNote* next;
  char* text;
};

// Where the lists of a parse end and the first record of each key, so that
// every statement appends and looks up in constant time: reading stays linear
// in the size of the description however many statements it has.
struct DescParseIndex;

struct DescParseState {
  DescArena arena;     // every record of the parse
  DescHeader* header;  // zero-filled, 15,952 bytes on 64-bit builds

  // The open OpenUI block.
  char* openName;  // the option name without `*`; null when no block is open
  int16_t openSymbol;
  int16_t openSubIndex;
  bool openDefaultGiven;  // the block had a Default line
  DescOptionNode* lastNode;

  DescCommandString* commandStrings;
  DescJudgeNode* judges;
  DescRuleNode* definitions[kRuleKindCount];  // Item .. Alert (the Judge slot stays empty)
  RuleSet* ruleSets;
  DescRuleName* ruleNames[kRuleKindCount];

  // Ends of the longer lists, for appending.
  DescCommandString* lastCommandString;
  RuleSet* lastRuleSet;
  DescParseIndex* index;

  DescNote* notes;  // in file order
  DescNote* lastNote;
  uint64_t programBytes;  // of the Judge programs taken so far
  int refusal;            // set by a handler that refuses the whole description
};

// A new, empty state; null when memory runs out.
DescParseState* DescCreateParseState();
// Frees the state and every record of the parse.
void DescFreeParseState(DescParseState* state);

// Appends a note: the texts, joined. False when memory runs out (the note is
// then lost; the parse goes on).
bool DescAddNote(DescParseState* state, const char* first, const char* second = "", const char* third = "");

// The first node with that symbol; the first with both symbol and sub-index.
DescOptionNode* DescParseFindNode(DescParseState* state, int16_t symbol);
DescOptionNode* DescParseFindVariant(DescParseState* state, int16_t symbol, int16_t subIndex);
// Appends a node to the end of the node list (its symbol and sub-index set).
// False when memory runs out: the state then refuses the whole description.
bool DescParseAppendNode(DescParseState* state, DescOptionNode* node);

// Appends a compiled Judge, an Item .. Alert definition, or a page record to
// its paper's list; false when memory runs out (the description is refused).
bool DescParseAppendJudge(DescParseState* state, DescJudgeNode* judge);
bool DescParseAppendDefinition(DescParseState* state, DescRuleKind kind, DescRuleNode* node);
bool DescParseAppendPage(DescParseState* state, PageValueRec** pages, PageValueRec* record);
// The first Judge with that number, or null.
const DescJudgeNode* DescParseFindJudge(const DescParseState* state, int32_t number);

// The rule-name list of each kind: a name registered with its number, and the
// number of the first entry with that exact name (0 when there is none).
bool DescAddRuleName(DescParseState* state, DescRuleKind kind, const char* name, int32_t number);
int32_t DescLookupRuleName(const DescParseState* state, DescRuleKind kind, const char* name);
void DescClearRuleNames(DescParseState* state);
