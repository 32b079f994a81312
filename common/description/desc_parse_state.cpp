#include "common/description/desc_parse_state.h"

#include <cstring>

#include "platform/win32.h"

DescOptionNode** DescHeaderSlot(DescHeader* header, uint32_t optionId) {
  if (optionId >= 1 && optionId <= 696) return &header->slotsLow[optionId - 1];
  if (optionId >= 697 && optionId <= 1543) return &header->slotsWork[optionId - 697];
  if (optionId >= 10001 && optionId <= 10434) return &header->slotsPrinter[optionId - 10001];
  return nullptr;
}

DescParseState* DescCreateParseState() {
  auto* state = static_cast<DescParseState*>(GlobalAlloc(GPTR, sizeof(DescParseState)));
  if (!state) return nullptr;
  state->header = DescArenaNew<DescHeader>(&state->arena);
  if (!state->header) {
    DescFreeParseState(state);
    return nullptr;
  }
  return state;
}

void DescFreeParseState(DescParseState* state) {
  if (!state) return;
  DescArenaFree(&state->arena);
  GlobalFree(state);
}

bool DescAddNote(DescParseState* state, const char* first, const char* second, const char* third) {
  const size_t a = std::strlen(first), b = std::strlen(second), c = std::strlen(third);
  auto* note = DescArenaNew<DescNote>(&state->arena);
  char* text = note ? static_cast<char*>(DescArenaAlloc(&state->arena, a + b + c + 1)) : nullptr;
  if (!text) return false;
  std::memcpy(text, first, a);
  std::memcpy(text + a, second, b);
  std::memcpy(text + a + b, third, c);
  note->text = text;
  (state->lastNote ? state->lastNote->next : state->notes) = note;
  state->lastNote = note;
  return true;
}

DescOptionNode* DescParseFindNode(DescParseState* state, int16_t symbol) {
  for (DescOptionNode* n = state->header->firstNode; n; n = n->next)
    if (n->symbol == symbol) return n;
  return nullptr;
}

DescOptionNode* DescParseFindVariant(DescParseState* state, int16_t symbol, int16_t subIndex) {
  for (DescOptionNode* n = state->header->firstNode; n; n = n->next)
    if (n->symbol == symbol && n->subIndex == subIndex) return n;
  return nullptr;
}

void DescParseAppendNode(DescParseState* state, DescOptionNode* node) {
  node->next = nullptr;
  if (state->lastNode)
    state->lastNode->next = node;
  else
    state->header->firstNode = node;
  state->lastNode = node;
}

bool DescAddRuleName(DescParseState* state, DescRuleKind kind, const char* name, int32_t number) {
  auto* entry = DescArenaNew<DescRuleName>(&state->arena);
  if (!entry) return false;
  entry->name = DescArenaCopyText(&state->arena, name, std::strlen(name));
  if (!entry->name) return false;
  entry->number = number;
  DescRuleName** tail = &state->ruleNames[kind];
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
  return true;
}

int32_t DescLookupRuleName(const DescParseState* state, DescRuleKind kind, const char* name) {
  if (!name) return 0;
  for (const DescRuleName* e = state->ruleNames[kind]; e; e = e->next)
    if (std::strcmp(e->name, name) == 0) return e->number;
  return 0;
}

void DescClearRuleNames(DescParseState* state) {
  for (DescRuleName*& head : state->ruleNames) head = nullptr;  // the entries go with the arena
}
