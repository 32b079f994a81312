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

bool BlockCheckpoint::Restore() const {
  // Where each saved block is now: the roots in place, every other block
  // where the matching pointer of its first holder now points.
  std::vector<const void*> now(saved_.size(), nullptr);
  std::unordered_set<const void*> taken;
  for (size_t i = 0; i < roots_.size() && i < saved_.size(); ++i) {
    now[i] = saved_[i].block;
    taken.insert(now[i]);
  }
  for (size_t i = 0; i < saved_.size(); ++i) {
    if (!now[i]) return false;  // never reached: cannot happen for a graph taken from the roots
    const auto* current = static_cast<const unsigned char*>(now[i]);
    size_t size = 0;
    if (!HeapBlock(current, &size) || size != saved_[i].bytes.size()) {
      Why("a block went or changed its size", saved_[i].bytes.size());
      return false;
    }
    // The pointers the block held: each names the match of its target.
    size_t link = 0;
    for (size_t at = 0; at + sizeof(void*) <= size; at += sizeof(void*)) {
      const void* is = WordAt(current, at);
      if (link < saved_[i].links.size() && saved_[i].links[link].offset == at) {
        const size_t target = saved_[i].links[link++].target;
        if (now[target]) {
          if (is != now[target]) {
            Why("a pointer names another block", saved_[target].bytes.size());
            return false;
          }
          continue;
        }
        size_t targetSize = 0;
        if (taken.count(is) || !HeapBlock(is, &targetSize) || targetSize != saved_[target].bytes.size()) {
          Why("a block was replaced by one of another size", saved_[target].bytes.size());
          return false;
        }
        now[target] = is;
        taken.insert(is);
        continue;
      }
      // A word that held no block must not hold a new one: the block would
      // be lost when the word is put back.
      const void* was = WordAt(saved_[i].bytes.data(), at);
      size_t newSize = 0;
      if (is != was && !skip_.count(is) && HeapBlock(is, &newSize)) {
        Why("a block came", newSize);
        return false;
      }
    }
  }
  for (size_t i = 0; i < saved_.size(); ++i) {
    auto* current = static_cast<unsigned char*>(const_cast<void*>(now[i]));
    std::memcpy(current, saved_[i].bytes.data(), saved_[i].bytes.size());
    for (const Link& l : saved_[i].links) std::memcpy(current + l.offset, &now[l.target], sizeof(void*));
  }
  return true;
}

}  // namespace kelpfuzz
