/*
 * Takes a value text apart from left to right, with the buffer's `pos` as the shared state: each
 * scanner starts there and leaves it where the next should go on, so calls must follow the order
 * of the text. Words are cut and strings decoded inside the buffer itself, which changes text
 * already passed. A scanned word points into the buffer, while decoded strings are copied to the
 * arena. The lookup and the last two number readers work on plain text without a position.
 */
#include "common/description/desc_scan.h"

#include <cstring>

#include "common/description/desc_char_class.h"
#include "common/text/text_convert.h"

namespace {
// The cast keeps bytes above 127 from turning negative before the class tests.
uint8_t At(const DescTextBuffer* b, uint32_t p) { return static_cast<uint8_t>(b->bytes[p]); }

uint32_t SkipSpace(const DescTextBuffer* b, uint32_t p) {
  while (DescIsSpace(At(b, p))) ++p;
  return p;
}

int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the quoted string in place; returns the length of the decoded text
// (0: none) and its start, and leaves the position past the closing quote.
uint32_t DecodeString(DescTextBuffer* b, char** start) {
  // Decoding in place works because the write index never passes the read index. For example,
  // `"a<41 42>b"` becomes `aABb`, length 4, the blank between the pairs being ignored.
  char* s = b->bytes;
  uint32_t r = b->pos;
  while (s[r] && s[r] != '"') ++r;
  if (!s[r]) {
    b->pos = r;
    return 0;
  }
  ++r;
  uint32_t w = r;
  *start = s + w;
  bool hex = false;
  int high = -1;
  while (s[r]) {
    uint8_t c = At(b, r);
    // Tested before the hexadecimal state, so a quote also ends a string whose `<` was not closed.
    if (c == '"') {
      ++r;
      break;
    }
    if (hex) {
      int v = HexValue(c);
      if (c == '>') {
        hex = false;
      } else if (v >= 0 && high < 0) {
        // The first digit of a pair waits in `high`; if no second follows before `>`, it is
        // dropped, so `<4>` adds nothing.
        high = v;
      } else if (v >= 0) {
        s[w++] = static_cast<char>(high << 4 | v);
        high = -1;
      }
      ++r;
    } else if (DescIsLineEnd(c)) {
      ++r;
    } else if (c == '<') {
      hex = true;
      high = -1;
      ++r;
    } else if (c == '%' && s[r + 1]) {
      s[w++] = s[r + 1];
      r += 2;
    } else {
      s[w++] = s[r++];
    }
  }
  // The decoded text ends before the closing quote, so this NUL never lands
  // behind the position.
  s[w] = 0;
  b->pos = r;
  // Counted from the indexes, because `<00>` can put a NUL inside the text.
  return w - static_cast<uint32_t>(*start - s);
}
}  // namespace

char* DescScanWord(DescTextBuffer* b, char* terminator) {
  uint32_t p = SkipSpace(b, b->pos);
  if (!At(b, p)) {
    b->pos = p;
    if (terminator) *terminator = 0;
    return nullptr;
  }
  if (At(b, p) == '*') ++p;
  char* word = b->bytes + p;
  while (!DescIsClass(At(b, p), kDescTerminator)) ++p;
  char end = b->bytes[p];
  // The position moves past the new NUL, or the next scan would take it for the end of the text. A
  // NUL that was already the end is not passed.
  if (end) b->bytes[p++] = 0;
  b->pos = p;
  if (terminator) *terminator = end;
  return word;
}

int32_t DescScanInt(DescTextBuffer* b, char* next) {
  uint32_t p = SkipSpace(b, b->pos);
  uint32_t q = At(b, p) == '-' ? p + 1 : p;
  if (!DescIsDigit(At(b, q))) {
    // A lone `-` also ends here, with the position still on it.
    b->pos = p;
    if (next) *next = b->bytes[p];
    return 0;
  }
  // Unsigned arithmetic lets too many digits wrap without undefined behaviour: 4294967297 gives 1.
  uint32_t v = 0;
  for (; DescIsDigit(At(b, q)); ++q) v = v * 10u + (At(b, q) - '0');
  b->pos = q;
  if (next) *next = b->bytes[q];
  return static_cast<int32_t>(q != p && At(b, p) == '-' ? 0u - v : v);
}

// A `c` at the position itself counts as found.
bool DescSkipPast(DescTextBuffer* b, char c) {
  uint32_t p = b->pos;
  while (b->bytes[p] && b->bytes[p] != c) ++p;
  if (!b->bytes[p]) {
    b->pos = p;
    return false;
  }
  b->pos = p + 1;
  return true;
}

char DescPeekChar(DescTextBuffer* b) {
  b->pos = SkipSpace(b, b->pos);
  return b->bytes[b->pos];
}

char* DescScanString(DescTextBuffer* b, char* terminator, DescArena* arena) {
  char* start = nullptr;
  uint32_t length = DecodeString(b, &start);
  // Reported before the length check, so the caller gets it even when the string is missing or
  // empty.
  if (terminator) *terminator = b->bytes[b->pos];
  if (!length) return nullptr;
  return DescArenaCopyText(arena, start, length);
}

WCHAR* DescScanWideString(DescTextBuffer* b, DescArena* arena) {
  char* start = nullptr;
  uint32_t length = DecodeString(b, &start);
  if (!length) return nullptr;
  // A byte of ANSI text gives at most one UTF-16 unit, so length + 1 units hold the text and its
  // NUL.
  auto* wide = static_cast<WCHAR*>(DescArenaAlloc(arena, (static_cast<size_t>(length) + 1) * sizeof(WCHAR)));
  if (!wide) return nullptr;
  StrAnsiToWide(wide, start, static_cast<int>(length) + 1);
  return wide;
}

int DescLookupWord(const DescWord* table, const char* word) {
  for (; table->text; ++table)
    if (word && std::strcmp(table->text, word) == 0) return table->number;
  return table->number;
}

// The text must not be null, and leading blanks are not skipped: ` 5` gives 0.
int32_t DescDecimalValue(const char* text) {
  bool negative = *text == '-';
  if (negative) ++text;
  uint32_t v = 0;
  for (; DescIsDigit(static_cast<uint8_t>(*text)); ++text) v = v * 10u + static_cast<uint32_t>(*text - '0');
  return static_cast<int32_t>(negative ? 0u - v : v);
}

// Null gives 0. `A12-3=x` gives -123: the `A` is skipped, the `-` only sets the sign, and `=`
// stops the loop.
int32_t DescParseInt(const char* text) {
  uint32_t v = 0;
  bool negative = false;
  for (; text && *text && *text != ' ' && *text != '\t' && *text != '='; ++text) {
    if (*text == '-') negative = true;
    if (DescIsDigit(static_cast<uint8_t>(*text))) v = v * 10u + static_cast<uint32_t>(*text - '0');
  }
  return static_cast<int32_t>(negative ? 0u - v : v);
}
