// A growable byte buffer for one part of a statement. There is always room for
// a NUL after the text, and the text is kept NUL-terminated.
#pragma once

#include <cstdint>

struct DescTextBuffer {
  uint32_t capacity;  // bytes of text that fit (the block holds one more)
  uint32_t length;    // bytes of text
  uint32_t pos;       // scan position of the value scanners
  char* bytes;
};

constexpr uint32_t kDescBufferStep = 1024;

// Allocates the first 1,024 bytes of room; false when memory runs out.
bool DescBufferInit(DescTextBuffer* b);
void DescBufferFree(DescTextBuffer* b);
// Empties the text and rewinds the scan position.
void DescBufferClear(DescTextBuffer* b);
// Appends one byte, growing the room by 1,024 bytes when it is full; false
// when memory runs out.
bool DescBufferAppend(DescTextBuffer* b, char c);
// Replaces the text (for tests and for handlers that scan a copy).
bool DescBufferAssign(DescTextBuffer* b, const char* text, uint32_t length);

// The four parts of a statement: keyword, option word, qualifier word, value.
struct DescStatement {
  DescTextBuffer keyword;
  DescTextBuffer option;
  DescTextBuffer qualifier;
  DescTextBuffer value;
};

bool DescStatementInit(DescStatement* st);
void DescStatementFree(DescStatement* st);
void DescStatementClear(DescStatement* st);
