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

// The first room of a buffer.
constexpr uint32_t kDescBufferStep = 1024;
// No part of a statement is longer: a description states options, values and
// rules in lines of a few hundred bytes, and a longer part is refused rather
// than read (DescBufferFull).
constexpr uint32_t kDescMaxStatementBytes = 1u << 20;

// Allocates the first 1,024 bytes of room; false when memory runs out.
bool DescBufferInit(DescTextBuffer* b);
void DescBufferFree(DescTextBuffer* b);
// Empties the text and rewinds the scan position (the room stays).
void DescBufferClear(DescTextBuffer* b);
// Appends one byte. The room doubles when it is full, so that a text of n
// bytes costs O(n) however long it is. False when memory runs out or the text
// has reached kDescMaxStatementBytes (DescBufferFull tells which).
bool DescBufferAppend(DescTextBuffer* b, char c);
// Whether the text has reached kDescMaxStatementBytes.
inline bool DescBufferFull(const DescTextBuffer* b) { return b->length >= kDescMaxStatementBytes; }
// Replaces the text (for tests and for handlers that scan a copy); false when
// memory runs out or the text is longer than kDescMaxStatementBytes.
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
