// The tokens of rule statements: numbers, identifiers, brackets and operators.
#pragma once

#include <cstdint>

#include "common/description/desc_text_buffer.h"

enum RuleTokenType : int {
  kTokOther = 0,       // one other character; at the end of the text an empty token
  kTokIdentifier = 1,  // letters, digits and / @ [ \ ] ^ _ `
  kTokNumber = 2,      // digits not followed by an identifier character
  kTokOperator = 3,    // a run of = ! & | > <
  kTokBracket = 4,     // ( ) { }
};

constexpr uint32_t kRuleTokenMax = 143;

struct RuleToken {
  RuleTokenType type;
  uint32_t length;
  char text[kRuleTokenMax + 1];
};

// Skips blanks and line ends and takes the next token. False when the token is
// longer than 143 characters (its statement is refused).
bool RuleScanToken(DescTextBuffer* b, RuleToken* token);
