// kelphost: plays the printing system for the driver libraries on a sandbox
// folder that stands for a Windows machine.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/kelphost/commands.h"

namespace {
void Usage() {
  std::puts(
      "usage: kelphost [--bin DIR] COMMAND [ARGS]\n"
      "commands:\n"
      "  exports    which published functions each built library offers\n"
      "  describe   [FILE] what a model description holds (default: the sample model's)\n"
      "  main       the main job (what the README's first command runs)");
}

std::string ExeDir(const char* argv0) {
  std::string p = argv0;
  auto slash = p.rfind('/');
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}
}  // namespace

int main(int argc, char** argv) {
  kelphost::Options opt;
  opt.bin_dir = ExeDir(argv[0]);
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    if (std::strcmp(argv[i], "--bin") == 0 && i + 1 < argc) {
      opt.bin_dir = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0) {
      Usage();
      return 0;
    } else {
      Usage();
      return 2;
    }
  }
  std::string command = i < argc ? argv[i++] : "main";
  for (; i < argc; ++i) opt.args.push_back(argv[i]);

  if (command == "exports" || command == "main") return kelphost::RunExports(opt);
  if (command == "describe") return kelphost::RunDescribe(opt);
  Usage();
  return 2;
}
