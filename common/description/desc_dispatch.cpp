#include "common/description/desc_dispatch.h"

#include <cstring>

#include "common/description/desc_keywords.h"
#include "common/description/desc_reader.h"
#include "common/description/desc_symbols.h"

namespace {
struct KeywordEntry {
  const char* keyword;
  DescKeywordHandler handler;
};

const KeywordEntry kKeywords[] = {
    {"FileVersion", DescHandleFileVersion},
    {"OpenUI", DescHandleOpenUI},
    {"CloseUI", DescHandleCloseUI},
    {"NumericValue", DescHandleNumericValue},
    {"StringValue", DescHandleStringValue},
    {"PageValue", DescHandlePageValue},
    {"PageMMValue", DescHandlePageMMValue},
    {"SlotPaper", DescHandleSlotPaper},
    {"OptionCommand", DescHandleOptionCommand},
    {"CommandGroup", DescHandleCommandGroup},
    {"DeviceFonts", DescHandleDeviceFonts},
    {"FontCartridge", DescHandleFontCartridge},
    {"TTFS", DescHandleTTFS},
    {"CommandString", DescHandleCommandString},
    {"Judge", DescHandleJudge},
    {"Item", DescHandleItem},
    {"Action", DescHandleAction},
    {"Transact", DescHandleTransact},
    {"AlertAction", DescHandleAlertAction},
    {"Alert", DescHandleAlert},
    {"Exclusive", DescHandleExclusive},
    {"UIResDLLName", DescHandleUIResDLLName},
    {"ExcDepDLLName", DescHandleExcDepDLLName},
};

DescKeywordHandler PickHandler(DescParseState* state, const char* keyword) {
  if (state->openName) {
    if (std::strcmp(keyword, state->openName) == 0) return DescHandleValueLine;
    if (std::strncmp(keyword, "Default", 7) == 0 && std::strcmp(keyword + 7, state->openName) == 0)
      return DescHandleDefaultLine;
  }
  for (const KeywordEntry& k : kKeywords)
    if (std::strcmp(keyword, k.keyword) == 0) return k.handler;
  return nullptr;
}
}  // namespace

int DescDispatchStatement(DescParseState* state, DescStatement* st) {
  DescKeywordHandler handler = PickHandler(state, st->keyword.bytes);
  st->value.pos = 0;
  return handler && handler(state, st) == 1 ? kDescStatusRead : kDescStatusMalformed;
}

DescOptionNode* DescBlockOption(DescParseState* state) {
  return state->openName ? DescParseFindNode(state, state->openSymbol) : nullptr;
}

DescOptionNode* DescBlockNode(DescParseState* state) {
  return state->openName ? DescParseFindVariant(state, state->openSymbol, state->openSubIndex) : nullptr;
}

DescValueEntry* DescFindEntry(DescOptionNode* node, uint64_t value) {
  if (!node || !DescIsPickKind(node->flags)) return nullptr;
  for (auto* e = static_cast<DescValueEntry*>(node->data); e; e = e->next)
    if (e->value == value) return e;
  return nullptr;
}

void* DescKindData(DescParseState* state, DescOptionNode* node, uint16_t kind, size_t size) {
  if (!node || DescLayoutKind(node->flags) != kind) return nullptr;
  if (!node->data) node->data = DescArenaAlloc(&state->arena, size);
  return node->data;
}

uint32_t DescRemainingBytes(const DescTextBuffer* b) { return b->length > b->pos ? b->length - b->pos : 0; }

DescValueEntry* DescFindEntryOfKind(DescOptionNode* node, uint16_t kind, const char* name) {
  uint16_t number = 0;
  if (!node || DescLayoutKind(node->flags) != kind || !DescFindValue(name, &number)) return nullptr;
  return DescFindEntry(node, number);
}
