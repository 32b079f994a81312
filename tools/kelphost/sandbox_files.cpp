/*
 * Puts a file in place in two steps: a byte comparison that can end the work at once, then a copy
 * to a neighbouring name that a rename moves over the target.
 */
#include "tools/kelphost/sandbox_files.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace kelphost {
namespace {

// The two files hold the same bytes (read a piece at a time).
bool SameBytes(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const auto size = fs::file_size(a, ec);
  // A missing target gives an error here, so it counts as different and the copy goes ahead.
  if (ec || fs::file_size(b, ec) != size || ec) return false;
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  if (!x || !y) return false;
  std::vector<char> p(size_t{1} << 16), q(p.size());
  while (x && y) {
    x.read(p.data(), static_cast<std::streamsize>(p.size()));
    y.read(q.data(), static_cast<std::streamsize>(q.size()));
    if (x.gcount() != y.gcount() || !std::equal(p.begin(), p.begin() + x.gcount(), q.begin())) return false;
  }
  return x.eof() && y.eof();
}

}  // namespace

bool PutSandboxFile(const fs::path& from, const fs::path& to, std::error_code& ec) {
  ec.clear();
  if (SameBytes(from, to)) return true;
  fs::path part = to;
  // The part file lies in the target's own folder, so the rename need not cross file systems.
  part += ".part-" + std::to_string(::getpid());
  std::error_code ignored;
  if (!fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec) ||
      (fs::rename(part, to, ec), ec)) {
    fs::remove(part, ignored);
    if (!ec) ec = std::make_error_code(std::errc::io_error);
    return false;
  }
  return true;
}

}  // namespace kelphost
