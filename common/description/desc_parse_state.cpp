/*
 * Creates and frees the parse state, and appends to its lists in the order statements arrive. Each
 * list is a chain of arena records, while a separate heap index keeps hash maps and list ends so
 * that finding or appending does not walk the chain. The maps keep the first entry for a key, so a
 * later duplicate joins its list but is not what a lookup returns. Functions that grow a map do so
 * before linking the record, and running out of memory there refuses the description.
 */
#include "common/description/desc_parse_state.h"

#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

#include "platform/win32.h"

// A tail is the address of the pointer that the next record goes into: the list head while the
// list is empty, then the `next` field of the last record. Appending therefore needs no case for
// an empty list.
struct DescParseIndex {
  std::unordered_map<int16_t, DescOptionNode*> nodes;                   // symbol -> first node
  std::unordered_map<uint32_t, DescOptionNode*> variants;               // symbol and sub-index -> first node
  std::unordered_map<int32_t, DescJudgeNode*> judges;                   // number -> first Judge
  std::unordered_map<std::string_view, int32_t> names[kRuleKindCount];  // name -> first number
  std::unordered_map<PageValueRec**, PageValueRec**> pageTails;         // list head -> its end
  DescJudgeNode** judgeTail = nullptr;
  DescRuleNode** definitionTails[kRuleKindCount] = {};
  DescRuleName** nameTails[kRuleKindCount] = {};
};

namespace {
// The casts through uint16_t stop sign extension: symbol 5 with sub-index -1 gives 0x0005FFFF,
// where a sign-extended -1 would overwrite the symbol half.
uint32_t VariantKey(int16_t symbol, int16_t subIndex) {
  return static_cast<uint32_t>(static_cast<uint16_t>(symbol)) << 16 | static_cast<uint16_t>(subIndex);
}

// Runs an update of the index; out of memory refuses the description.
template <typename Update>
bool Indexed(DescParseState* state, Update update) {
  // An update that throws may have filled one map and not the next. That does no harm to the
  // result, since the refusal set here makes DescParseReader discard the state.
  try {
    update(*state->index);
    return true;
  } catch (const std::bad_alloc&) {
    state->refusal = kDescRefusedNoMemory;
    return false;
  }
}
}  // namespace

// Maps an option id to its slot in one of three tables: 697 gives slotsWork[0] and 10434 gives
// slotsPrinter[433]. Ids outside the ranges, such as 0 or 1544 to 10000, give null, so callers
// must test the result.
DescOptionNode** DescHeaderSlot(DescHeader* header, uint32_t optionId) {
  if (optionId >= 1 && optionId <= 696) return &header->slotsLow[optionId - 1];
  if (optionId >= 697 && optionId <= 1543) return &header->slotsWork[optionId - 697];
  if (optionId >= 10001 && optionId <= 10434) return &header->slotsPrinter[optionId - 10001];
  return nullptr;
}

DescParseState* DescCreateParseState() {
  // GPTR zeroes the block, which is what makes the arena, list heads and refusal start out empty;
  // no constructor runs.
  auto* state = static_cast<DescParseState*>(GlobalAlloc(GPTR, sizeof(DescParseState)));
  if (!state) return nullptr;
  state->header = DescArenaNew<DescHeader>(&state->arena);
  state->index = new (std::nothrow) DescParseIndex;
  if (!state->header || !state->index) {
    // Works on a half-built state, as deleting a null index does nothing.
    DescFreeParseState(state);
    return nullptr;
  }
  // These tails point into the state block itself, so the state must not be copied or moved.
  state->index->judgeTail = &state->judges;
  for (int k = 0; k < kRuleKindCount; ++k) {
    state->index->definitionTails[k] = &state->definitions[k];
    state->index->nameTails[k] = &state->ruleNames[k];
  }
  return state;
}

// The index goes first because its maps point into the arena, and the state last because it holds
// the arena. Every node obtained from the state's arena becomes invalid here.
void DescFreeParseState(DescParseState* state) {
  if (!state) return;
  delete state->index;
  DescArenaFree(&state->arena);
  GlobalFree(state);
}

