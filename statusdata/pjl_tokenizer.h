// The tokenizer of PJL reply text: a state machine that reads one token of
// the kind its state expects. Bounded by the text's length.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32.h"

namespace quodat {

enum PjlToken : int {
  kTokPjl = 1,
  kTokCommand = 2,
  kTokLineEnd = 3,
  kTokArgument = 4,
  kTokArgumentColon = 5,
  kTokArgumentPart = 6,
  kTokArgumentValue = 7,
  kTokReplyName = 8,
  kTokValue = 9,
  kTokCount = 10,
  kTokBracketWord = 11,
  kTokEntryName = 12,
  kTokEntryValue = 13,
  kTokFormFeed = 14,
  kTokTab = 15,
  kTokEnd = 255,
};

struct PjlTokenizer {
  std::string_view text;
  size_t pos = 0;
  int state = 1;
};

// Reads the next token into `token` (at most `max_chars` characters kept) and
// its kind; 0, or 13 when the text breaks the grammar (the state goes back to 1).
DWORD ResPjlNextToken(PjlTokenizer& t, std::string& token, int& kind, size_t max_chars = 255);

}  // namespace quodat
