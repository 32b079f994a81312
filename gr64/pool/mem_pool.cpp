#include "gr64/pool/mem_pool.h"

#include <new>
#include <unordered_set>

namespace {

// Each block is one global-heap allocation: this header, then the caller's bytes.
struct BlockHeader {
  BlockHeader* next;  // older
  BlockHeader* prev;  // newer
};
static_assert(sizeof(BlockHeader) % 16 == 0, "the caller's bytes stay 16-byte aligned");

BlockHeader* HeaderOf(void* p) { return static_cast<BlockHeader*>(p) - 1; }

}  // namespace

struct MemPool {
  BlockHeader* newest = nullptr;
  // The data addresses handed out: a free checks its pointer here before it
  // touches the block, so a foreign pointer is never followed.
  std::unordered_set<const void*> live;
};

MemPool* PoolCreate() {
  void* head = GlobalAlloc(GMEM_FIXED, sizeof(MemPool));
  if (!head) return nullptr;
  return new (head) MemPool();
}

void* PoolAlloc(MemPool* pool, SIZE_T n) {
  if (!pool || n > static_cast<SIZE_T>(-1) - sizeof(BlockHeader)) return nullptr;
  auto* h = static_cast<BlockHeader*>(GlobalAlloc(GMEM_FIXED, sizeof(BlockHeader) + n));
  if (!h) return nullptr;
  void* data = h + 1;
  try {
    pool->live.insert(data);
  } catch (const std::bad_alloc&) {
    GlobalFree(h);
    return nullptr;
  }
  h->next = pool->newest;
  h->prev = nullptr;
  if (pool->newest) pool->newest->prev = h;
  pool->newest = h;
  return data;
}

void PoolFree(MemPool* pool, void* p) {
  if (!pool || !p || pool->live.erase(p) == 0) return;
  BlockHeader* h = HeaderOf(p);
  if (h->prev)
    h->prev->next = h->next;
  else
    pool->newest = h->next;
  if (h->next) h->next->prev = h->prev;
  GlobalFree(h);
}

void PoolDestroy(MemPool* pool) {
  if (!pool) return;
  BlockHeader* h = pool->newest;
  while (h) {
    BlockHeader* older = h->next;
    GlobalFree(h);
    h = older;
  }
  pool->~MemPool();
  GlobalFree(pool);
}

SIZE_T PoolBlockCount(const MemPool* pool) { return pool ? pool->live.size() : 0; }
