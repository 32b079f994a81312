// Watches the blocks of the global/local heap and of the C++ heap (new and
// delete, the standard containers, malloc and free) as they are freed for
// secrets: while a watch lives, every block freed is searched for each
// secret, as 8-bit text and as UTF-16 text. A secret found in a freed block
// was left in memory that the next allocation hands to anyone.
#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sandbox.h"

namespace kelptest {

// Every block of the C++ heap freed from now on goes to `fn` (with `arg`)
// before it is released; null stops it (a report under way on another thread
// ends first). `fn` runs inside a free: it must not use the heap.
using FreedHeapBlockFn = void (*)(const void* data, size_t size, void* arg);
void WatchFreedHeapBlocks(FreedHeapBlockFn fn, void* arg);

class FreedSecretWatch {
 public:
  // The secrets as literals: a container of them built for the call would be
  // freed under the watch, its secrets still in it.
  // `cppHeap` false watches only the global/local heap blocks.
  explicit FreedSecretWatch(std::initializer_list<const char*> secrets, bool cppHeap = true) {
    for (const char* text : secrets) {
      const std::string s = text;
      patterns_.push_back(s);
      std::string wide;
      for (char c : s) {
        wide += c;
        wide += '\0';
      }
      patterns_.push_back(wide);
    }
    // No heap use in either: the heap's lock is held, or a free is under way.
    kelp::sandbox::WatchFreedBlocks([this](const void* data, size_t size) { Search(data, size); });
    if (cppHeap)
      WatchFreedHeapBlocks([](const void* data, size_t size,
                              void* self) { static_cast<FreedSecretWatch*>(self)->Search(data, size); },
                           this);
  }
  ~FreedSecretWatch() {
    WatchFreedHeapBlocks(nullptr, nullptr);
    kelp::sandbox::WatchFreedBlocks(nullptr);
  }
  FreedSecretWatch(const FreedSecretWatch&) = delete;
  FreedSecretWatch& operator=(const FreedSecretWatch&) = delete;

  // Freed blocks that held a secret (each secret form counted apart).
  int found() const { return found_.load(); }

 private:
  void Search(const void* data, size_t size) {
    const std::string_view bytes(static_cast<const char*>(data), size);
    for (const std::string& p : patterns_)
      if (bytes.find(p) != std::string_view::npos) ++found_;
  }

  std::vector<std::string> patterns_;
  std::atomic<int> found_{0};
};

}  // namespace kelptest
