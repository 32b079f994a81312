// OpenUI and CloseUI, and the value and default lines of an open block.
#include <cstring>

#include "common/description/desc_keywords.h"
#include "common/description/desc_scan.h"
#include "common/description/desc_symbols.h"

namespace {
const DescWord kKindWords[] = {
    {"PickOne", kDescPickOne},         {"PickMany", kDescPickMany}, {"Boolean", kDescBoolean},
    {"Numeric", kDescNumeric},         {"String", kDescString},     {"PickPage", kDescPickPage},
    {"PickSlot", kDescPickSlot},       {"FontTbl", kDescFontTbl},   {"Identity", kDescIdentity},
    {"TypeUnknown", kDescTypeUnknown}, {nullptr, kDescPickOne},
};

// Kind words longer than this are not supported; their statement is refused.
constexpr size_t kMaxKindWord = 23;

// The kind words of OpenUI: a first word, and either the source option of an
// Identity node or a second word after `|`. False for a word that is too long.
bool ParseKindWords(DescTextBuffer* v, uint16_t* flags, int16_t* source) {
  char term = 0;
  char* word = DescScanWord(v, &term);
  if (word && std::strlen(word) > kMaxKindWord) return false;
  *flags = static_cast<uint16_t>(DescLookupWord(kKindWords, word));
  *source = 0;
  if (*flags == kDescIdentity) {
    if (term != '*' && !DescSkipPast(v, '*')) return true;
    DescName name;
    char* sourceName = DescScanWord(v, &term);
    if (sourceName && DescFindName(sourceName, &name)) *source = static_cast<int16_t>(name.symbol);
    return true;
  }
  if (term == '|' || (term && DescSkipPast(v, '|'))) {
    char* second = DescScanWord(v, &term);
    if (second && std::strlen(second) > kMaxKindWord) return false;
    if (second && *second) *flags |= static_cast<uint16_t>(DescLookupWord(kKindWords, second));
  }
  return true;
}

size_t EntrySize(uint16_t flags) {
  switch (DescLayoutKind(flags)) {
    case kDescPickPage:
      return sizeof(DescPageEntry);
    case kDescPickSlot:
      return sizeof(DescSlotEntry);
    case kDescFontTbl:
      return sizeof(DescFontTableEntry);
    default:
      return sizeof(DescValueEntry);
  }
}

// Appends an entry to a Pick-kind option unless one with the same number is
// already there (the first definition stays).
bool InsertEntry(DescParseState* state, DescOptionNode* option, uint16_t number, char* command) {
  auto** tail = reinterpret_cast<DescValueEntry**>(&option->data);
  for (; *tail; tail = &(*tail)->next)
    if ((*tail)->value == number) return false;
  auto* entry = static_cast<DescValueEntry*>(DescArenaAlloc(&state->arena, EntrySize(option->flags)));
  if (!entry) return false;
  entry->value = number;
  entry->command = command;
  *tail = entry;
  return true;
}

// `*Name: IDList { Value {Value "command"} ... }`
int HandleIdList(DescParseState* state, DescOptionNode* option, DescTextBuffer* v) {
  char term = 0;
  char* word = DescScanWord(v, &term);
  if (!word || std::strcmp(word, "IDList") != 0) return 0;
  if (term != '{' && !DescSkipPast(v, '{')) return 0;
  for (;;) {
    char c = DescPeekChar(v);
    if (!c) break;
    if (c == '}') {
      ++v->pos;
      break;
    }
    if (c == '{') {
      ++v->pos;
      char* name = DescScanWord(v, &term);
      if (!name) break;
      uint16_t number = 0;
      bool known = DescFindValue(name, &number);
      char* command = nullptr;
      if (term != '}') {
        if (term == '"') v->bytes[--v->pos] = '"';  // the quote that ended the name opens the text
        if (DescPeekChar(v) == '"') command = DescScanString(v, &term, &state->arena);
        DescSkipPast(v, '}');
      }
      if (known) InsertEntry(state, option, number, command);
    } else {
      char* name = DescScanWord(v, &term);
      if (!name) break;
      uint16_t number = 0;
      if (DescFindValue(name, &number)) InsertEntry(state, option, number, nullptr);
      if (term == '}') break;
    }
  }
  return 1;
}
}  // namespace

