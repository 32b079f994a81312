#include "tests/support/sandbox_test.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelptest {

std::string MakeTempDir(const char* prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  char* made = ::mkdtemp(templ.data());
  return made ? std::string(made) : std::string();
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

void SandboxTest::SetUp() {
  root_ = MakeTempDir("kelp-sandbox");
  ASSERT_FALSE(root_.empty());
  kelp::sandbox::ResetFacts();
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
  return ::stat(Host(windows_path).c_str(), &st) == 0;
}

}  // namespace kelptest
