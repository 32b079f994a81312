// The global and local heap: fixed blocks are plain pointers, movable blocks
// are handles that GlobalLock turns into a pointer. Every live block is known,
// so a bad handle is refused rather than followed. A movable block of size
// zero is discarded: its handle stays, it has no memory until a reallocation
// gives it some again.
//
// A movable block's handle is an entry number of the heap's handle table, not
// an address: like the handles of the real heap it fits in 32 bits, so records
// that carry a handle in a 32-bit word (as the scanner's modules exchange them)
// hold it whole on a 64-bit host. Numbers are not reused soon after a free, so
// a stale handle is refused.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>

#include <sys/mman.h>

#include "platform/sandbox.h"
#include "platform/src/internal.h"

namespace {

struct Block {
  void* data = nullptr;  // null: discarded
  SIZE_T size = 0;
  bool movable = false;
  UINT locks = 0;
  bool discardable = false;
  void* handle = nullptr;  // the table entry of a movable block
};

// Fixed blocks by their pointer, spread over tables of their own locks so
// that threads allocating at once seldom wait for each other.
struct FixedShard {
  std::mutex m;
  std::unordered_map<void*, Block> blocks;
};
constexpr size_t kFixedShards = 64;
FixedShard g_fixed[kFixedShards];
FixedShard& ShardOf(const void* p) {
  const auto v = reinterpret_cast<uintptr_t>(p);
  return g_fixed[((v >> 4) ^ (v >> 12)) % kFixedShards];
}
// The size of a live fixed block; false when p is none.
bool FixedSize(const void* p, SIZE_T* size = nullptr) {
  FixedShard& s = ShardOf(p);
  std::lock_guard<std::mutex> lock(s.m);
  auto it = s.blocks.find(const_cast<void*>(p));
  if (it == s.blocks.end()) return false;
  if (size) *size = it->second.size;
  return true;
}

// Movable blocks by their handle (a fixed block's lock, when one is taken
// with it, comes first).
std::mutex g_mutex;
std::unordered_map<void*, Block*> g_movable;
std::unordered_map<void*, void*> g_handle_of;  // data of a movable block -> its handle

// Handle numbers: 0x10004 + 8 k, below 4 GiB and never 8-byte aligned, so
// that no heap address of a fixed block can equal one.
constexpr uintptr_t kFirstHandle = 0x10004, kHandleStep = 8, kHandleLimit = 0xFFFF0000u;
uintptr_t g_next_handle = kFirstHandle;
std::atomic<size_t> g_unknown_frees{0};
std::function<void(const void*, size_t)> g_watch_frees;  // under g_mutex
std::atomic<bool> g_watching{false};                     // whether g_watch_frees is set

// Shows a block about to be freed to the watch, if one is set.
void ShowFreed(const void* data, size_t size) {
  if (!g_watching.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_watch_frees) g_watch_frees(data, size);
}

// The next free handle number (g_mutex held).
void* NewHandle() {
  for (;;) {
    void* h = reinterpret_cast<void*>(g_next_handle);
    g_next_handle += kHandleStep;
    if (g_next_handle >= kHandleLimit) g_next_handle = kFirstHandle;
    if (!g_movable.count(h)) return h;
  }
}

std::atomic<int> g_fail_after{-1};
std::atomic<int> g_fail_count{0};

bool ShouldFail() {
  int after = g_fail_after.load();
  if (after < 0) return false;
  if (after > 0) {
    g_fail_after.fetch_sub(1);
    return false;
  }
  int count = g_fail_count.load();
  if (count == 0) {
    g_fail_after = -1;
    return false;
  }
  if (count > 0) g_fail_count.fetch_sub(1);
  return true;
}

// A large block (a scanned page, a raster band) is filled once, front to
// back: its memory comes in huge pages where the machine offers them, one
// fault for 2 MiB instead of one for every 4 KiB. Only the whole huge pages
// inside the block are asked for; the rest stays as it was.
constexpr SIZE_T kHugePage = SIZE_T{2} << 20, kHugeBlock = 2 * kHugePage;

void AdviseHugePages(void* p, SIZE_T n) {
#ifdef MADV_HUGEPAGE
  if (!p || n < kHugeBlock) return;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
  const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + n) & ~uintptr_t{kHugePage - 1};
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);  // a hint only
#else
  (void)p;
  (void)n;
