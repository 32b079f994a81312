// Paper geometry of PickPage values and the papers of PickSlot values.
#include <cstring>

#include "common/description/desc_keywords.h"
#include "common/description/desc_scan.h"
#include "common/description/desc_symbols.h"

namespace {
// Reads up to `count` blank-separated numbers up to the closing quote (the
// position is inside the quotes); missing numbers stay 0.
void ReadQuotedNumbers(DescTextBuffer* v, int32_t* numbers, int count) {
  for (int i = 0; i < count; ++i) {
    char next = DescPeekChar(v);
    if (!(next == '-' || (next >= '0' && next <= '9'))) return;
    numbers[i] = DescScanInt(v, &next);
  }
}

// A value name's number, or the decimal value of the digits a word that is
// none begins with, in 16 bits.
int16_t ValueOrNumber(const char* word) {
  uint16_t number = 0;
  if (DescFindValue(word, &number)) return static_cast<int16_t>(number);
  uint32_t n = 0;
  for (; *word >= '0' && *word <= '9'; ++word) n = n * 10u + static_cast<uint32_t>(*word - '0');
  return static_cast<int16_t>(n);
}
}  // namespace

// `*PageValue <any> Paper: Resolution Orientation [*Option Value] "x y width height paperWidth paperHeight"`
int DescHandlePageValue(DescParseState* state, DescStatement* st) {
  auto* entry = reinterpret_cast<DescPageEntry*>(
      DescFindEntryOfKind(DescBlockOption(state), kDescPickPage, st->qualifier.bytes));
  if (!entry) return 0;
  DescTextBuffer* v = &st->value;
  char term = 0;
  const char* word = DescScanWord(v, &term);
  if (!word) return 0;
  int16_t resolution = ValueOrNumber(word);
  uint16_t orientation = 0;
  if (!resolution || !term || !DescFindValue(DescScanWord(v, &term), &orientation)) return 0;

  PageValueRec rec{};
  rec.resolution = resolution;
  rec.orientation = static_cast<int16_t>(orientation);
  // The orientation word may end at the opening quote itself.
  bool inQuotes = term == '"';
  if (!inQuotes && DescPeekChar(v) != '"') {
    DescName condition;
    if (!DescFindName(DescScanWord(v, &term), &condition)) return 0;
    const char* value = DescScanWord(v, &term);
    uint16_t number = 0;
    if (!value) return 0;
    if (DescFindValue(value, &number))
      rec.conditionValue = static_cast<int16_t>(number);
    else
      rec.conditionValue = std::strcmp(value, "True") == 0 ? 1 : 0;
    rec.conditionSymbol = static_cast<int16_t>(condition.symbol);
    inQuotes = term == '"';
  }
  if (inQuotes || DescSkipPast(v, '"')) {
    int32_t n[6] = {};
    ReadQuotedNumbers(v, n, 6);
    rec.x = n[0];
    rec.y = n[1];
    rec.width = n[2];
    rec.height = n[3];
    rec.paperWidth = n[4];
    rec.paperHeight = n[5];
  }
  auto* stored = DescArenaNew<PageValueRec>(&state->arena);
  if (!stored) return 0;
  *stored = rec;
  return DescParseAppendPage(state, &entry->pages, stored) ? 1 : 0;
}

// `*PageMMValue <any> Paper: "width height"` in 0.1 mm.
int DescHandlePageMMValue(DescParseState* state, DescStatement* st) {
  auto* entry = reinterpret_cast<DescPageEntry*>(
      DescFindEntryOfKind(DescBlockOption(state), kDescPickPage, st->qualifier.bytes));
  if (!entry) return 0;
  DescTextBuffer* v = &st->value;
  if (!DescSkipPast(v, '"')) return 0;
  char next = 0;
  entry->paperWidth = DescScanInt(v, &next);
  if (next != '"') entry->paperHeight = DescScanInt(v, &next);
  return 1;
}

// `*SlotPaper <any> Slot: { Paper Paper ... }`: a word that names no value drops the line.
int DescHandleSlotPaper(DescParseState* state, DescStatement* st) {
  auto* entry = reinterpret_cast<DescSlotEntry*>(
      DescFindEntryOfKind(DescBlockOption(state), kDescPickSlot, st->qualifier.bytes));
  if (!entry) return 0;
  DescTextBuffer* v = &st->value;
  if (!DescSkipPast(v, '{')) return 0;
  auto* papers = static_cast<uint16_t*>(
      DescArenaAlloc(&state->arena, (DescRemainingBytes(v) / 2 + 1) * sizeof(uint16_t)));
  if (!papers) return 0;
  int32_t count = 0;
  char term = '{';
  while (term && term != '}') {
    char* word = DescScanWord(v, &term);
    if (!word) break;
    if (!*word) continue;
    if (!DescFindValue(word, &papers[count])) return 0;
    ++count;
  }
  entry->count = count;
  entry->papers = count ? papers : nullptr;
  return 1;
}
