// Commands of the command-line host.
#pragma once

#include <string>
#include <vector>

namespace kelphost {

struct Options {
  std::string bin_dir;              // folder of the built libraries
  std::vector<std::string> args;    // the command's own arguments
};

int RunExports(const Options& opt);
int RunDescribe(const Options& opt);

}  // namespace kelphost
