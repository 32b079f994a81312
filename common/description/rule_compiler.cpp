/*
 * Turns the value text of rule statements into records, token by token from the buffer's scan
 * position. An expression passes through CompileGroup into a growing buffer outside the arena;
 * RuleCompileExpr copies the finished program into the arena, and DescCompileJudge attaches it to
 * its node once RuleCheckProgram accepts it. A brace group passes through DescCompileDefinition,
 * which allocates a record per element while TakeToken fills one field per token. A Judge must be
 * compiled before an expression can name it, because its program is copied in.
 */
#include "common/description/rule_compiler.h"

#include <cstring>

#include "common/description/desc_lookups.h"
#include "common/description/desc_scan.h"
#include "common/description/desc_symbols.h"
#include "common/description/rule_reference.h"
#include "common/description/rule_token.h"
#include "common/tables/dialog_names.h"
#include "common/tables/dialog_table.h"
#include "common/tables/symbol_tables.h"

namespace {

// A program under construction, outside the parse's memory: it doubles its
// room when full and goes to the parse's memory, at its own size, only once it
// is complete. A program may not grow beyond what a compiled description can
// still take (the Judge programs of the parse so far count): Judges copy the
// programs of the Judges they name, so a few short lines can ask for programs
// of any length.
struct ProgramBuffer {
  // Owned by the buffer: null until room is first needed, replaced on growth and freed by
  // RuleCompileExpr.
  RuleInstr* records;
  // count <= capacity <= limit holds throughout, so the subtractions in Reserve cannot wrap.
  uint32_t count;
  uint32_t capacity;
  uint32_t limit;  // records
  // Stays set once set: later emits do nothing, so a caller may emit several records and test this
  // once.
  bool failed;
  bool tooLong;
};

constexpr uint32_t kFirstRecords = 16;

// Room for `n` more records; false (the program failed) when memory runs out
// or the program would pass its limit.
bool Reserve(ProgramBuffer* p, uint32_t n) {
  if (p->failed) return false;
  if (n <= p->capacity - p->count) return true;
  if (n > p->limit - p->count) {
    p->failed = p->tooLong = true;
    return false;
  }
  // With 16 records held and 20 more wanted, 16 doubles to 32 and then 64. The cut to the limit
  // still leaves room, because the check above has shown that count + n fits.
  uint64_t grown = p->capacity ? p->capacity : kFirstRecords;
  while (grown < uint64_t{p->count} + n) grown *= 2;
  if (grown > p->limit) grown = p->limit;
  auto* bigger =
      static_cast<RuleInstr*>(GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(grown) * sizeof(RuleInstr)));
  if (!bigger) {
    p->failed = true;
    return false;
  }
  if (p->count) std::memcpy(bigger, p->records, p->count * sizeof(RuleInstr));
  if (p->records) GlobalFree(p->records);
  p->records = bigger;
  p->capacity = static_cast<uint32_t>(grown);
  return true;
}

void Emit(ProgramBuffer* p, uint16_t kind, uint16_t value) {
  if (Reserve(p, 1)) p->records[p->count++] = RuleInstr{kind, value};
}

// Copies the records of another program in.
void EmitAll(ProgramBuffer* p, const RuleInstr* records, uint32_t n) {
  if (!n || !Reserve(p, n)) return;
  std::memcpy(p->records + p->count, records, n * sizeof(RuleInstr));
  p->count += n;
}

// Writes the waiting operator after its right operand, which gives the postfix order; 0 means that
// none waits.
void EmitPending(ProgramBuffer* p, uint16_t* pending) {
  if (*pending) Emit(p, kRuleOpOperator, *pending);
  *pending = 0;
}

uint16_t OperatorCode(const char* text) {
  static const DescWord kOperators[] = {{"==", kRuleEq}, {"!=", kRuleNe}, {"&&", kRuleAnd}, {"||", kRuleOr},
                                        {"!", kRuleNot}, {">", kRuleGt},  {"<", kRuleLt},   {">=", kRuleGe},
                                        {"<=", kRuleLe}, {nullptr, 0}};
  return static_cast<uint16_t>(DescLookupWord(kOperators, text));
}

// The first Judge with that number (only compiled Judges are kept).
const DescJudgeNode* FindJudge(const DescParseState* state, int32_t number) {
  const DescJudgeNode* j = DescParseFindJudge(state, number);
  // A node without a program counts as not found, since CompileGroup takes one record off the
  // program's size.
  return j && j->program ? j : nullptr;
}

enum class GroupEnd { kClosed, kComplete, kFailed };

// Bracket groups nest no deeper than the reader lets values nest.
constexpr int kMaxGroupDepth = 64;

