#include "fuzz/block_checkpoint.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/win32.h"

namespace kelpfuzz {
namespace {

// A fixed block of the process heap, and its size.
bool HeapBlock(const void* p, size_t* size) {
  const auto v = reinterpret_cast<uintptr_t>(p);
  if ((v & 7) != 0 || v < 0x10000) return false;
  const DWORD error = GetLastError();
  const bool fixed = GlobalHandle(p) == p;
  *size = fixed ? GlobalSize(const_cast<void*>(p)) : 0;
  SetLastError(error);
  return fixed;
}

const void* WordAt(const unsigned char* block, size_t offset) {
  const void* p;
  std::memcpy(&p, block + offset, sizeof p);
  return p;
}

// KELP_FUZZ_RESET_DEBUG says why a session could not be put back, for a
// harness writer looking for what its set-up should load first.
void Why(const char* what, size_t size) {
  if (std::getenv("KELP_FUZZ_RESET_DEBUG"))
    std::fprintf(stderr, "reset: %s (a block of %zu bytes)\n", what, size);
}

}  // namespace

void BlockCheckpoint::Take(std::vector<const void*> roots, std::vector<const void*> skip) {
  roots_ = std::move(roots);
  skip_.clear();
  skip_.insert(skip.begin(), skip.end());
  saved_.clear();
  std::unordered_map<const void*, size_t> index;
  auto visit = [&](const void* p) -> size_t {
    if (skip_.count(p)) return SIZE_MAX;
    if (auto it = index.find(p); it != index.end()) return it->second;
    size_t size = 0;
    if (!HeapBlock(p, &size)) return SIZE_MAX;
    const auto* b = static_cast<const unsigned char*>(p);
    index[p] = saved_.size();
    saved_.push_back(Saved{p, std::vector<unsigned char>(b, b + size), {}});
    return saved_.size() - 1;
  };
  for (const void* r : roots_) visit(r);
  for (size_t i = 0; i < saved_.size(); ++i) {
    const size_t size = saved_[i].bytes.size();
    for (size_t at = 0; at + sizeof(void*) <= size; at += sizeof(void*)) {
      const size_t target = visit(WordAt(saved_[i].bytes.data(), at));
      if (target != SIZE_MAX) saved_[i].links.push_back(Link{at, target});
    }
  }
}

bool BlockCheckpoint::Restore() {
  // Where each saved block is now: the roots in place, every other block
  // where the matching pointer of its first holder now points.
  std::vector<const void*> now(saved_.size(), nullptr);
  std::unordered_set<const void*> taken;
  for (size_t i = 0; i < roots_.size() && i < saved_.size(); ++i) {
    now[i] = saved_[i].block;
    taken.insert(now[i]);
  }
  // A pointer of a block names its target's match: where the target is
  // already matched it must name that, else it matches it.
  auto match = [&](const void* is, size_t target) {
    if (now[target]) {
      if (is == now[target]) return true;
      Why("a pointer names another block", saved_[target].bytes.size());
      return false;
    }
    size_t targetSize = 0;
    if (taken.count(is) || !HeapBlock(is, &targetSize) || targetSize != saved_[target].bytes.size()) {
      Why("a block was replaced by one of another size", saved_[target].bytes.size());
      return false;
    }
    now[target] = is;
    taken.insert(is);
    return true;
  };
  std::vector<bool> unchanged(saved_.size(), false);
  for (size_t i = 0; i < saved_.size(); ++i) {
    if (!now[i]) return false;  // never reached: cannot happen for a graph taken from the roots
    const auto* current = static_cast<const unsigned char*>(now[i]);
    const Saved& saved = saved_[i];
    size_t size = 0;
    if (!HeapBlock(current, &size) || size != saved.bytes.size()) {
      Why("a block went or changed its size", saved.bytes.size());
      return false;
    }
    // A block as it was (the common case): its pointers are its links.
    if (now[i] == saved.block && std::memcmp(current, saved.bytes.data(), size) == 0) {
      unchanged[i] = true;
      for (const Link& l : saved.links)
        if (!match(WordAt(current, l.offset), l.target)) return false;
      continue;
    }
    size_t link = 0;
    for (size_t at = 0; at + sizeof(void*) <= size; at += sizeof(void*)) {
      const void* is = WordAt(current, at);
      if (link < saved.links.size() && saved.links[link].offset == at) {
        if (!match(is, saved.links[link++].target)) return false;
        continue;
      }
      // A word that held no block must not hold a new one: the block would
      // be lost when the word is put back.
      const void* was = WordAt(saved.bytes.data(), at);
      size_t newSize = 0;
      if (is != was && !skip_.count(is) && HeapBlock(is, &newSize)) {
        Why("a block came", newSize);
        return false;
      }
    }
  }
  // The saved bytes follow the blocks to where they are now, so that the
  // next look finds them as they were.
  for (size_t i = 0; i < saved_.size(); ++i) {
    Saved& saved = saved_[i];
    saved.block = now[i];
    for (const Link& l : saved.links)
      std::memcpy(saved.bytes.data() + l.offset, &now[l.target], sizeof(void*));
    if (!unchanged[i]) std::memcpy(const_cast<void*>(now[i]), saved.bytes.data(), saved.bytes.size());
  }
  return true;
}

}  // namespace kelpfuzz
