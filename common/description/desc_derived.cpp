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
// rule evaluation); the lock orders the builds and the drops. Both live as
// long as the process: blocks are still freed after static destructors ran.
Entry* Entries() {
  static auto* entries = new Entry[kEntries];
  return entries;
}
std::mutex& WriteMutex() {
  static auto* m = new std::mutex;
  return *m;
}

Entry* FindEntry(const CompiledDescription* block) {
  Entry* entries = Entries();
  for (int i = 0; i < kEntries; ++i)
    if (entries[i].block.load(std::memory_order_acquire) == block) return &entries[i];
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