// Compiles tokens up to the `)` that closes the group (kClosed, the closing
// marker emitted) or up to the end of the expression (kComplete, the end record
// emitted).
GroupEnd CompileGroup(DescParseState* state, DescTextBuffer* value, ProgramBuffer* p, int depth) {
  // The operator waiting for its right operand. There is no precedence, only left to right: `A ==
  // 1 && B` gives A, 1, ==, B, &&, but `A && B == 1` gives A, B, &&, 1, ==, so the comparison
  // there needs brackets to come first.
  uint16_t pending = 0;
  RuleToken token;
  for (;;) {
    if (!RuleScanToken(value, &token)) return GroupEnd::kFailed;
    if (token.type == kTokIdentifier) {
      DescName name;
      uint16_t number = 0;
      // An option hides a value or Judge of the same name. A name without an option id goes on to
      // the next lookup.
      if (DescFindName(token.text, &name) && name.optionId) {
        Emit(p, kRuleOpOption, name.optionId);
      } else if (DescFindValue(token.text, &number)) {
        Emit(p, kRuleOpConstant, number);
      } else {
        const DescJudgeNode* judge = FindJudge(state, DescLookupRuleName(state, kRuleJudge, token.text));
        if (!judge) return GroupEnd::kFailed;
        // A checked program leaves exactly one value, so the copied records act as a single
        // operand, as if the Judge's expression stood in brackets.
        EmitAll(p, judge->program, judge->programSize / sizeof(RuleInstr) - 1);  // without its end record
      }
      EmitPending(p, &pending);
    } else if (token.type == kTokNumber) {
      uint32_t v = 0;
      for (const char* c = token.text; *c; ++c) {
        // Testing after each digit keeps v at 655,359 or below, so it cannot wrap however many
        // digits follow.
        v = v * 10 + static_cast<uint32_t>(*c - '0');
        if (v > 0xFFFF) return GroupEnd::kFailed;  // a rule constant is a 16-bit word
      }
      Emit(p, kRuleOpConstant, static_cast<uint16_t>(v));
      EmitPending(p, &pending);
    } else if (token.type == kTokOperator) {
      // A bracket group does not write the operator waiting before it: in `!(A) && B` the ! is
      // written here, after A, and then && starts to wait.
      EmitPending(p, &pending);
      pending = OperatorCode(token.text);
    } else if (token.type == kTokBracket && token.text[0] == '(') {
      // The outermost call has depth 0, so 64 nested brackets are accepted and the 65th fails,
      // which bounds the recursion.
      if (depth >= kMaxGroupDepth) return GroupEnd::kFailed;
      uint32_t start = p->count;
      GroupEnd inner = CompileGroup(state, value, p, depth + 1);
      if (inner != GroupEnd::kClosed) return GroupEnd::kFailed;
      // RuleCheckProgram refuses a marker, so none may stay in the finished program.
      if (!p->failed && p->count > start) --p->count;  // drop the closing marker
    } else if (token.type == kTokBracket && token.text[0] == ')') {
      EmitPending(p, &pending);
      Emit(p, kRuleOpGroupEnd, 0);
      return p->failed ? GroupEnd::kFailed : GroupEnd::kClosed;
    } else {
      EmitPending(p, &pending);
      Emit(p, kRuleOpOperator, kRuleEnd);
      return p->failed ? GroupEnd::kFailed : GroupEnd::kComplete;
    }
    if (p->failed) return GroupEnd::kFailed;
  }
}

// Name lookups of the element groups.
WORD MessageIdByName(const char* name) {
  const MessageRecord* m = TblFindMessageByName(nullptr, name);
  return m ? m->id : 0;
}
// Dialogs and dialog items are looked up in the static dialog table of the
// property sheets; a name that table does not hold gives 0. A control is first
// looked for in the dialog its branch names, then in every dialog.
WORD DialogIdByName(const char* name) {
  const DialogDesc* d = TblFindDialogByName(nullptr, name);
  return d ? d->id : 0;
}
WORD ControlIdByName(const char* name, WORD dialogId) {
  const DialogItem* item = nullptr;
  if (const DialogDesc* d = dialogId ? TblStaticDialog(dialogId) : nullptr)
    item = TblFindDialogItemByName(nullptr, d, name);
  if (!item) item = TblFindDialogItemByName(nullptr, nullptr, name);
  return item ? item->controlId : 0;
}

WORD ButtonIdByName(const char* name) {
  DescName n;
  return DescFindName(name, &n) ? n.symbol : 0;
}

int16_t WordCode(const DescWord* table, const char* word) {
  return static_cast<int16_t>(DescLookupWord(table, word));
}

