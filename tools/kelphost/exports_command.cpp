// "kelphost exports": which published functions each built library offers.
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/kelphost/commands.h"

namespace kelphost {
namespace {
// Loads each library of a built-in table from the binary folder and prints which of its published
// names dlsym finds. The table is a static filled from published_exports.inc on first use, shared
// by RunExports and PublishedNames.
struct Published {
  const char* library;
  std::vector<const char*> names;
};
const std::vector<Published>& PublishedExports() {
  static const std::vector<Published> table = {
#include "published_exports.inc"
  };
  return table;
}
}  // namespace

// The result points into the static table, so the caller must not free it; null means the library
// is not listed.
const std::vector<const char*>* PublishedNames(const std::string& library) {
  for (const auto& lib : PublishedExports())
    if (library == lib.library) return &lib.names;
  return nullptr;
}

int RunExports(const Options& opt) {
  int failures = 0;
  for (const auto& lib : PublishedExports()) {
    std::string path = opt.bin_dir + "/" + lib.library + ".so";
    // RTLD_NOW resolves undefined functions at load, so a library with an unmet one fails here.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::printf("%s: cannot load (%s)\n", lib.library, dlerror());
      // Only a failed load makes the exit code 1; missing names are just listed.
      ++failures;
      continue;
    }
    std::vector<const char*> offered, missing;
    for (const char* name : lib.names) (dlsym(handle, name) ? offered : missing).push_back(name);
    std::printf("%s: %zu of %zu published functions\n", lib.library, offered.size(), lib.names.size());
    std::printf("  offers:");
    for (const char* n : offered) std::printf(" %s", n);
    std::printf("\n  not yet:");
    for (const char* n : missing) std::printf(" %s", n);
    std::printf("\n");
    dlclose(handle);
  }
  return failures == 0 ? 0 : 1;
}
}  // namespace kelphost
