/*
 * Each path is a function-local static, built on first call, so returned references stay valid.
 */
#include "tests/support/build_paths.h"

namespace kelptest {

const std::string& SourceDir() {
  static const std::string dir = KELP_SOURCE_DIR;
  return dir;
}

const std::string& BinaryDir() {
  static const std::string dir = KELP_BINARY_DIR;
  return dir;
}

}  // namespace kelptest
