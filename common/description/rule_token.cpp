/*
 * Cuts the next token from a zero-terminated buffer and moves the position past it; at the end of
 * the text the token is empty.
 */
#include "common/description/rule_token.h"

#include <cstring>

#include "common/description/desc_char_class.h"

namespace {
// strchr also finds the terminator, so 0 is ruled out first; otherwise the operator loop would run
// past the text.
bool IsOperatorChar(uint8_t c) { return c && std::strchr("=!&|><", c) != nullptr; }
bool IsBracket(uint8_t c) { return c && std::strchr("(){}", c) != nullptr; }
}  // namespace

bool RuleScanToken(DescTextBuffer* b, RuleToken* token) {
  const auto* s = reinterpret_cast<const uint8_t*>(b->bytes);
  uint32_t p = b->pos;
  while (DescIsSpace(s[p])) ++p;
  uint32_t start = p;
  token->type = kTokOther;
  if (!s[p]) {
  } else if (DescIsClass(s[p], kDescKeyword)) {
    while (DescIsDigit(s[p])) ++p;
    token->type = kTokNumber;
    // Digits that run on into other keyword characters, as in `12ab`, make an identifier.
    if (DescIsClass(s[p], kDescKeyword)) {
      while (DescIsClass(s[p], kDescKeyword)) ++p;
      token->type = kTokIdentifier;
    }
  } else if (IsBracket(s[p])) {
    ++p;
    token->type = kTokBracket;
  } else if (IsOperatorChar(s[p])) {
    while (IsOperatorChar(s[p])) ++p;
    token->type = kTokOperator;
  } else {
    ++p;
  }
  b->pos = p;
  token->length = p - start;
  // The position has already moved past the token here, and text stays unwritten.
  if (token->length > kRuleTokenMax) return false;
  std::memcpy(token->text, s + start, token->length);
  token->text[token->length] = 0;
  return true;
}
