// Numbered command strings and the command templates of a job and a page.
#include <cstring>

#include "common/description/desc_char_class.h"
#include "common/description/desc_keywords.h"
#include "common/description/desc_reader.h"
#include "common/description/desc_scan.h"
#include "common/description/desc_symbols.h"
#include "common/description/rule_reference.h"

namespace {
const DescWord kGroups[] = {
    {"JobStart", kCmdJobStart}, {"JobEnd", kCmdJobEnd},     {"PageStart", kCmdPageStart},
    {"PageEnd", kCmdPageEnd},   {"DocReset", kCmdDocReset}, {nullptr, 0},
};
const DescWord kItemWords[] = {{"Command", 1}, {"Type", 2}, {nullptr, 0}};
const DescWord kTypeWords[] = {
    {"GroupType", kCmdGroupType}, {"StringType", kCmdStringType}, {"FontType", kCmdFontType}, {nullptr, 0}};

struct TemplateParse {
  DescParseState* state;
  DescTextBuffer* v;
  bool failed;  // out of memory, or templates nested too deep
};

// Puts back a brace that ended a word, so that it still opens or closes its block.
void KeepBrace(DescTextBuffer* v, char term) {
  if (term == '{' || term == '}') v->bytes[--v->pos] = term;
}

// True when the next word is exactly `word`; nothing is consumed.
bool NextWordIs(DescTextBuffer* v, const char* word) {
  DescPeekChar(v);
  size_t n = std::strlen(word);
  return std::strncmp(v->bytes + v->pos, word, n) == 0 &&
         DescIsClass(static_cast<uint8_t>(v->bytes[v->pos + n]), kDescTerminator);
}

// Moves past the `{` that opens a block after a word that ended with `term`.
bool EnterBlock(DescTextBuffer* v, char term) {
  if (term == '{') return true;
  if (DescPeekChar(v) != '{') return false;
  ++v->pos;
  return true;
}

CmdItem* Append(TemplateParse* p, CmdItem*** tail, uint64_t kind) {
  auto* item = DescArenaNew<CmdItem>(&p->state->arena);
  if (!item) {
    p->failed = true;
    return nullptr;
  }
  item->kind = kind;
  **tail = item;
  *tail = &item->next;
  return item;
}

CmdTemplate* ParseConditional(TemplateParse* p, uint16_t condition, int depth);

// `Type : GroupType *Option [n]`, `Type : StringType n`, `Type : FontType`.
void ParseTypeItem(TemplateParse* p, CmdItem*** tail) {
  DescTextBuffer* v = p->v;
  char term = 0;
  int type = DescLookupWord(kTypeWords, DescScanWord(v, &term));
  KeepBrace(v, term);
  if (type == kCmdGroupType) {
    DescName name;
    const char* optionName = DescScanWord(v, &term);
    if (!optionName || !DescFindName(optionName, &name)) {
      // An unknown option drops the item and the rest of its line.
      while (term && !DescIsLineEnd(static_cast<uint8_t>(term)) && v->bytes[v->pos] &&
             !DescIsLineEnd(static_cast<uint8_t>(v->bytes[v->pos])))
        ++v->pos;
      return;
    }
    KeepBrace(v, term);
    char next = 0;
    int32_t sub = term && !DescIsLineEnd(static_cast<uint8_t>(term)) ? DescScanInt(v, &next) : 0;
    if (CmdItem* item = Append(p, tail, kCmdGroupType)) {
      item->group.symbol = static_cast<int16_t>(name.symbol);
      item->group.subIndex = static_cast<int16_t>(sub);
    }
  } else if (type == kCmdStringType) {
    char next = 0;
    int32_t number = DescScanInt(v, &next);
    if (!number) return;
    if (CmdItem* item = Append(p, tail, kCmdStringType)) item->string.length = static_cast<uint32_t>(number);
  } else if (type == kCmdFontType) {
    Append(p, tail, kCmdFontType);
  }
}

// Items up to the `}` that closes the current block (or the end of the text).
void ParseItems(TemplateParse* p, CmdItem** head, int depth) {
  DescTextBuffer* v = p->v;
  CmdItem** tail = head;
  while (!p->failed) {
    char term = 0;
    int kind = DescLookupWord(kItemWords, DescScanWord(v, &term));
    // An unknown word (the empty word of the closing brace among them) ends the list.
    if (!kind || !DescSkipPast(v, ':')) return;
    if (kind == 2) {
      ParseTypeItem(p, &tail);
      continue;
    }
    const char* reference = DescScanWord(v, &term);
    if (!reference) return;
    uint16_t condition = DescReferenceOf(p->state, reference, kRefJudge);
    if (!EnterBlock(v, term)) continue;  // a Command without its block is dropped
    CmdTemplate* nested = ParseConditional(p, condition, depth + 1);
    if (CmdItem* item = Append(p, &tail, kCmdCommand)) item->nested = nested;
  }
}

// A `{ items }` block (the position is inside it) with its condition, and the
// `Else { items }` or `ElseIf: Reference { items }` that may follow a
// conditional block.
CmdTemplate* ParseConditional(TemplateParse* p, uint16_t condition, int depth) {
  if (depth > kDescMaxNesting) {
    p->failed = true;
    return nullptr;
  }
  auto* t = DescArenaNew<CmdTemplate>(&p->state->arena);
  if (!t) {
    p->failed = true;
    return nullptr;
  }
  t->condition = condition;
  ParseItems(p, &t->thenItems, depth);
  DescTextBuffer* v = p->v;
  char term = 0;
  if (condition && NextWordIs(v, "ElseIf")) {
    DescScanWord(v, &term);
    if (term != ':' && DescPeekChar(v) == ':') ++v->pos;
    const char* reference = DescScanWord(v, &term);
    if (reference) {
      uint16_t next = DescReferenceOf(p->state, reference, kRefJudge);
      if (EnterBlock(v, term)) {
        CmdItem** tail = &t->elseItems;
        CmdTemplate* nested = ParseConditional(p, next, depth + 1);
        if (CmdItem* item = Append(p, &tail, kCmdCommand)) item->nested = nested;
      }
    }
  } else if (condition && NextWordIs(v, "Else")) {
    DescScanWord(v, &term);
    if (EnterBlock(v, term)) ParseItems(p, &t->elseItems, depth);
  }
  return t->thenItems || t->elseItems ? t : nullptr;
}

}  // namespace

