/*
 * Holds the parts of a statement in heap buffers that double as text arrives, up to a fixed cap.
 * Clearing keeps the blocks for the next statement; freeing zeroes the fields, so a second free
 * does nothing.
 */
#include "common/description/desc_text_buffer.h"

#include <cstring>

#include "platform/win32.h"

namespace {
// Doubles the room (the first time: kDescBufferStep bytes), up to the longest
// text a statement may have.
bool Grow(DescTextBuffer* b) {
  if (b->capacity >= kDescMaxStatementBytes) return false;
  uint32_t capacity = b->capacity ? 2 * b->capacity : kDescBufferStep;
  // 1,024 doubles to 1,048,576 in ten steps, so this clamp acts only if the constants change.
  if (capacity > kDescMaxStatementBytes) capacity = kDescMaxStatementBytes;
  // GPTR zeroes the block, so the text stays terminated though the copy below leaves out the NUL.
  auto* bytes = static_cast<char*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(capacity) + 1));
  if (!bytes) return false;
  if (b->bytes) {
    std::memcpy(bytes, b->bytes, b->length);
    GlobalFree(b->bytes);
  }
  b->bytes = bytes;
  b->capacity = capacity;
  return true;
}
}  // namespace

bool DescBufferInit(DescTextBuffer* b) {
  *b = DescTextBuffer{};
  return Grow(b);
}

void DescBufferFree(DescTextBuffer* b) {
  if (b->bytes) GlobalFree(b->bytes);
  *b = DescTextBuffer{};
}

void DescBufferClear(DescTextBuffer* b) {
  b->length = 0;
  b->pos = 0;
  if (b->bytes) b->bytes[0] = 0;
}

bool DescBufferAppend(DescTextBuffer* b, char c) {
  if (b->length == b->capacity && !Grow(b)) return false;
  b->bytes[b->length++] = c;
  b->bytes[b->length] = 0;
  return true;
}

bool DescBufferAssign(DescTextBuffer* b, const char* text, uint32_t length) {
  // Emptied first, so a refused text leaves none behind; `text` must not point into this buffer,
  // whose block Grow may free.
  DescBufferClear(b);
  if (length > kDescMaxStatementBytes) return false;
  while (b->capacity < length)
    if (!Grow(b)) return false;
  if (length) std::memcpy(b->bytes, text, length);
  b->length = length;
  b->bytes[length] = 0;
  return true;
}

bool DescStatementInit(DescStatement* st) {
  *st = DescStatement{};
  if (DescBufferInit(&st->keyword) && DescBufferInit(&st->option) && DescBufferInit(&st->qualifier) &&
      DescBufferInit(&st->value))
    return true;
  // Buffers the && chain never reached are still zeroed, so the free passes over them.
  DescStatementFree(st);
  return false;
}

void DescStatementFree(DescStatement* st) {
  DescBufferFree(&st->keyword);
  DescBufferFree(&st->option);
  DescBufferFree(&st->qualifier);
  DescBufferFree(&st->value);
}

void DescStatementClear(DescStatement* st) {
  DescBufferClear(&st->keyword);
  DescBufferClear(&st->option);
  DescBufferClear(&st->qualifier);
  DescBufferClear(&st->value);
}
