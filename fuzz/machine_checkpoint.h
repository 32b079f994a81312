// The files of a fuzz sandbox as they stood when a harness finished setting
// up (printers and their data, registry hives, profiles, settings files),
// put back after each input, so that what one input wrote is not what the
// next one reads. The layer's own caches follow the files by their inode,
// size and time, and each file is put back as a new file in its place; the
// stores' change count, which lets the layer skip that look, is raised after
// the files are back, so the caches let go of what they hold. Lock and
// kernel-object files belong to the handles the harness keeps open, and the
// change count to the layer: they are left alone.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace kelpfuzz {

class MachineCheckpoint {
 public:
  // Takes every file under `root` as it is now.
  void Take(const std::string& root);
  // Puts back every file that changed or went, and removes what was added.
  void Restore();

  struct Stamp {
    long long size = -1, sec = 0, nsec = 0, ino = 0;
    bool operator!=(const Stamp& o) const {
      return size != o.size || sec != o.sec || nsec != o.nsec || ino != o.ino;
    }
  };

 private:
  struct File {
    std::string path;
    std::string bytes;
    Stamp stamp;
  };
  struct Folder {
    std::string path;
    std::unordered_set<std::string> names;  // its files and folders
  };

  std::vector<File> files_;
  std::vector<Folder> folders_;
};

}  // namespace kelpfuzz
