// Watches the blocks of the global/local heap as they are freed for secrets:
// while a watch lives, every block freed is searched for each secret, as
// 8-bit text and as UTF-16 text. A secret found in a freed block was left in
// memory that the next allocation hands to anyone.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sandbox.h"

namespace kelptest {

class FreedSecretWatch {
 public:
  explicit FreedSecretWatch(const std::vector<std::string>& secrets) {
    for (const std::string& s : secrets) {
      patterns_.push_back(s);
      std::string wide;
      for (char c : s) {
        wide += c;
        wide += '\0';
      }
      patterns_.push_back(wide);
    }
    kelp::sandbox::WatchFreedBlocks([this](const void* data, size_t size) {
      // No heap use here: the heap's lock is held.
      const std::string_view bytes(static_cast<const char*>(data), size);
      for (const std::string& p : patterns_)
        if (bytes.find(p) != std::string_view::npos) ++found_;
    });
  }
  ~FreedSecretWatch() { kelp::sandbox::WatchFreedBlocks(nullptr); }
  FreedSecretWatch(const FreedSecretWatch&) = delete;
  FreedSecretWatch& operator=(const FreedSecretWatch&) = delete;

  // Freed blocks that held a secret (each secret form counted apart).
  int found() const { return found_.load(); }

 private:
  std::vector<std::string> patterns_;
  std::atomic<int> found_{0};
};

}  // namespace kelptest