#endif
}

void* RawAlloc(SIZE_T n, bool zero) {
  void* p = zero ? std::calloc(n ? n : 1, 1) : std::malloc(n ? n : 1);
  AdviseHugePages(p, n);
  return p;
}

}  // namespace

namespace kelp::sandbox {
void FailAllocations(int after, int count) {
  g_fail_count = count;
  g_fail_after = after < 0 ? 0 : after;
}
void StopFailingAllocations() { g_fail_after = -1; }
size_t LiveGlobalBlocks() {
  size_t n = 0;
  for (FixedShard& s : g_fixed) {
    std::lock_guard<std::mutex> lock(s.m);
    n += s.blocks.size();
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  return n + g_movable.size();
}

size_t UnknownGlobalFrees() { return g_unknown_frees.load(); }

void WatchFreedBlocks(std::function<void(const void* data, size_t size)> watch) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_watching = static_cast<bool>(watch);
  g_watch_frees = std::move(watch);
}
}  // namespace kelp::sandbox

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (ShouldFail()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* data = RawAlloc(bytes, flags & GMEM_ZEROINIT);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (!(flags & GMEM_MOVEABLE)) {
    FixedShard& s = ShardOf(data);
    std::lock_guard<std::mutex> lock(s.m);
    s.blocks[data] = Block{data, bytes, false, 0};
    return data;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  {
    auto* b = new Block{data, bytes, true, 0, (flags & GMEM_DISCARDABLE) != 0, NewHandle()};
    if (!bytes) {
      std::free(data);
      b->data = nullptr;
    } else {
      g_handle_of[data] = b->handle;
    }
    g_movable[b->handle] = b;
    return b->handle;
  }
}

HGLOBAL WINAPI GlobalFree(HGLOBAL h) {
  if (!h) return nullptr;
  SIZE_T size = 0;
  bool fixed = false;
  {
    FixedShard& s = ShardOf(h);
    std::lock_guard<std::mutex> lock(s.m);
    if (auto it = s.blocks.find(h); it != s.blocks.end()) {
      size = it->second.size;
      s.blocks.erase(it);
      fixed = true;
    }
  }
  if (fixed) {
    ShowFreed(h, size);
    std::free(h);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  if (auto it = g_movable.find(h); it != g_movable.end()) {
    Block* b = it->second;
    if (g_watch_frees && b->data) g_watch_frees(b->data, b->size);
    if (b->data) g_handle_of.erase(b->data);
    std::free(b->data);
    delete b;
    g_movable.erase(it);
    return nullptr;
  }
  ++g_unknown_frees;
  SetLastError(ERROR_INVALID_HANDLE);
  return h;
}

LPVOID WINAPI GlobalLock(HGLOBAL h) {
  if (FixedSize(h)) return h;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (auto it = g_movable.find(h); it != g_movable.end()) {
    if (!it->second->data) {
      SetLastError(ERROR_DISCARDED);
      return nullptr;
    }
    ++it->second->locks;
    return it->second->data;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// Nonzero while the block stays locked; zero with ERROR_SUCCESS when the last
// lock went, or with ERROR_NOT_LOCKED when it was not locked.
BOOL WINAPI GlobalUnlock(HGLOBAL h) {
  if (FixedSize(h)) return TRUE;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (auto it = g_movable.find(h); it != g_movable.end()) {
    Block* b = it->second;
    if (b->locks == 0) {
      SetLastError(ERROR_NOT_LOCKED);
      return FALSE;
    }
    if (--b->locks) return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

SIZE_T WINAPI GlobalSize(HGLOBAL h) {
  if (SIZE_T size = 0; FixedSize(h, &size)) return size;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (auto it = g_movable.find(h); it != g_movable.end()) return it->second->size;
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

HGLOBAL WINAPI GlobalHandle(LPCVOID p) {
  void* key = const_cast<void*>(p);
  if (FixedSize(key)) return key;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (auto it = g_handle_of.find(key); it != g_handle_of.end()) return it->second;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// A fixed block moves only when GMEM_MOVEABLE allows it; a movable block moves
// only while unlocked. GMEM_ZEROINIT clears the grown part. Size zero with
// GMEM_MOVEABLE discards an unlocked movable block. GMEM_MODIFY changes only
// the flags: GMEM_DISCARDABLE of a movable block, or a fixed block made
// movable (a new handle to the same memory).
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags) {
  if (flags & GMEM_MODIFY) {
    {
      FixedShard& s = ShardOf(h);
      std::unique_lock<std::mutex> fixedLock(s.m);
      if (auto it = s.blocks.find(h); it != s.blocks.end()) {
        if (!(flags & GMEM_MOVEABLE)) return h;
        std::lock_guard<std::mutex> lock(g_mutex);
        auto* b = new Block{it->second.data, it->second.size, true, 0, (flags & GMEM_DISCARDABLE) != 0,
                            NewHandle()};
        s.blocks.erase(it);
        g_movable[b->handle] = b;
        g_handle_of[b->data] = b->handle;
        return b->handle;
      }
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (auto it = g_movable.find(h); it != g_movable.end()) {
      it->second->discardable = (flags & GMEM_DISCARDABLE) != 0;
      return h;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (ShouldFail()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  {
    FixedShard& s = ShardOf(h);
    std::unique_lock<std::mutex> fixedLock(s.m);
    if (auto it = s.blocks.find(h); it != s.blocks.end()) {
      const SIZE_T size = it->second.size;
      if (bytes <= size) {
        it->second.size = bytes;
        return h;
      }
      if (!(flags & GMEM_MOVEABLE)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      void* data = std::realloc(h, bytes);
      if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      if (flags & GMEM_ZEROINIT) std::memset(static_cast<char*>(data) + size, 0, bytes - size);
      s.blocks.erase(it);
      fixedLock.unlock();
      FixedShard& to = ShardOf(data);
      std::lock_guard<std::mutex> lock(to.m);
      to.blocks[data] = Block{data, bytes, false, 0};
      return data;
    }
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = nullptr;
  if (auto it2 = g_movable.find(h); it2 != g_movable.end()) {
    b = it2->second;
  } else {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (bytes == 0) {
    // Only an unlocked block asked to move may be discarded.
    if (b->locks || !(flags & GMEM_MOVEABLE)) return nullptr;
    if (b->data) g_handle_of.erase(b->data);
    std::free(b->data);
    b->data = nullptr;
    b->size = 0;
    return h;
  }
  if (!b->data) {
    void* data = RawAlloc(bytes, flags & GMEM_ZEROINIT);
    if (!data) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    b->data = data;
    b->size = bytes;
    g_handle_of[data] = b->handle;
    return h;
  }
  if (bytes <= b->size) {
    b->size = bytes;
    return h;
  }
  if (b->locks) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* data = std::realloc(b->data, bytes);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  AdviseHugePages(data, bytes);
  if (flags & GMEM_ZEROINIT) std::memset(static_cast<char*>(data) + b->size, 0, bytes - b->size);
  g_handle_of.erase(b->data);
  b->data = data;
  b->size = bytes;
  g_handle_of[data] = b->handle;
  return h;
}

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
HLOCAL WINAPI LocalReAlloc(HLOCAL h, SIZE_T bytes, UINT flags) { return GlobalReAlloc(h, bytes, flags); }
HLOCAL WINAPI LocalFree(HLOCAL h) { return GlobalFree(h); }
LPVOID WINAPI LocalLock(HLOCAL h) { return GlobalLock(h); }
BOOL WINAPI LocalUnlock(HLOCAL h) { return GlobalUnlock(h); }
SIZE_T WINAPI LocalSize(HLOCAL h) { return GlobalSize(h); }

LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) { return GlobalAlloc(GMEM_FIXED, cb); }
void WINAPI CoTaskMemFree(LPVOID pv) { GlobalFree(pv); }

UINT WINAPI GlobalFlags(HGLOBAL h) {
  if (FixedSize(h)) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (auto it = g_movable.find(h); it != g_movable.end()) {
    const Block* b = it->second;
    return (b->locks & GMEM_LOCKCOUNT) | (b->discardable ? GMEM_DISCARDABLE : 0) |
           (b->data ? 0 : GMEM_DISCARDED);
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return GMEM_INVALID_HANDLE;
}