// These are the Win32 MessageBox flags: icons use the second hex digit and button sets the lowest,
// so the two do not overlap.
const DescWord kIcons[] = {{"MB_ICONEXCLAMATION", 0x30},
                           {"MB_ICONINFORMATION", 0x40},
                           {"MB_ICONQUESTION", 0x20},
                           {"MB_ICONSTOP", 0x10},
                           {nullptr, -1}};
const DescWord kButtonSets[] = {{"MB_OK", 0},          {"MB_OKCANCEL", 1}, {"MB_ABORTRETRYIGNORE", 2},
                                {"MB_YESNOCANCEL", 3}, {"MB_YESNO", 4},    {"MB_RETRYCANCEL", 5},
                                {nullptr, -1}};
const DescWord kTimings[] = {
    {"AlertAtOnce", 0}, {"AlertProperty", 1}, {"AlertOkApply", 2}, {"AlertDialog", 3}, {nullptr, -1}};

bool AllDigits(const char* text) {
  if (!*text) return false;
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

// Tokens per element, matching the positions TakeToken knows. 0 marks a kind without an element
// list, which DescCompileDefinition refuses.
int GroupSize(DescRuleKind kind) {
  switch (kind) {
    case kRuleItem:
      return 4;
    case kRuleAction:
    case kRuleTransact:
      return 2;
    case kRuleAlertAction:
      return 4;
    case kRuleAlert:
      return 6;
    default:
      return 0;
  }
}

// Must size the same type that TakeToken casts to. The default serves Alert, the one kind left
// once GroupSize has given a nonzero result.
size_t RecordSize(DescRuleKind kind) {
  switch (kind) {
    case kRuleItem:
      return sizeof(ValueRule);
    case kRuleAction:
      return sizeof(ActionItem);
    case kRuleTransact:
      return sizeof(TransactPair);
    case kRuleAlertAction:
      return sizeof(AlertBranch);
    default:
      return sizeof(AlertRec);
  }
}

// Fills one field of the current element from the token at `position` of its group.
void TakeToken(DescParseState* state, DescRuleKind kind, void* record, int position, const char* tok) {
  switch (kind) {
    case kRuleItem: {
      auto* r = static_cast<ValueRule*>(record);
      if (position == 0) {
        uint16_t number = 0;
        r->value = DescFindValue(tok, &number) ? static_cast<int16_t>(number) : 0;
      } else {
        uint64_t ref = DescReferenceOf(state, tok, kRefJudge);
        (position == 1 ? r->disableJudge : position == 2 ? r->displayJudge : r->lockJudge) = ref;
      }
      break;
    }
    case kRuleAction: {
      auto* r = static_cast<ActionItem*>(record);
      if (position == 0) {
        DescName name;
        // An option takes the name ahead of a dialog. The kind is stored too, because the id alone
        // does not tell which was meant.
        if (DescFindName(tok, &name) && name.optionId) {
          r->target = static_cast<int16_t>(name.optionId);
          r->targetKind = 0;
        } else if (WORD dialog = DialogIdByName(tok)) {
          r->target = static_cast<int16_t>(dialog);
          r->targetKind = 1;
        }
      } else if (AllDigits(tok)) {
        r->value = static_cast<int32_t>(DescParseInt(tok));
      } else if (std::strcmp(tok, "Default") == 0) {
        // Uses the target and kind stored from the token before, so the target must be taken
        // first.
        r->value = r->targetKind == 0
                       ? DescGetDefaultValueInImage(static_cast<uint16_t>(r->target), state->header)
                       : 0;
      } else {
        uint16_t number = 0;
        r->value = DescFindValue(tok, &number) ? number : 0;
      }
      break;
    }
    case kRuleTransact: {
      auto* r = static_cast<TransactPair*>(record);
      if (position == 0)
        r->judge = DescReferenceOf(state, tok, kRefJudge);
      else
        r->action = DescReferenceOf(state, tok, kRefAction);
      break;
    }
    case kRuleAlertAction: {
      auto* r = static_cast<AlertBranch*>(record);
      // The control comes last because its lookup starts in the dialog stored at position 2.
      if (position == 0)
        r->button = static_cast<int16_t>(ButtonIdByName(tok));
      else if (position == 1)
        r->transact = DescReferenceOf(state, tok, kRefTransact);
      else if (position == 2)
        r->dialog = static_cast<int16_t>(DialogIdByName(tok));
      else
        r->control = static_cast<int16_t>(ControlIdByName(tok, static_cast<WORD>(r->dialog)));
      break;
    }
    case kRuleAlert: {
      auto* r = static_cast<AlertRec*>(record);
      if (position == 0)
        r->judge = DescReferenceOf(state, tok, kRefJudge);
      else if (position == 1)
        r->message = static_cast<int16_t>(MessageIdByName(tok));
      else if (position == 2)
        r->icon = WordCode(kIcons, tok);
      else if (position == 3)
        r->buttons = WordCode(kButtonSets, tok);
      else if (position == 4)
        r->timing = WordCode(kTimings, tok);
      else
        r->alertAction = DescReferenceOf(state, tok, kRefAlertAction);
      break;
    }
    default:
      break;
  }
}

}  // namespace

