// A sandbox machine of its own for a whole fuzzing run, removed at exit. It
// lives in memory (/dev/shm) where the host has it, so that the files the
// layer keeps for the machine (printers, profiles, settings files) cost no
// disk writes per input.
//
// A harness that cannot set up what its inputs need (the sandbox, a printer,
// a session) stops with SetupFailed: a target that returned at once for
// every input would fuzz nothing while its runs and replays looked clean.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sandbox.h"

namespace kelpfuzz {

// The line tools/run-fuzz looks for in a target's log.
inline constexpr char kSetupFailedMark[] = "fuzz harness could not set up";

// The folder of the run's sandbox, removed when the harness stops.
inline std::string& LiveSandboxRoot() {
  static std::string root;
  return root;
}

[[noreturn]] inline void SetupFailed(const char* what) {
  std::fprintf(stderr, "%s: %s\n", kSetupFailedMark, what);
  std::fflush(stderr);
  std::error_code ec;
  if (!LiveSandboxRoot().empty()) std::filesystem::remove_all(LiveSandboxRoot(), ec);
  std::_Exit(3);
}

struct Sandbox {
  std::string root;
  // `name`: the folder's bare name without its unique tail ("kelp-ini-fuzz").
  explicit Sandbox(const char* name) {
    const std::string bare = name ? name : "";
    if (bare.empty() || bare.find('/') != std::string::npos)
      SetupFailed("a sandbox name must be a bare name");
    std::error_code ec;
    const std::string base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm/" : "/tmp/";
    std::string t = base + bare + "-XXXXXX";
    if (!mkdtemp(t.data())) SetupFailed("the sandbox folder was not made");
    if (!kelp::sandbox::SetRoot(t)) {
      std::filesystem::remove_all(t, ec);
      SetupFailed("the sandbox root was not taken");
    }
    root = kelp::sandbox::Root();
    LiveSandboxRoot() = t;
  }
  ~Sandbox() {
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
    LiveSandboxRoot().clear();
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
};

}  // namespace kelpfuzz
