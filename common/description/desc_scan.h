// Scanners that take the value text of a statement apart. They work on the
// value buffer from its scan position, move the position on and may write NUL
// bytes into the text behind the position (a word is cut out in place).
#pragma once

#include <cstdint>

#include "common/description/desc_arena.h"
#include "common/description/desc_text_buffer.h"
#include "platform/win32.h"

// Skips blanks and line ends and takes the next word (one leading `*` is
// dropped). The word ends at the first word terminator, which is replaced by
// a NUL and reported (NUL at the end of the text). Null at the end of the
// text; a word may be empty.
char* DescScanWord(DescTextBuffer* b, char* terminator);
// Skips blanks and line ends and reads an optional `-` and decimal digits; the
// position stays on the first character after the number, which is reported.
// Without digits the result is 0 and nothing but the blanks is consumed.
int32_t DescScanInt(DescTextBuffer* b, char* next);
// Moves past the next occurrence of `c`; without one the position stops at the
// end of the text and the answer is false.
bool DescSkipPast(DescTextBuffer* b, char c);
// Skips blanks and line ends and tells the character at the position (NUL at
// the end of the text).
char DescPeekChar(DescTextBuffer* b);
// Decodes the next quoted string: line ends are dropped, `<...>` holds pairs
// of hexadecimal digits, `%` makes the next byte literal. The position moves
// past the closing quote and the character after it is reported. Null for a
// missing string or one that decodes to nothing (or when memory runs out).
char* DescScanString(DescTextBuffer* b, char* terminator, DescArena* arena);
// The same string converted to UTF-16 in the ANSI code page.
WCHAR* DescScanWideString(DescTextBuffer* b, DescArena* arena);

// A keyword table: {text, number} pairs ended by {nullptr, number for any
// other word}.
struct DescWord {
  const char* text;
  int number;
};
// Exact, case-sensitive lookup; a word not in the table (or null) gives the
// number of the terminating entry.
int DescLookupWord(const DescWord* table, const char* word);

// An optional `-` and the decimal digits that follow it, as a number (0 when
// the text begins otherwise).
int32_t DescDecimalValue(const char* text);

// The number of a rule statement's option word: the decimal digits before the
// first blank or `=`, other characters skipped; any `-` makes it negative.
int32_t DescParseInt(const char* text);
