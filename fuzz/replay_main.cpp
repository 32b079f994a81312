// Plain driver for the fuzz targets: feeds every file of the given folders (or
// the given files) to LLVMFuzzerTestOneInput, to check the seed corpus under
// the sanitizers without a fuzzing run. Every input runs twice: all of them
// in order, then all of them in the opposite order; an input whose observed
// answers (fuzz/observe.h) differ between its two runs met state an earlier
// input left behind, and the replay fails. So does a run without any input,
// and a harness that could not set up (it stops the process itself).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/observe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

struct Input {
  std::string name;
  std::vector<char> bytes;
  uint64_t first = 0;
};

uint64_t Run(const Input& in) {
  kelpfuzz::TakeObservations();
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(in.bytes.data()), in.bytes.size());
  return kelpfuzz::TakeObservations();
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    if (std::filesystem::is_directory(p)) {
      std::vector<std::filesystem::path> here;
      for (auto& e : std::filesystem::recursive_directory_iterator(p))
        if (e.is_regular_file()) here.push_back(e.path());
      std::sort(here.begin(), here.end());
      files.insert(files.end(), here.begin(), here.end());
    } else if (std::filesystem::exists(p)) {
      files.push_back(p);
    } else {
      std::fprintf(stderr, "no such input: %s\n", argv[i]);
      return 1;
    }
  }
  std::vector<Input> inputs;
  for (const auto& p : files) {
    std::ifstream in(p, std::ios::binary);
    inputs.push_back(Input{p.string(), std::vector<char>(std::istreambuf_iterator<char>(in), {}), 0});
  }
  for (Input& in : inputs) in.first = Run(in);
  int differ = 0;
  for (auto it = inputs.rbegin(); it != inputs.rend(); ++it)
    if (Run(*it) != it->first) {
      std::fprintf(stderr, "%s: answered otherwise after other inputs ran (state left behind)\n",
                   it->name.c_str());
      ++differ;
    }
  std::printf("replayed %zu inputs twice\n", inputs.size());
  return inputs.empty() || differ ? 1 : 0;
}
