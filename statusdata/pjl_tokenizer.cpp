// PJL reply tokenizer.
#include "statusdata/pjl_tokenizer.h"

#include "statusdata/status_errors.h"

namespace quodat {
namespace {

// Splits PJL reply text into tokens under a grammar held as a state number. Read takes one piece
// of text and returns the kind it was told to expect, unless it meets a control character or the
// end; ResPjlNextToken checks that kind and picks the next state from the character that follows.
// State 1 seeks @PJL, 2 to 6 read the command line, 7 to 11 the reply lines and 12 to 14 the
// tabbed entries. Peek gives 0 at the end of the text as well as for a NUL, so both end the
// reading.
char Peek(const PjlTokenizer& t) { return t.pos < t.text.size() ? t.text[t.pos] : 0; }

// Carriage returns count as blanks, so CR LF reads like a bare LF. Tabs are left alone because
// they mark entry lines.
void SkipBlanks(PjlTokenizer& t) {
  while (t.pos < t.text.size() && (t.text[t.pos] == ' ' || t.text[t.pos] == '\r')) ++t.pos;
}

// One token as the expected kind reads it: the control characters by
// themselves, a quoted text, or a word.
int Read(PjlTokenizer& t, int expected, std::string& out, size_t max_chars) {
  out.clear();
  char c = Peek(t);
  switch (c) {
    case 0:
      return kTokEnd;
    case '\t':
      ++t.pos;
      return kTokTab;
    case '\n':
      ++t.pos;
      return kTokLineEnd;
    case '\f':
      ++t.pos;
      return kTokFormFeed;
    default:
      break;
  }
  if (c == '"') {
    ++t.pos;
    while (t.pos < t.text.size() && t.text[t.pos] != '"' && t.text[t.pos] != 0) {
      // Characters beyond the limit are dropped but still passed over, so a long text gives one
      // shortened token and not two.
      if (out.size() < max_chars) out += t.text[t.pos];
      ++t.pos;
    }
    if (Peek(t) == '"') ++t.pos;
  } else {
    while (t.pos < t.text.size()) {
      char w = t.text[t.pos];
      // Blanks belong to reply names only: "IN TRAYS [" gives IN TRAYS, with the trailing blank
      // cut off below.
      if (w == 0 || w == '\n' || w == '\r' || w == ':' || w == '=' || w == '[' || w == ']' || w == '\f' ||
          w == '\t' || (w == ' ' && expected != kTokReplyName))
        break;
      if (out.size() < max_chars) out += w;
      ++t.pos;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
  }
  SkipBlanks(t);
  return expected;
}

}  // namespace

DWORD ResPjlNextToken(PjlTokenizer& t, std::string& token, int& kind, size_t max_chars) {
  auto fail = [&]() {
    t.state = 1;
    kind = kTokEnd;
    return kErrData;
  };
  // Read may return the expected kind with an empty word and no progress, for example at a colon.
  // Comparing with start lets the states below catch that.
  size_t start = t.pos;
  switch (t.state) {
    case 1: {
      size_t at = t.text.find("@PJL", t.pos);
      token.clear();
      if (at == std::string_view::npos) {
        t.pos = t.text.size();
        kind = kTokEnd;
        return kOk;
      }
      t.pos = at + 4;
      SkipBlanks(t);
      token = "@PJL";
      kind = kTokPjl;
      t.state = 2;
      return kOk;
    }
    case 2:
      kind = Read(t, kTokCommand, token, max_chars);
      if (kind == kTokLineEnd)
        t.state = 1;
      else if (kind == kTokCommand && !token.empty())
        t.state = 3;
      else
        return fail();
      return kOk;
    case 3:
      kind = Read(t, kTokArgument, token, max_chars);
      if (kind == kTokLineEnd) {
        t.state = 1;
      } else if (kind == kTokArgument) {
        // The next character settles the kind: a colon makes the word a prefix, and state 4 reads
        // the part after it before state 3 resumes; an equals sign leads to a value.
        char c = Peek(t);
        if (c == ':') {
          ++t.pos;
          SkipBlanks(t);
          kind = kTokArgumentColon;
          t.state = 4;
        } else if (c == '=') {
          ++t.pos;
          SkipBlanks(t);
          t.state = 5;
        } else {
          if (token.empty()) return fail();
          t.state = 6;
        }
      } else {
        return fail();
      }
      return kOk;
    case 4:
      kind = Read(t, kTokArgumentPart, token, max_chars);
      if (kind != kTokArgumentPart) return fail();
      t.state = 3;
      return t.pos == start ? fail() : kOk;
    case 5:
      kind = Read(t, kTokArgumentValue, token, max_chars);
      if (kind == kTokLineEnd)
        t.state = 1;
      else if (kind == kTokArgumentValue)
        t.state = 6;
      else
        return fail();
      return kOk;
    case 6: {
      kind = Read(t, kTokLineEnd, token, max_chars);
      if (kind != kTokLineEnd || t.pos == start) return fail();
      char c = Peek(t);
      // An @ or an escape character right after the line end means that no reply lines follow this
      // command.
      t.state = (c == '@' || c == '\x1b') ? 1 : 7;
      return kOk;
    }
    case 7: {
      kind = Read(t, kTokReplyName, token, max_chars);
      if (kind != kTokReplyName) return fail();
      char c = Peek(t);
      if (c == '\n')
        t.state = 11;
      else if (c == '[')
        ++t.pos, SkipBlanks(t), t.state = 9;
      else if (c == '=')
        ++t.pos, SkipBlanks(t), t.state = 8;
      else
        return fail();
      return kOk;
    }
    case 8:
      kind = Read(t, kTokValue, token, max_chars);
      if (kind != kTokValue) return fail();
      if (Peek(t) == '[')
        ++t.pos, SkipBlanks(t), t.state = 9;
      else
        t.state = 11;
      return kOk;
    case 9:
      kind = Read(t, kTokCount, token, max_chars);
      if (kind != kTokCount || t.pos == start) return fail();
      t.state = 10;
      return kOk;
    // Gives one word per call until the closing bracket: "[3 ENUMERATED]" yields the count 3, then
    // ENUMERATED. For "[3]" this state returns an empty word and moves on.
    case 10:
      kind = Read(t, kTokBracketWord, token, max_chars);
      if (kind != kTokBracketWord) return fail();
      if (Peek(t) == ']')
        ++t.pos, SkipBlanks(t), t.state = 11;
      else if (t.pos == start)
        return fail();
      return kOk;
    case 11: {
      kind = Read(t, kTokLineEnd, token, max_chars);
      if (kind != kTokLineEnd || t.pos == start) return fail();
      char c = Peek(t);
      if (c == '\t' || c == '\f')
        t.state = 12;
      else if (c == '@')
        t.state = 1;
      else
        t.state = 7;
      return kOk;
    }
    case 12:
      kind = Read(t, kTokFormFeed, token, max_chars);
      if (kind == kTokFormFeed)
        t.state = 1;
      else if (kind == kTokTab)
        t.state = 13;
      else
        return fail();
      return kOk;
    case 13: {
      kind = Read(t, kTokEntryName, token, max_chars);
      if (kind != kTokEntryName) return fail();
      // An entry may be a bare name, or have its value after an equals sign or a blank, so "A=B"
      // and "A B" read alike.
      char c = Peek(t);
      if (c == '=')
        ++t.pos, SkipBlanks(t), t.state = 14;
      else if (c == '\n')
        t.state = 11;
      else if (t.pos == start)
        return fail();
      else
        t.state = 14;
      return kOk;
    }
    case 14:
      kind = Read(t, kTokEntryValue, token, max_chars);
      // The value must be the last thing on its line; one that contains blanks has to be quoted.
      if (kind != kTokEntryValue || Peek(t) != '\n') return fail();
      t.state = 11;
      return kOk;
  }
  // Reached only with a state number outside 1 to 14.
  return fail();
}

}  // namespace quodat
