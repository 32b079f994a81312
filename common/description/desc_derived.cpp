#include "common/description/desc_derived.h"

#include <atomic>
#include <mutex>

#include "common/context/driver_context.h"

namespace {

constexpr int kKinds = static_cast<int>(DescDerivedKind::kCount);
// A process holds a handful of descriptions at once (one per data file, and a
// stale one kept while contexts built before a driver update live); past this
// many, further descriptions get no derived data and their callers work from
// the block alone, as without it.
constexpr int kEntries = 64;

struct Entry {
  std::atomic<const CompiledDescription*> block{nullptr};
  std::atomic<void*> data[kKinds] = {};
  void (*release[kKinds])(void*) = {};
};

// Readers find an entry and its data without a lock (they are asked on every
// rule evaluation); the lock orders the builds and the drops. Both are
// constant-initialised and have nothing to destroy, so blocks freed while the
// library unloads still find them.
Entry g_entries[kEntries];
std::mutex g_writeMutex;

Entry* Entries() { return g_entries; }
std::mutex& WriteMutex() { return g_writeMutex; }

// The entry found last: most processes use one description. An entry stays
// its block's while the block lives, so a hint whose block is the caller's is
// the caller's entry.
std::atomic<Entry*> g_lastFound{nullptr};

Entry* FindEntry(const CompiledDescription* block) {
  Entry* last = g_lastFound.load(std::memory_order_relaxed);
  if (block && last && last->block.load(std::memory_order_acquire) == block) return last;
  Entry* entries = Entries();
  for (int i = 0; i < kEntries; ++i)
    if (entries[i].block.load(std::memory_order_acquire) == block) {
      if (block) g_lastFound.store(&entries[i], std::memory_order_relaxed);
      return &entries[i];
    }
  return nullptr;
}

}  // namespace

const void* DescGetDerived(DriverContext* ctx, DescDerivedKind kind, const DescDerivedOps& ops) {
  const int k = static_cast<int>(kind);
  if (!ctx || !ctx->description || k < 0 || k >= kKinds || !ops.build) return nullptr;
  const CompiledDescription* block = ctx->description;
  if (Entry* e = FindEntry(block))
    if (void* data = e->data[k].load(std::memory_order_acquire)) return data;
  std::lock_guard<std::mutex> lock(WriteMutex());
  Entry* e = FindEntry(block);
  if (!e) {
    e = FindEntry(nullptr);
    if (!e) return nullptr;
    for (int i = 0; i < kKinds; ++i) e->data[i].store(nullptr, std::memory_order_relaxed);
    e->block.store(block, std::memory_order_release);
  }
  if (void* data = e->data[k].load(std::memory_order_acquire)) return data;
  void* data = ops.build(ctx);
  e->release[k] = ops.release;
  e->data[k].store(data, std::memory_order_release);
  return data;
}

void DescDropDerived(const CompiledDescription* block) {
  if (!block) return;
  std::lock_guard<std::mutex> lock(WriteMutex());
  Entry* e = FindEntry(block);
  if (!e) return;
  e->block.store(nullptr, std::memory_order_release);
  for (int k = 0; k < kKinds; ++k) {
    void* data = e->data[k].exchange(nullptr, std::memory_order_acq_rel);
    if (data && e->release[k]) e->release[k](data);
  }
}
