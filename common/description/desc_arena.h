// The memory of one parse: every record, text and array that the reader and
// the keyword handlers build comes from here and is given back at once when
// the parse state is freed. Records may therefore share data freely (variants
// and Identity nodes share their source's values) without any owner rules.
#pragma once

#include <cstddef>

struct DescArenaChunk;

struct DescArena {
  DescArenaChunk* head;
};

// A zero-filled block of at least `bytes` bytes, 8-byte aligned; null when
// memory runs out.
void* DescArenaAlloc(DescArena* arena, size_t bytes);
// A copy of `length` bytes followed by a NUL; null when memory runs out.
char* DescArenaCopyText(DescArena* arena, const char* text, size_t length);
// Gives every block back; the arena is empty and usable again.
void DescArenaFree(DescArena* arena);

template <typename T>
T* DescArenaNew(DescArena* arena) {
  return static_cast<T*>(DescArenaAlloc(arena, sizeof(T)));
}
