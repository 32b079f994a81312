#include "fuzz/machine_checkpoint.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace kelpfuzz {
namespace {

namespace fs = std::filesystem;

MachineCheckpoint::Stamp StampOf(const fs::path& p) {
  struct stat st {};
  MachineCheckpoint::Stamp s;
  if (::stat(p.c_str(), &st) != 0) return s;
  s.size = st.st_size;
  s.sec = st.st_mtim.tv_sec;
  s.nsec = st.st_mtim.tv_nsec;
  s.ino = static_cast<long long>(st.st_ino);
  return s;
}

// Every file and folder under the root but the lock and object folders.
template <class Visit>
void Walk(const std::string& root, Visit visit) {
  std::error_code ec;
  const fs::path kelp = fs::path(root) / ".kelp";
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.parent_path() == kelp && (p.filename() == "locks" || p.filename() == "objects")) {
      it.disable_recursion_pending();
      continue;
    }
    std::error_code e2;
    if (it->is_directory(e2))
      visit(p, true);
    else if (it->is_regular_file(e2))
      visit(p, false);
  }
}

}  // namespace

void MachineCheckpoint::Take(const std::string& root) {
  root_ = root;
  files_.clear();
  dirs_.clear();
  Walk(root_, [&](const fs::path& p, bool dir) {
    if (dir) {
      dirs_.insert(p.string());
      return;
    }
    File& f = files_[p.string()];
    std::ifstream in(p, std::ios::binary);
    f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f.stamp = StampOf(p);
  });
}

void MachineCheckpoint::Restore() {
  if (root_.empty()) return;
  auto put = [](const fs::path& p, File& f) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
    f.stamp = StampOf(p);
  };
  std::set<std::string> seen;
  std::vector<fs::path> added;
  Walk(root_, [&](const fs::path& p, bool dir) {
    const std::string key = p.string();
    if (dir) {
      if (!dirs_.count(key)) added.push_back(p);
      return;
    }
    auto it = files_.find(key);
    if (it == files_.end()) {
      added.push_back(p);
      return;
    }
    seen.insert(key);
    if (StampOf(p) != it->second.stamp) put(p, it->second);
  });
  std::error_code ec;
  for (const auto& p : added) fs::remove_all(p, ec);
  for (auto& [name, f] : files_)
    if (!seen.count(name)) {
      fs::create_directories(fs::path(name).parent_path(), ec);
      put(name, f);
    }
}

}  // namespace kelpfuzz