// `*CommandGroup <any>: Group { items }`
int DescHandleCommandGroup(DescParseState* state, DescStatement* st) {
  DescTextBuffer* v = &st->value;
  char term = 0;
  int group = DescLookupWord(kGroups, DescScanWord(v, &term));
  if (!group || !EnterBlock(v, term)) return 0;
  TemplateParse p{state, v, false};
  auto* t = DescArenaNew<CmdTemplate>(&state->arena);
  if (!t) return 0;
  ParseItems(&p, &t->thenItems, 0);
  if (p.failed) return 0;
  if (!t->thenItems) t = nullptr;
  DescHeader* h = state->header;
  CmdTemplate** field[] = {nullptr, &h->jobStart, &h->jobEnd, &h->pageStart, &h->pageEnd, &h->docReset};
  *field[group] = t;
  return 1;
}

// `*CommandString n: "text"`
int DescHandleCommandString(DescParseState* state, DescStatement* st) {
  char term = 0;
  char* text = DescScanString(&st->value, &term, &state->arena);
  auto* node = text ? DescArenaNew<DescCommandString>(&state->arena) : nullptr;
  if (!node) return 0;
  node->number = DescDecimalValue(st->option.bytes);
  node->size = static_cast<uint32_t>(std::strlen(text) + 1);
  node->text = text;
  if (state->lastCommandString)
    state->lastCommandString->next = node;
  else
    state->commandStrings = node;
  state->lastCommandString = node;
  return 1;
}
