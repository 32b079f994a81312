// The main job's machine in this process: the sample printer installed by
// the host tool's main job (with its presets and data) in a folder of its
// own, made this process's sandbox, with the driver's caches, locks and
// seams started as a loaded driver library starts them; and its end. For a
// suite that keeps one machine for all its tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/assembly/context_cache.h"
#include "common/context/context_seams.h"
#include "common/description/description_cache.h"
#include "common/sys/locks.h"
#include "common/sys/os_version.h"
#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "tests/support/host_tool.h"
#include "tests/support/sandbox_test.h"

namespace kelptest {

// The machine in a new folder named after `name`; the folder, or empty
// (with the test failed) when the main job or the sandbox failed.
inline std::string StartSampleMachine(const char* name) {
  std::string root = MakeTempDir(name);
  int status = -1;
  const std::string out = root.empty() ? std::string() : RunHost(root, "main", &status);
  if (status != 0 || !kelp::sandbox::SetRoot(root)) {
    ADD_FAILURE() << "the main job made the sample machine in " << root << ":\n" << out;
    if (!root.empty()) RemoveTree(root);
    return std::string();
  }
  kelp::sandbox::ResetFacts();
  kelp::sandbox::SetUserLocale(kSandboxLocale);
  CtxCacheInit();
  SysInitLocks();
  SysResetCachedOsFacts();
  CtxSeams() = CtxDefaultSeams();
  kelp::sandbox::SetTickCount(100000);
  return root;
}

// Lets the caches and locks go and removes the machine's folder.
inline void EndSampleMachine(const std::string& root) {
  CtxCacheExpire(TRUE);
  DescCacheFreeAll();
  SysDeleteLocks();
  kelp::sandbox::ui::Reset();
  if (!root.empty()) RemoveTree(root);
}

}  // namespace kelptest