// Joins the three pieces into one arena text. A failure loses just the note: `refusal` is not set,
// so the parse can go on.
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
  auto it = state->index->nodes.find(symbol);
  return it == state->index->nodes.end() ? nullptr : it->second;
}

DescOptionNode* DescParseFindVariant(DescParseState* state, int16_t symbol, int16_t subIndex) {
  auto it = state->index->variants.find(VariantKey(symbol, subIndex));
  return it == state->index->variants.end() ? nullptr : it->second;
}

// `emplace` leaves an existing key alone, so for nodes 5/0 and then 5/2 a search for symbol 5
// still finds the first, while each is found by its own sub-index.
bool DescParseAppendNode(DescParseState* state, DescOptionNode* node) {
  if (!Indexed(state, [node](DescParseIndex& index) {
        index.nodes.emplace(node->symbol, node);
        index.variants.emplace(VariantKey(node->symbol, node->subIndex), node);
      }))
    return false;
  // Needed for a variant: DescHandleOpenUI copies the earlier node whole, including its `next`.
  node->next = nullptr;
  if (state->lastNode)
    state->lastNode->next = node;
  else
    state->header->firstNode = node;
  state->lastNode = node;
  return true;
}

bool DescParseAppendJudge(DescParseState* state, DescJudgeNode* judge) {
  if (!Indexed(state, [judge](DescParseIndex& index) { index.judges.emplace(judge->number, judge); }))
    return false;
  judge->next = nullptr;
  *state->index->judgeTail = judge;
  state->index->judgeTail = &judge->next;
  return true;
}

// Updates no map and allocates nothing, so it cannot fail.
bool DescParseAppendDefinition(DescParseState* state, DescRuleKind kind, DescRuleNode* node) {
  node->next = nullptr;
  *state->index->definitionTails[kind] = node;
  state->index->definitionTails[kind] = &node->next;
  return true;
}

// The key is the address of the list head, so the entry holding `pages` must stay where it is.
// Variants share their source's entries and thus also the same tail.
bool DescParseAppendPage(DescParseState* state, PageValueRec** pages, PageValueRec* record) {
  PageValueRec** tail = pages;
  if (!Indexed(state, [&](DescParseIndex& index) {
        auto it = index.pageTails.emplace(pages, pages).first;
        while (*it->second) it->second = &(*it->second)->next;  // only the first time: the list was empty
        // The old end is taken before the tail moves on to the new record, which is linked into it
        // below.
        tail = it->second;
        it->second = &record->next;
      }))
    return false;
  record->next = nullptr;
  *tail = record;
  return true;
}

const DescJudgeNode* DescParseFindJudge(const DescParseState* state, int32_t number) {
  auto it = state->index->judges.find(number);
  return it == state->index->judges.end() ? nullptr : it->second;
}

// The map key is a view of the arena copy, so it does not depend on how long the caller keeps
// `name`.
bool DescAddRuleName(DescParseState* state, DescRuleKind kind, const char* name, int32_t number) {
  auto* entry = DescArenaNew<DescRuleName>(&state->arena);
  if (!entry) return false;
  entry->name = DescArenaCopyText(&state->arena, name, std::strlen(name));
  if (!entry->name) return false;
  entry->number = number;
  if (!Indexed(state, [&](DescParseIndex& index) { index.names[kind].emplace(entry->name, number); }))
    return false;
  *state->index->nameTails[kind] = entry;
  state->index->nameTails[kind] = &entry->next;
  return true;
}

// 0 stands for a null or unknown name, so a rule numbered 0 could not be told from a missing one.
int32_t DescLookupRuleName(const DescParseState* state, DescRuleKind kind, const char* name) {
  if (!name) return 0;
  auto it = state->index->names[kind].find(name);
  return it == state->index->names[kind].end() ? 0 : it->second;
}

void DescClearRuleNames(DescParseState* state) {
  for (int k = 0; k < kRuleKindCount; ++k) {
    // Head, tail and map are reset together; a tail left behind would link the next name onto a
    // dropped entry.
    state->ruleNames[k] = nullptr;  // the entries go with the arena
    state->index->nameTails[k] = &state->ruleNames[k];
    state->index->names[k].clear();
  }
}
