// The built host tool run on a sandbox folder, as a user runs it.
#pragma once

#include <cstdio>
#include <string>

#include "tests/support/sandbox_test.h"

namespace kelptest {

// What `kelphost --sandbox ROOT --locale en-US ARGS` prints on its standard
// output, and its exit status (the machine's locale as the tests state it,
// tests/support/sandbox_test.h).
inline std::string RunHost(const std::string& root, const std::string& args, int* status) {
  const std::string cmd = std::string(KELP_BINARY_DIR) + "/bin/kelphost --sandbox " + root + " --locale " +
                          kSandboxLocaleName + " " + args;
  FILE* out = popen(cmd.c_str(), "r");
  std::string text;
  if (!out) return text;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, out)) text.append(buf, n);
  *status = pclose(out);
  return text;
}

}  // namespace kelptest
