// The built host tool run on a sandbox folder, as a user runs it.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/support/sandbox_test.h"

namespace kelptest {

// What `kelphost --sandbox ROOT --locale en-US ARGS` prints on its standard
// output, and its exit status, as the tool itself gives them.
inline std::string RunHostTool(const std::string& root, const std::string& args, int* status) {
  const std::string cmd =
      BinaryDir() + "/bin/kelphost --sandbox " + root + " --locale " + kSandboxLocaleName + " " + args;
  FILE* out = popen(cmd.c_str(), "r");
  std::string text;
  if (!out) return text;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, out)) text.append(buf, n);
  *status = pclose(out);
  return text;
}

// The bytes of a file, read in one piece ("" when it cannot be read): a
// byte-wise read in the unoptimised test code takes seconds for a driver
// library's copy.
inline std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace kept_machine {

namespace fs = std::filesystem;

// What a set-up command's machine is made of: the command, the host tool
// with the libraries and stand-ins it installs, the sample model's files and
// the locale. A line per file (path, size, time written); any change makes
// the machine again.
inline std::string Inputs(const std::string& args) {
  std::ostringstream out;
  out << "command " << args << "\nlocale " << kSandboxLocaleName << "\n";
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
  add(fs::path(BinaryDir()) / "bin", false);
  add(fs::path(BinaryDir()) / "standins", true);
  add(fs::path(SourceDir()) / "models", false);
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

// The folder a command's machine is kept in, in the build tree: named after
// the command.
inline fs::path Store(const std::string& args) {
  std::string name;
  for (char c : args) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  if (name.size() > 40) name.resize(40);
  char hash[24];
  std::snprintf(hash, sizeof hash, "-%016zx", std::hash<std::string>{}(args));
  return fs::path(BinaryDir()) / "test-machines" / (name + hash);
}

// The kept machine copied into `root`, with the command's output as it read
// on the folder it ran on; false when none is kept for these inputs.
inline bool CopyKept(const fs::path& store, const std::string& inputs, const std::string& root,
                     std::string* text) {
  std::error_code ec;
  if (!fs::exists(store / "done", ec) || FileBytes(store / "inputs") != inputs) return false;
  if (!CopyTree(store / "machine", root)) return false;
  *text = FileBytes(store / "output");
  const std::string kept = (store / "machine").string();
  for (size_t at = text->find(kept); at != std::string::npos; at = text->find(kept, at + root.size()))
    text->replace(at, kept.size(), root);
  return true;
}

}  // namespace kept_machine

// The set-up commands whose machine is kept: the main job, and an install.
inline bool IsSetUpCommand(const std::string& args) {
  return args == "main" || args.rfind("install ", 0) == 0;
}

// A set-up command (the main job, an install) on the empty folder `root`. It
// runs once for each state of its inputs (kept_machine::Inputs): the machine
// it leaves is kept in the build tree and each later caller gets a copy of
// it, with the output the command printed, read as if it had run on `root`.
// A command that fails is not kept, so each caller sees it fail.
inline std::string RunSetUpOnce(const std::string& root, const std::string& args, int* status) {
  namespace fs = std::filesystem;
  const fs::path store = kept_machine::Store(args);
  std::error_code ec;
  fs::create_directories(store.parent_path(), ec);
  const fs::path lockFile = store.string() + ".lock";
  const std::string inputs = kept_machine::Inputs(args);
  std::string text;
  {
    kept_machine::Lock shared(lockFile, LOCK_SH);
    if (kept_machine::CopyKept(store, inputs, root, &text)) {
      *status = 0;
      return text;
    }
  }
  kept_machine::Lock alone(lockFile, LOCK_EX);
  // Another test may have made it while this one waited.
  if (kept_machine::CopyKept(store, inputs, root, &text)) {
    *status = 0;
    return text;
  }
  fs::remove_all(store, ec);
  fs::create_directories(store / "machine", ec);
  int made = -1;
  const std::string output = RunHostTool((store / "machine").string(), args, &made);
  if (made != 0) {
    fs::remove_all(store, ec);
    *status = made;
    return output;
  }
  std::ofstream(store / "output", std::ios::binary) << output;
  std::ofstream(store / "inputs", std::ios::binary) << inputs;
  std::ofstream(store / "done") << "";
  if (!kept_machine::CopyKept(store, inputs, root, &text)) {
    *status = -1;
    return "the kept machine could not be copied into " + root + "\n" + output;
  }
  *status = 0;
  return text;
}

// What `kelphost --sandbox ROOT --locale en-US ARGS` prints on its standard
// output, and its exit status (the machine's locale as the tests state it,
// tests/support/sandbox_test.h). The main job or an install on an empty
// folder, the set-up of the road tests, comes from RunSetUpOnce.
inline std::string RunHost(const std::string& root, const std::string& args, int* status) {
  std::error_code ec;
  if (IsSetUpCommand(args) && std::filesystem::is_empty(root, ec) && !ec)
    return RunSetUpOnce(root, args, status);
  return RunHostTool(root, args, status);
}

}  // namespace kelptest
