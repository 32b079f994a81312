// The kind data of Numeric and String options, and an option's command pair.
#include <cstring>

#include "common/description/desc_keywords.h"
#include "common/description/desc_scan.h"

namespace {
const DescWord kCharClasses[] = {
    {"MultiByte", kDescStrMultiByte}, {"ASCII", kDescStrAscii}, {"Numeric", kDescStrNumeric},
    {"Capital", kDescStrCapital},     {"Small", kDescStrSmall}, {nullptr, kDescStrMultiByte},
};

const DescWord kDisplayFlags[] = {
    {"Password", kDescStrPassword},
    {"ShowCapital", kDescStrShowCapital},
    {"ShowSmall", kDescStrShowSmall},
    {nullptr, 0},
};
}  // namespace

// `*NumericValue <any>: [lead] "first default minimum maximum fifth sixth [seventh [eighth]]"`
int DescHandleNumericValue(DescParseState* state, DescStatement* st) {
  auto* data = static_cast<DescNumericData*>(
      DescKindData(state, DescBlockOption(state), kDescNumeric, sizeof(DescNumericData)));
  if (!data) return 0;
  *data = DescNumericData{};
  DescTextBuffer* v = &st->value;
  char next = DescPeekChar(v);
  if (next && next != '"') data->lead = static_cast<int16_t>(DescScanInt(v, &next));
  if (!DescSkipPast(v, '"')) return 1;
  int32_t numbers[8] = {};
  for (int32_t& n : numbers) {
    next = DescPeekChar(v);
    if (!next || next == '"' || !(next == '-' || (next >= '0' && next <= '9'))) break;
    n = DescScanInt(v, &next);
  }
  data->first = static_cast<int16_t>(numbers[0]);
  data->defaultValue = numbers[1];
  data->minimum = numbers[2];
  data->maximum = numbers[3];
  data->fifth = static_cast<int16_t>(numbers[4]);
  data->sixth = static_cast<int16_t>(numbers[5]);
  data->seventh = static_cast<int16_t>(numbers[6]);
  data->eighth = static_cast<int16_t>(numbers[7]);
  return 1;
}

// `*StringValue <any>: length class[ | display]`
int DescHandleStringValue(DescParseState* state, DescStatement* st) {
  auto* data = static_cast<DescStringData*>(
      DescKindData(state, DescBlockOption(state), kDescString, sizeof(DescStringData)));
  if (!data) return 0;
  DescTextBuffer* v = &st->value;
  char term = 0;
  data->lengthLimit = static_cast<uint16_t>(DescScanInt(v, &term));
  data->charClass = static_cast<uint16_t>(DescLookupWord(kCharClasses, DescScanWord(v, &term)));
  data->display = 0;
  // The display word follows the first `|` after the character that ended the
  // class word; a `|` that ended the class word itself leaves it out.
  if (term && term != '|' && DescSkipPast(v, '|'))
    data->display = static_cast<uint16_t>(DescLookupWord(kDisplayFlags, DescScanWord(v, &term)));
  return 1;
}

// `*OptionCommand <any>: { "first" ["second"] }` on the block's own node.
int DescHandleOptionCommand(DescParseState* state, DescStatement* st) {
  DescOptionNode* node = DescBlockNode(state);
  if (!node) return 0;
  auto* pair = DescArenaNew<OptionCommandPair>(&state->arena);
  if (!pair) return 0;
  char term = 0;
  pair->first = DescScanString(&st->value, &term, &state->arena);
  if (term) pair->second = DescScanString(&st->value, &term, &state->arena);
  node->commands = pair;
  return 1;
}
