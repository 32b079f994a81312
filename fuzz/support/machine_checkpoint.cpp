#include "fuzz/machine_checkpoint.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/sandbox.h"

namespace kelpfuzz {
namespace {

namespace fs = std::filesystem;

MachineCheckpoint::Stamp StampOf(const char* path) {
  struct stat st {};
  MachineCheckpoint::Stamp s;
  if (::stat(path, &st) != 0) return s;
  s.size = st.st_size;
  s.sec = st.st_mtim.tv_sec;
  s.nsec = st.st_mtim.tv_nsec;
  s.ino = static_cast<long long>(st.st_ino);
  return s;
}

// The folders whose files are the handles' own, and the stores' change
// count, which the layer's mapping of it keeps counting.
bool LeftAlone(const fs::path& p, const fs::path& root) {
  return p.parent_path() == root / ".kelp" &&
         (p.filename() == "locks" || p.filename() == "objects" || p.filename() == "generation");
}

}  // namespace

void MachineCheckpoint::Take(const std::string& root) {
  files_.clear();
  folders_.clear();
  std::vector<fs::path> pending{fs::path(root)};
  while (!pending.empty()) {
    const fs::path dir = pending.back();
    pending.pop_back();
    Folder folder{dir.string(), {}};
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      folder.names.insert(e.path().filename().string());
      std::error_code e2;
      if (e.is_directory(e2)) {
        if (!LeftAlone(e.path(), root)) pending.push_back(e.path());
      } else if (e.is_regular_file(e2) && !LeftAlone(e.path(), root)) {
        std::ifstream in(e.path(), std::ios::binary);
        File f{e.path().string(), std::string(std::istreambuf_iterator<char>(in), {}), {}};
        f.stamp = StampOf(f.path.c_str());
        files_.push_back(std::move(f));
      }
    }
    folders_.push_back(std::move(folder));
  }
}

void MachineCheckpoint::Restore() {
  // What was added since: removed, folders with all they hold.
  for (const Folder& folder : folders_) {
    DIR* d = ::opendir(folder.path.c_str());
    if (!d) continue;
    std::vector<std::string> added;
    while (const dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2]))) continue;
      if (!folder.names.count(e->d_name)) added.push_back(folder.path + "/" + e->d_name);
    }
    ::closedir(d);
    std::error_code ec;
    for (const std::string& p : added) fs::remove_all(p, ec);
  }
  // What changed or went: written again as it was, as a new file put in its
  // place (as the layer writes its stores). The layer's caches know a file by
  // its inode, size and time; written over in place, a file put back to the
  // size it had within the clock's tick of the write before would keep the
  // cache of what the last input wrote.
  for (File& f : files_) {
    if (!(StampOf(f.path.c_str()) != f.stamp)) continue;
    std::error_code ec;
    fs::create_directories(fs::path(f.path).parent_path(), ec);
    const std::string fresh = f.path + ".checkpoint";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) continue;
    bool whole = true;
    for (size_t at = 0; at < f.bytes.size();) {
      const ssize_t n = ::write(fd, f.bytes.data() + at, f.bytes.size() - at);
      if (n <= 0) {
        whole = false;
        break;
      }
      at += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!whole || ::rename(fresh.c_str(), f.path.c_str()) != 0) {
      ::unlink(fresh.c_str());
      continue;
    }
    f.stamp = StampOf(f.path.c_str());
  }
  // The layer gives its stores' kept readings without a look at the files
  // while its change count stays; files put back behind its back raise it.
  kelp::sandbox::NoteFilesChangedOutside();
}

}  // namespace kelpfuzz
