// Where this build's sources and outputs are: the sample files the tests
// read, the programs and modules they start or install. The two paths are
// compiled into build_paths.cpp alone, so that no other test file's compile
// depends on where the clone lies (a compiler cache shared by clones in
// other folders then finds them).
#pragma once

#include <string>

namespace kelptest {

// The source tree's root, without a closing slash.
const std::string& SourceDir();
// The build tree's root, without a closing slash.
const std::string& BinaryDir();

}  // namespace kelptest
