// A sandbox machine of its own for a whole fuzzing run, removed at exit. It
// lives in memory (/dev/shm) where the host has it, so that the files the
// layer keeps for the machine (printers, profiles, settings files) cost no
// disk writes per input.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sandbox.h"

namespace kelpfuzz {

struct Sandbox {
  std::string root;
  // `name`: the folder's name without its unique tail ("kelp-ini-fuzz").
  explicit Sandbox(const char* name) {
    std::error_code ec;
    const std::string base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm/" : "/tmp/";
    std::string t = base + name + "-XXXXXX";
    if (mkdtemp(t.data()) && kelp::sandbox::SetRoot(t)) root = kelp::sandbox::Root();
  }
  ~Sandbox() {
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }
};

}  // namespace kelpfuzz
