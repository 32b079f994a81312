// The per-PDEV memory pool: every block a PDEV holds comes from its pool, and
// destroying the pool frees them all, the PDEV record included. Blocks can
// also be freed one by one; a free costs the same whatever the block's age, so
// freeing every glyph entry or display-list chunk at the end of a page stays
// linear in their number.
#pragma once

#include "platform/win32.h"

struct MemPool;

// An empty pool, or null without memory.
MemPool* PoolCreate();
// A block of n bytes (not zero-filled), or null without memory (the pool is
// then unchanged).
void* PoolAlloc(MemPool* pool, SIZE_T n);
// Frees a block of the pool; a pointer the pool did not hand out (or null) is
// ignored.
void PoolFree(MemPool* pool, void* p);
// Frees every block, newest first, then the pool itself.
void PoolDestroy(MemPool* pool);
// Blocks the pool holds now.
SIZE_T PoolBlockCount(const MemPool* pool);
