// The C++ heap's share of the freed-block watch (freed_secrets.h): every block
// that new/delete, the standard containers or the C library's malloc/free
// give back is shown to the watch while it lives. Under a sanitizer its free
// hook reports each block before it is released; without one, the program's
// operator delete is replaced by one that reports the block and frees it
// (the library's operator new takes its blocks from malloc).
#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "tests/support/freed_secrets.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELP_HEAP_FREE_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KELP_HEAP_FREE_HOOK 1
#endif
#endif

#ifdef KELP_HEAP_FREE_HOOK
// The sanitizers' allocator interface (their run time defines these).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_get_ownership(const volatile void* p);
}
#else
#include <malloc.h>
#endif

namespace kelptest {
namespace {

struct Watch {
  FreedHeapBlockFn fn;
  void* arg;
};
std::atomic<const Watch*> g_watch{nullptr};
std::atomic<int> g_inFlight{0};
Watch g_slots[2];
int g_nextSlot = 0;

// No heap use here: the caller is inside a free.
void Report(const void* p, size_t size) {
  if (!p || !g_watch.load(std::memory_order_acquire)) return;
  g_inFlight.fetch_add(1);
  if (const Watch* w = g_watch.load(std::memory_order_acquire)) w->fn(p, size, w->arg);
  g_inFlight.fetch_sub(1);
}

#ifdef KELP_HEAP_FREE_HOOK
void OnMalloc(const volatile void*, size_t) {}
void OnFree(const volatile void* p) {
  if (!g_watch.load(std::memory_order_acquire) || !__sanitizer_get_ownership(p)) return;
  Report(const_cast<const void*>(p), __sanitizer_get_allocated_size(p));
}
void InstallHook() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  (void)installed;
}
#else
void InstallHook() {}
#endif

}  // namespace

void WatchFreedHeapBlocks(FreedHeapBlockFn fn, void* arg) {
  InstallHook();
  if (!fn) {
    g_watch.store(nullptr, std::memory_order_release);
    // A report under way on another thread ends before the watch goes.
    while (g_inFlight.load() != 0) std::this_thread::yield();
    return;
  }
  // Two slots: the one a report may still read is never the one written.
  Watch& slot = g_slots[g_nextSlot];
  g_nextSlot ^= 1;
  slot = Watch{fn, arg};
  g_watch.store(&slot, std::memory_order_release);
}

}  // namespace kelptest

#ifndef KELP_HEAP_FREE_HOOK
void operator delete(void* p) noexcept {
  if (!p) return;
#ifdef _WIN32
  kelptest::Report(p, _msize(p));
#else
  kelptest::Report(p, malloc_usable_size(p));
#endif
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
#endif
