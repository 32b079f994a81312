/*
 * Gives each test a scratch folder and file helpers that take Windows paths, in two builds chosen
 * by the platform. Under Windows a path is used as it stands, so PutFile records what it writes in
 * put_ and TearDown deletes those files. Elsewhere SetUp makes the new folder root_ the sandbox's
 * root and paths are mapped through HostPath, so removing root_ takes the files with it.
 */
#include "tests/support/sandbox_test.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(_WIN32)
// Under Windows (and Wine) there is no sandbox: the test's files go to the
// machine itself, and each test removes the files it put there.
namespace kelptest {
namespace {
std::filesystem::path PathOf(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }
}  // namespace

bool RunningUnderWine() {
  // Wine's ntdll exports wine_get_version and Windows' own does not, so finding the export tells
  // them apart.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::string MakeTempDir(const char* prefix) {
  static unsigned counter = 0;
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id keeps test programs running side by side apart, and the counter separates
    // calls within one. A folder left by an earlier run makes create_directory return false, so in
    // process 412 a taken kelp-sandbox-412-1 leads to kelp-sandbox-412-2.
    std::filesystem::path p = base / (std::string(prefix) + "-" + std::to_string(GetCurrentProcessId()) +
                                      "-" + std::to_string(++counter));
    if (std::filesystem::create_directory(p, ec)) return p.string();
  }
  return std::string();
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

void SandboxTest::SetUp() {
  root_ = MakeTempDir("kelp-sandbox");
  ASSERT_FALSE(root_.empty());
}

void SandboxTest::TearDown() {
  std::error_code ec;
  // A path put twice is listed twice; its second removal finds nothing and does no harm.
  for (auto it = put_.rbegin(); it != put_.rend(); ++it) std::filesystem::remove(PathOf(*it), ec);
  put_.clear();
  RemoveTree(root_);
}

std::string SandboxTest::Host(const std::u16string& windows_path) const {
  return PathOf(windows_path).string();
}

void SandboxTest::PutFile(const std::u16string& windows_path, const std::string& bytes) {
  std::filesystem::path p = PathOf(windows_path);
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  put_.push_back(windows_path);
}

std::string SandboxTest::FileText(const std::u16string& windows_path) const {
  std::ifstream in(PathOf(windows_path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool SandboxTest::Exists(const std::u16string& windows_path) const {
  std::error_code ec;
  return std::filesystem::exists(PathOf(windows_path), ec);
}

}  // namespace kelptest
#else
#include <sys/stat.h>

namespace kelptest {

bool RunningUnderWine() { return false; }

std::string MakeTempDir(const char* prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
  char* made = ::mkdtemp(templ.data());
  return made ? std::string(made) : std::string();
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  // GoogleTest runs TearDown even after a fatal failure in SetUp, so the path can be empty here.
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

void SandboxTest::SetUp() {
  root_ = MakeTempDir("kelp-sandbox");
  ASSERT_FALSE(root_.empty());
  kelp::sandbox::ResetFacts();
  kelp::sandbox::SetUserLocale(kSandboxLocale);
  ASSERT_TRUE(kelp::sandbox::SetRoot(root_));
}

void SandboxTest::TearDown() {
  kelp::sandbox::ResetFacts();
  RemoveTree(root_);
}

std::string SandboxTest::Host(const std::u16string& windows_path) const {
  return kelp::sandbox::HostPath(windows_path);
}

void SandboxTest::PutFile(const std::u16string& windows_path, const std::string& bytes) {
  std::filesystem::path p = Host(windows_path);
  // A failed assertion leaves only PutFile; the calling test goes on, marked as failed.
  ASSERT_FALSE(p.empty());
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string SandboxTest::FileText(const std::u16string& windows_path) const {
  std::ifstream in(Host(windows_path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool SandboxTest::Exists(const std::u16string& windows_path) const {
  struct stat st;
  // A folder counts as existing too.
  return ::stat(Host(windows_path).c_str(), &st) == 0;
}

}  // namespace kelptest
#endif
