// The feature modules' pages on the sample printer's sheets, through the host
// tool as a user walks them: each road ends with OK and is checked by the
// options the sheet says it changed and by what the printer, its data and the
// files of the sandbox hold afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/host_tool.h"
#include "tests/support/sandbox_test.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPrinter[] = "\"KELP Sample\"";

std::vector<std::string> LinesWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Every file under a folder whose bytes hold `needle`, as 8-bit or UTF-16 text.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& needle) {
  std::string wide;
  for (char c : needle) {
    wide.push_back(c);
    wide.push_back('\0');
  }
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find(needle) != std::string::npos || bytes.find(wide) != std::string::npos)
      found.push_back(it->path().string());
  }
  return found;
}

class FeaturePagesRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = kelptest::MakeTempDir("kelp-feature-road");
    ASSERT_FALSE(work_.empty());
    root_ = work_ + "/sandbox";
    fs::create_directories(root_);
    int status = -1;
    const std::string text = Host("main", &status);
    ASSERT_EQ(status, 0) << text;
  }
  void TearDown() override { kelptest::RemoveTree(work_); }

  std::string Host(const std::string& args, int* status) { return kelptest::RunHost(root_, args, status); }
  // The sheet run with a script of user steps; the script file lies outside
  // the sandbox.
  std::string Sheet(const std::string& script, const std::string& more, int* status) {
    const std::string file = work_ + "/script.txt";
    std::ofstream(file) << script;
    return Host(std::string("sheet ") + kPrinter + " --script " + file + more, status);
  }

  std::string work_, root_;
};

}  // namespace