// `*OpenUI *Name[ n]: kind words`
int DescHandleOpenUI(DescParseState* state, DescStatement* st) {
  if (state->openName || st->option.bytes[0] != '*') return 0;
  const char* optionName = st->option.bytes + 1;
  DescName name;
  if (!DescFindName(optionName, &name)) return 0;
  char* openName = DescArenaCopyText(&state->arena, optionName, st->option.length - 1);
  auto* node = DescArenaNew<DescOptionNode>(&state->arena);
  if (!openName || !node) return 0;

  DescOptionNode* earlier =
      st->qualifier.length ? DescParseFindNode(state, static_cast<int16_t>(name.symbol)) : nullptr;
  if (earlier) {
    // A variant: a copy of the earlier node that shares its values; it takes no slot.
    *node = *earlier;
    node->subIndex = static_cast<int16_t>(DescDecimalValue(st->qualifier.bytes));
  } else {
    int16_t source = 0;
    if (!ParseKindWords(&st->value, &node->flags, &source)) return 0;
    node->symbol = static_cast<int16_t>(name.symbol);
    node->optionId = name.optionId;
    if (node->flags == kDescIdentity) {
      node->subIndex = source;
      if (DescOptionNode* src = source ? DescParseFindNode(state, source) : nullptr) {
        node->flags |= src->flags;
        node->defaultIndex = src->defaultIndex;
        node->data = src->data;
      }
    }
    if (!DescKindFitsKey(node->flags, node->optionId)) {
      DescAddNote(state, "*OpenUI *", optionName,
                  ": the kind does not fit the way the driver stores the option (a choice, a Boolean or a "
                  "number over a text field); the option is left out");
      return 0;
    }
    // The first node of an option id keeps its slot, as in the compiled description.
    DescOptionNode** slot = DescHeaderSlot(state->header, node->optionId);
    if (slot && !*slot) *slot = node;
  }
  if (!DescParseAppendNode(state, node)) return 0;
  state->openName = openName;
  state->openSymbol = node->symbol;
  state->openSubIndex = node->subIndex;
  state->openDefaultGiven = false;
  return 1;
}

// `*CloseUI...`: turns a Default line's value into the position of its entry.
int DescHandleCloseUI(DescParseState* state, DescStatement* st) {
  if (!state->openName) return 0;
  DescOptionNode* node = DescBlockNode(state);
  if (node && (node->flags & kDescPickOne) && state->openDefaultGiven) {
    uint16_t index = 0;
    uint16_t position = 0;
    for (auto* e = static_cast<DescValueEntry*>(node->data); e; e = e->next, ++position) {
      if (e->value == node->defaultIndex) {
        index = position;
        break;
      }
    }
    node->defaultIndex = index;
  }
  // Without a Default line a node keeps the default it was made with: the
  // first value, or for a variant or an Identity node the default of its source.
  state->openName = nullptr;
  state->openSymbol = 0;
  state->openSubIndex = 0;
  state->openDefaultGiven = false;
  return 1;
}

// `*Name Value: "command"`, `*Name True: "command"` and `*Name: IDList {...}`.
// A line that does not fit the option's kind is refused.
int DescHandleValueLine(DescParseState* state, DescStatement* st) {
  DescOptionNode* option = DescBlockOption(state);
  if (!option) return 0;
  if (!st->option.length) return DescIsPickKind(option->flags) ? HandleIdList(state, option, &st->value) : 0;
  char term = 0;
  if (DescIsPickKind(option->flags)) {
    uint16_t number = 0;
    if (!DescFindValue(st->option.bytes, &number)) return 0;
    char* command = DescScanString(&st->value, &term, &state->arena);
    return InsertEntry(state, option, number, command) ? 1 : 0;
  }
  auto* data =
      static_cast<DescBooleanData*>(DescKindData(state, option, kDescBoolean, sizeof(DescBooleanData)));
  if (!data) return 0;
  char* command = DescScanString(&st->value, &term, &state->arena);
  (std::strcmp(st->option.bytes, "True") == 0 ? data->trueCommand : data->falseCommand) = command;
  return 1;
}

// `*DefaultName: Value`
int DescHandleDefaultLine(DescParseState* state, DescStatement* st) {
  DescOptionNode* node = DescBlockNode(state);
  if (!node) return 0;
  // The first blank-delimited word of the raw value.
  char* word = st->value.bytes;
  size_t n = 0;
  while (word[n] && word[n] != ' ' && word[n] != '\t' && word[n] != '\r' && word[n] != '\n') ++n;
  word[n] = 0;
  uint16_t number = 0;
  if (node->flags & kDescPickOne) {
    DescFindValue(word, &number);
    node->defaultIndex = number;
    state->openDefaultGiven = true;
    return 1;
  }
  if (auto* b =
          static_cast<DescBooleanData*>(DescKindData(state, node, kDescBoolean, sizeof(DescBooleanData)))) {
    b->defaultValue = std::strcmp(word, "True") == 0 ? 1 : 0;
    return 1;
  }
  if (auto* s =
          static_cast<DescStringData*>(DescKindData(state, node, kDescString, sizeof(DescStringData)))) {
    DescFindValue(word, &number);
    s->defaultValue = number;
    return 1;
  }
  return 0;
}
