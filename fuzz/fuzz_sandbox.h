// A sandbox machine of its own for a whole fuzzing run, removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sandbox.h"

namespace kelpfuzz {

struct Sandbox {
  std::string root;
  explicit Sandbox(const char* pattern) {
    std::string t = pattern;
    if (mkdtemp(t.data()) && kelp::sandbox::SetRoot(t)) root = kelp::sandbox::Root();
  }
  ~Sandbox() {
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }
};

}  // namespace kelpfuzz
