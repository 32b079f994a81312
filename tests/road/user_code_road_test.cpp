// The printer's user code as a user sets it: the printer sheet's "User Code"
// page with "Send a user code" on and a code typed and confirmed through
// "Change...", then OK. The next printer sheet shows the code, a job printed
// afterwards (in another process) carries it, and no file of the machine
// holds it in the clear, as 8-bit text or as UTF-16.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/host_tool.h"
#include "tests/support/sandbox_test.h"

namespace {

constexpr char kCode[] = "73915284";

// The files under `dir` whose bytes hold `code` as 8-bit text or as UTF-16.
// Only a file written since `since` can hold it (the machine's set-up copies
// keep their times), so the others are not read.
std::string FilesHolding(const std::filesystem::path& dir, const std::string& code,
                         std::filesystem::file_time_type since) {
  std::string wide;
  for (char c : code) wide.append({c, '\0'});
  std::string found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->last_write_time(ec) < since) continue;
    const std::string bytes = kelptest::FileBytes(it->path());
    if (bytes.find(code) != std::string::npos || bytes.find(wide) != std::string::npos)
      found += it->path().string() + "\n";
  }
  return found;
}

TEST(UserCodeRoad, ThePrintersCodeReachesTheNextSheetAndTheJobsAndNoFileInTheClear) {
  const std::string root = kelptest::MakeTempDir("kelp-usercode-road");
  const std::string out = kelptest::MakeTempDir("kelp-usercode-out");
  ASSERT_FALSE(root.empty());
  ASSERT_FALSE(out.empty());
  int status = -1;
  std::string text = kelptest::RunHost(root, "main", &status);
  ASSERT_EQ(status, 0) << text;
  // A margin for file systems that keep coarse times.
  const auto start = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);

  const std::string script = out + "/set.txt";
  std::ofstream(script) << "page 2\nclick 2368\nclick 2371\ntype 2375 " << kCode << "\nok\nclick 6\nok\n";
  text = kelptest::RunHost(root, "sheet \"KELP Sample\" --printer --script " + script, &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("changed: KPD_kdmLogCodeUse 0 -> 1"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string("changed: KPD_kdmLogCode \"\" -> \"") + kCode + "\""), std::string::npos)
      << text;

  const std::string reopen = out + "/show.txt";
  std::ofstream(reopen) << "page 2\nshow\ncancel\n";
  text = kelptest::RunHost(root, "sheet \"KELP Sample\" --printer --script " + reopen, &status);
  EXPECT_NE(text.find("Button #2368 \"Send a user code\" [489x15] checked"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string("Edit #2370 \"") + kCode + "\""), std::string::npos) << text;

  const std::string stream = out + "/job.stream";
  text = kelptest::RunHost(
      root, "print \"KELP Sample\" " KELP_SOURCE_DIR "/models/SampleDocument.kps --out " + stream, &status);
  ASSERT_EQ(status, 0) << text;
  text = kelptest::RunHost(root, "decode " + stream + " --blocks", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find(std::string("@PJL SET USERCODE = \"") + kCode + "\""), std::string::npos)
      << text.substr(0, 3000);

  EXPECT_EQ(FilesHolding(root, kCode, start), "");
  EXPECT_NE(FilesHolding(root, "UserCodeString={P}", start), "") << "kept in its protected form";
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  std::filesystem::remove_all(out, ec);
}

}  // namespace
