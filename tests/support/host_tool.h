// The built host tool run on a sandbox folder, as a user runs it.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/sandbox_test.h"

namespace kelptest {

// What `kelphost --sandbox ROOT --locale en-US ARGS` prints on its standard
// output, and its exit status, as the tool itself gives them.
inline std::string RunHostTool(const std::string& root, const std::string& args, int* status) {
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

namespace main_job {

namespace fs = std::filesystem;

// The bytes of a file ("" when it cannot be read).
inline std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the main job's machine is made of: the host tool with the libraries
// and stand-ins it installs, the sample model's files, and the locale. A line
// per file (path, size, time written); any change makes the machine again.
inline std::string Inputs() {
  std::ostringstream out;
  out << "locale " << kSandboxLocaleName << "\n";
  auto add = [&out](const fs::path& dir, bool sharedLibrariesOnly) {
    std::vector<std::string> lines;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      const fs::path& p = it->path();
      if (sharedLibrariesOnly && p.extension() != ".so") continue;
      const auto written = fs::last_write_time(p, ec).time_since_epoch().count();
      lines.push_back(p.string() + " " + std::to_string(it->file_size(ec)) + " " + std::to_string(written));
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) out << line << "\n";
  };
  add(fs::path(KELP_BINARY_DIR) / "bin", false);
  add(fs::path(KELP_BINARY_DIR) / "standins", true);
  add(fs::path(KELP_SOURCE_DIR) / "models", false);
  return out.str();
}

// Copies a folder's tree with each file's bytes, modes and times written
// (the description cache, for one, compares the times of its files).
inline bool CopyTree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(from, ec)) {
    const fs::path target = to / e.path().filename();
    const fs::file_status st = e.symlink_status(ec);
    if (ec) return false;
    if (fs::is_symlink(st)) {
      fs::copy_symlink(e.path(), target, ec);
    } else if (fs::is_directory(st)) {
      fs::create_directory(target, e.path(), ec);
      if (ec || !CopyTree(e.path(), target)) return false;
    } else {
      fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing, ec);
    }
    if (ec) return false;
    if (!fs::is_symlink(st)) fs::last_write_time(target, fs::last_write_time(e.path(), ec), ec);
    if (ec) return false;
  }
  return !ec;
}

// Holds a lock file of the build tree: shared while a machine is copied out,
// alone while it is made.
class Lock {
 public:
  Lock(const fs::path& file, int how) : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    while (fd_ >= 0 && ::flock(fd_, how) != 0 && errno == EINTR) {
    }
  }
  ~Lock() {
    if (fd_ >= 0) ::close(fd_);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  int fd_;
};

// The folder the main job's machine is kept in, in the build tree.
inline fs::path Store() { return fs::path(KELP_BINARY_DIR) / "test-machines" / "main-job"; }

// The kept machine copied into `root`, with the job's output as it read on
// the folder it ran on; false when none is kept for these inputs.
inline bool CopyKept(const std::string& inputs, const std::string& root, std::string* text) {
  const fs::path store = Store();
  std::error_code ec;
  if (!fs::exists(store / "done", ec) || FileBytes(store / "inputs") != inputs) return false;
  if (!CopyTree(store / "machine", root)) return false;
  *text = FileBytes(store / "output");
  const std::string kept = (store / "machine").string();
  for (size_t at = text->find(kept); at != std::string::npos; at = text->find(kept, at + root.size()))
    text->replace(at, kept.size(), root);
  return true;
}

}  // namespace main_job

// The main job on the empty folder `root`. The job runs once for each state
// of its inputs (main_job::Inputs): the machine it leaves is kept in the
// build tree and each later caller gets a copy of it, with the output the job
// printed, read as if it had run on `root`. A job that fails is not kept, so
// each caller sees it fail.
inline std::string RunMainJob(const std::string& root, int* status) {
  namespace fs = std::filesystem;
  const fs::path store = main_job::Store();
  std::error_code ec;
  fs::create_directories(store.parent_path(), ec);
  const fs::path lockFile = store.parent_path() / "main-job.lock";
  const std::string inputs = main_job::Inputs();
  std::string text;
  {
    main_job::Lock shared(lockFile, LOCK_SH);
    if (main_job::CopyKept(inputs, root, &text)) {
      *status = 0;
      return text;
    }
  }
  main_job::Lock alone(lockFile, LOCK_EX);
  // Another test may have made it while this one waited.
  if (main_job::CopyKept(inputs, root, &text)) {
    *status = 0;
    return text;
  }
  fs::remove_all(store, ec);
  fs::create_directories(store / "machine", ec);
  int made = -1;
  const std::string output = RunHostTool((store / "machine").string(), "main", &made);
  if (made != 0) {
    fs::remove_all(store, ec);
    *status = made;
    return output;
  }
  std::ofstream(store / "output", std::ios::binary) << output;
  std::ofstream(store / "inputs", std::ios::binary) << inputs;
  std::ofstream(store / "done") << "";
  if (!main_job::CopyKept(inputs, root, &text)) {
    *status = -1;
    return "the main job's machine could not be copied into " + root + "\n" + output;
  }
  *status = 0;
  return text;
}

// What `kelphost --sandbox ROOT --locale en-US ARGS` prints on its standard
// output, and its exit status (the machine's locale as the tests state it,
// tests/support/sandbox_test.h). The main job on an empty folder is the set-up
// of most road tests: it comes from RunMainJob.
inline std::string RunHost(const std::string& root, const std::string& args, int* status) {
  std::error_code ec;
  if (args == "main" && std::filesystem::is_empty(root, ec) && !ec) return RunMainJob(root, status);
  return RunHostTool(root, args, status);
}

}  // namespace kelptest