RuleInstr* RuleCompileExpr(DescParseState* state, DescTextBuffer* value, uint32_t* bytes) {
  // What earlier Judges have left, turned into records below; with nothing left the limit is 0 and
  // the first Reserve fails as too long.
  const uint64_t room =
      kDescMaxProgramBytes > state->programBytes ? kDescMaxProgramBytes - state->programBytes : 0;
  ProgramBuffer p{nullptr, 0, 0, static_cast<uint32_t>(room / sizeof(RuleInstr)), false, false};
  RuleInstr* program = nullptr;
  // kClosed at this level means a `)` without its `(`, so only kComplete gives a program. An empty
  // expression also completes, with the end record alone, and RuleCheckProgram refuses it.
  if (CompileGroup(state, value, &p, 0) == GroupEnd::kComplete && !p.failed) {
    program = static_cast<RuleInstr*>(DescArenaAlloc(&state->arena, p.count * sizeof(RuleInstr)));
    if (program) std::memcpy(program, p.records, p.count * sizeof(RuleInstr));
  }
  // Running out of memory or an unknown name gives null without setting a refusal here.
  if (p.tooLong) state->refusal = kDescRefusedLongRules;
  if (p.records) GlobalFree(p.records);
  if (program && bytes) *bytes = p.count * sizeof(RuleInstr);
  return program;
}

bool RuleCheckProgram(const RuleInstr* program, uint32_t count) {
  if (!program) return false;
  // Values on the stack after each record: for `A == 1 && B` they go 1, 2, 1, 2, 1, and the end
  // record finds the one result.
  int values = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const RuleInstr& r = program[i];
    if (r.kind == kRuleOpOption || r.kind == kRuleOpConstant) {
      if (++values >= kRuleMaxValues + 1) return false;
    } else if (r.kind == kRuleOpOperator && r.value == kRuleEnd) {
      return values == 1;
    } else if (r.kind == kRuleOpOperator && r.value == kRuleNot) {
      if (values < 1) return false;
    } else if (r.kind == kRuleOpOperator && r.value >= kRuleEq && r.value <= kRuleLe) {
      // Two operands become one result. kRuleNot lies inside the tested range, so its own branch
      // must come first.
      if (values < 2) return false;
      --values;
    } else {
      return false;
    }
  }
  return false;
}

bool DescCompileJudge(DescParseState* state, DescJudgeNode* node, DescStatement* st) {
  uint32_t bytes = 0;
  RuleInstr* program = RuleCompileExpr(state, &st->value, &bytes);
  if (!program || !RuleCheckProgram(program, bytes / sizeof(RuleInstr))) return false;
  node->program = program;
  node->programSize = bytes;
  // Added only after the check, so a refused program does not use up room that later Judges need.
  state->programBytes += bytes;
  return true;
}

bool DescCompileDefinition(DescParseState* state, DescRuleKind kind, DescRuleNode* node, DescStatement* st) {
  int groupSize = GroupSize(kind);
  if (!groupSize) return false;
  void* first = nullptr;
  void* last = nullptr;
  // Index of the next token within its element: for a Transact, `{ Judge1 Action2 Judge3 Action4
  // }` gives 0, 1, 0, 1 and two linked records.
  int position = 0;
  int depth = 0;
  bool opened = false;
  RuleToken token;
  for (;;) {
    if (!RuleScanToken(&st->value, &token)) return false;
    if (!token.length) return false;  // the value ended before its group was closed
    if (token.type == kTokBracket && token.text[0] == '{') {
      ++depth;
      opened = true;
      continue;
    }
    if (token.type == kTokBracket && token.text[0] == '}') {
      // Inner braces change only the depth; the tokens inside them are counted on as if the braces
      // were not there.
      if (--depth <= 0 && opened) break;
      continue;
    }
    if (position == 0) {
      void* record = DescArenaAlloc(&state->arena, RecordSize(kind));
      if (!record) return false;
      if (last)
        std::memcpy(last, &record, sizeof(void*));  // every element starts with its next link
      else
        first = record;
      last = record;
    }
    TakeToken(state, kind, last, position, token.text);
    position = (position + 1) % groupSize;
  }
  // Set only when the group has closed, so a refused body never reaches the node. An empty group
  // gives null and still succeeds.
  node->first = first;
  return true;
}

int32_t DescGetDefaultValueInImage(uint32_t optionId, const DescHeader* header) {
  return DescNodeDefaultValue(DescHeaderFindNode(header, optionId));
}
