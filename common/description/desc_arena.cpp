/*
 * Hands out zeroed memory by moving an offset through chunks from GlobalAlloc, and frees the
 * chunks together. Only the head chunk is tried for space, so a request that does not fit there
 * gets a new chunk.
 */
#include "common/description/desc_arena.h"

#include <cstdint>
#include <cstring>

#include "platform/win32.h"

struct DescArenaChunk {
  DescArenaChunk* next;
  size_t used;
  size_t capacity;
};

namespace {
constexpr size_t kChunkBytes = 32 * 1024;
constexpr size_t kAlign = 8;
constexpr size_t kHeaderBytes = (sizeof(DescArenaChunk) + kAlign - 1) & ~(kAlign - 1);

unsigned char* ChunkData(DescArenaChunk* c) { return reinterpret_cast<unsigned char*>(c) + kHeaderBytes; }
}  // namespace

void* DescArenaAlloc(DescArena* arena, size_t bytes) {
  // Keeps the rounding and the added chunk header from wrapping around.
  if (bytes > SIZE_MAX / 2) return nullptr;
  size_t need = (bytes + kAlign - 1) & ~(kAlign - 1);
  if (need == 0) need = kAlign;
  DescArenaChunk* c = arena->head;
  if (!c || c->capacity - c->used < need) {
    // A block larger than a chunk gets a chunk of its own behind the current
    // one, so that the rest of the current chunk stays in use.
    size_t capacity = need > kChunkBytes / 4 ? need : kChunkBytes;
    auto* fresh = static_cast<DescArenaChunk*>(GlobalAlloc(GPTR, kHeaderBytes + capacity));
    if (!fresh) return nullptr;
    fresh->capacity = capacity;
    // A request of 9000 bytes, above the 8192 limit, goes behind the head; with no head yet, it
    // becomes the head itself.
    if (c && capacity != kChunkBytes) {
      fresh->next = c->next;
      c->next = fresh;
    } else {
      fresh->next = c;
      arena->head = fresh;
    }
    c = fresh;
  }
  void* p = ChunkData(c) + c->used;
  c->used += need;
  return p;
}

char* DescArenaCopyText(DescArena* arena, const char* text, size_t length) {
  if (length == SIZE_MAX) return nullptr;
  auto* copy = static_cast<char*>(DescArenaAlloc(arena, length + 1));
  if (copy && length) std::memcpy(copy, text, length);
  // The NUL is already there, because the arena's memory starts as zeros.
  return copy;
}

void DescArenaFree(DescArena* arena) {
  DescArenaChunk* c = arena->head;
  while (c) {
    DescArenaChunk* next = c->next;
    GlobalFree(c);
    c = next;
  }
  arena->head = nullptr;
}
