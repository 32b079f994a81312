// Device-font and font-cartridge lists, and the font substitution pairs of a
// FontTbl value.
#include <cstring>

#include "common/description/desc_keywords.h"
#include "common/description/desc_scan.h"

namespace {
// Positions the scan inside `IDList {`; false when the value does not begin so.
bool OpenIdList(DescTextBuffer* v) {
  char term = 0;
  const char* word = DescScanWord(v, &term);
  if (!word || std::strcmp(word, "IDList") != 0) return false;
  if (term == '{') return true;
  return DescPeekChar(v) == '{' && DescSkipPast(v, '{');
}

// More than the number of braced groups left in the value.
uint32_t GroupBound(const DescTextBuffer* v) {
  uint32_t n = 1;
  for (uint32_t p = v->pos; p < v->length; ++p) n += v->bytes[p] == '{';
  return n;
}

// Enters the next braced group; false at the end of the list.
bool NextGroup(DescTextBuffer* v) {
  if (DescPeekChar(v) != '{') return false;
  ++v->pos;
  return true;
}

// The next string of the current group, or null when the group has no more
// (a quote further on belongs to another group).
char* GroupString(DescParseState* state, DescTextBuffer* v, char* term) {
  return DescPeekChar(v) == '"' ? DescScanString(v, term, &state->arena) : nullptr;
}

// `*DeviceFonts <any>: IDList { {"name" n} ... }` and the same for cartridges.
int HandleFontList(DescParseState* state, DescStatement* st, FontEntry*** list, uint32_t* count) {
  DescTextBuffer* v = &st->value;
  if (!OpenIdList(v)) return 0;
  auto** entries =
      static_cast<FontEntry**>(DescArenaAlloc(&state->arena, GroupBound(v) * sizeof(FontEntry*)));
  if (!entries) return 0;
  uint32_t n = 0;
  while (NextGroup(v)) {
    char term = 0;
    char* name = GroupString(state, v, &term);
    auto* entry = name ? DescArenaNew<FontEntry>(&state->arena) : nullptr;
    if (!entry) break;
    entry->name = name;
    if (term != '}') entry->number = DescScanInt(v, &term);
    DescSkipPast(v, '}');
    entries[n++] = entry;
  }
  *list = n ? entries : nullptr;
  *count = n;
  return 1;
}
}  // namespace

int DescHandleDeviceFonts(DescParseState* state, DescStatement* st) {
  return HandleFontList(state, st, &state->header->deviceFonts, &state->header->deviceFontCount);
}

int DescHandleFontCartridge(DescParseState* state, DescStatement* st) {
  return HandleFontList(state, st, &state->header->fontCartridges, &state->header->fontCartridgeCount);
}

// `*TTFS <any> Value: IDList { {"first" "second"} ... }` on the block option's FontTbl entry.
int DescHandleTTFS(DescParseState* state, DescStatement* st) {
  auto* entry = reinterpret_cast<DescFontTableEntry*>(
      DescFindEntryOfKind(DescBlockOption(state), kDescFontTbl, st->qualifier.bytes));
  DescTextBuffer* v = &st->value;
  if (!entry || !OpenIdList(v)) return 0;
  uint32_t bound = GroupBound(v);
  auto** firsts = static_cast<char**>(DescArenaAlloc(&state->arena, bound * sizeof(char*)));
  auto** seconds = static_cast<char**>(DescArenaAlloc(&state->arena, bound * sizeof(char*)));
  if (!firsts || !seconds) return 0;
  int32_t n = 0;
  while (NextGroup(v)) {
    char term = 0;
    char* first = GroupString(state, v, &term);
    char* second = first ? GroupString(state, v, &term) : nullptr;
    if (!second) break;
    DescSkipPast(v, '}');
    firsts[n] = first;
    seconds[n] = second;
    ++n;
  }
  entry->count = n;
  entry->firstNames = n ? firsts : nullptr;
  entry->secondNames = n ? seconds : nullptr;
  return 1;
}
