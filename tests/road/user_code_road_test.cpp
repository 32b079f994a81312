// The printer's user code as a user sets it: the printer sheet's "User Code"
// page with "Send a user code" on and a code typed and confirmed through
// "Change...", then OK. The next printer sheet shows the code, a job printed
// afterwards (in another process) carries it, and no file of the machine
// holds it in the clear, as 8-bit text or as UTF-16. The code is the
// printer's: another user, who may only use the printer, sees the page
// read-only, changes nothing of it whatever he does on the sheet, and his
// jobs carry it too.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sandbox.h"
#include "tests/support/build_paths.h"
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
      root, "print \"KELP Sample\" " + kelptest::SourceDir() + "/models/SampleDocument.kps --out " + stream,
      &status);
  ASSERT_EQ(status, 0) << text;
  text = kelptest::RunHost(root, "decode " + stream + " --blocks", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find(std::string("@PJL SET USERCODE = \"") + kCode + "\""), std::string::npos)
      << text.substr(0, 3000);

  EXPECT_EQ(FilesHolding(root, kCode, start), "");
  EXPECT_NE(FilesHolding(root, "UserCodeString={M}", start), "") << "kept in its protected form";
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  std::filesystem::remove_all(out, ec);
}

class UserCodeRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = kelptest::MakeTempDir("kelp-usercode-others");
    out_ = kelptest::MakeTempDir("kelp-usercode-others-out");
    ASSERT_FALSE(root_.empty());
    ASSERT_FALSE(out_.empty());
    int status = -1;
    const std::string text = kelptest::RunHost(root_, "main", &status);
    ASSERT_EQ(status, 0) << text;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    std::filesystem::remove_all(out_, ec);
  }
  // The printer sheet run with a script (`more`: further arguments).
  std::string Sheet(const std::string& script, const std::string& more = "") {
    const std::string file = out_ + "/script.txt";
    std::ofstream(file) << script;
    int status = -1;
    const std::string text =
        kelptest::RunHost(root_, "sheet \"KELP Sample\" --printer --script " + file + more, &status);
    EXPECT_EQ(status, 0) << text;
    return text;
  }
  // The user code line of a job printed by the administrator, or by `user`,
  // on `printer`.
  std::string JobCode(const std::string& user = "", const std::string& printer = "KELP Sample") {
    const std::string stream = out_ + "/job.stream";
    int status = -1;
    std::string text = kelptest::RunHost(root_,
                                         "print \"" + printer + "\" " + kelptest::SourceDir() +
                                             "/models/SampleDocument.kps --out " + stream +
                                             (user.empty() ? "" : " --user " + user),
                                         &status);
    EXPECT_EQ(status, 0) << text;
    text = kelptest::RunHost(root_, "decode " + stream + " --blocks", &status);
    EXPECT_EQ(status, 0) << text;
    const size_t at = text.find("@PJL SET USERCODE");
    return at == std::string::npos ? "none"
                                   : text.substr(at, text.find('"', text.find('"', at) + 1) + 1 - at);
  }
  std::string root_, out_;
};

// The administrator sets the code; then another user tries every way the
// sheet offers to change it: "Send a user code" off, a code of his own
// through "Change...", a code typed into the page's field, and a sheet
// confirmed without a change. His page shows the code, read-only; nothing
// is changed; the administrator's sheet still shows her code, and her jobs
// and his carry it.
TEST_F(UserCodeRoadTest, TheAdministratorsCodeSurvivesAnotherUsersSheetAndGoesWithEveryJob) {
  const std::string line = std::string("@PJL SET USERCODE = \"") + kCode + "\"";
  std::string text =
      Sheet(std::string("page 2\nclick 2368\nclick 2371\ntype 2375 ") + kCode + "\nok\nclick 6\nok\n");
  ASSERT_NE(text.find(std::string("changed: KPD_kdmLogCode \"\" -> \"") + kCode + "\""), std::string::npos)
      << text;
  ASSERT_EQ(JobCode(), line);

  const struct {
    const char* what;
    const char* script;
  } tries[] = {
      {"\"Send a user code\" off", "page 2\nclick 2368\nok\n"},
      {"a code of his own", "page 2\nclick 2371\ntype 2375 11112222\nok\nclick 6\nok\n"},
      {"a code typed into the page", "page 2\ntype 2370 5555\nok\n"},
      {"nothing changed", "page 2\nok\n"},
  };
  for (const auto& t : tries) {
    SCOPED_TRACE(t.what);
    text = Sheet(std::string("page 2\nshow\n") + t.script, " --user Pat");
    for (const char* control : {"Button #2368 ", "Edit #2370 ", "Button #2371 "}) {
      const size_t at = text.find(control);
      ASSERT_NE(at, std::string::npos) << text;
      EXPECT_NE(text.substr(at, text.find('\n', at) - at).find(" disabled"), std::string::npos)
          << "read-only for him: " << text.substr(at, text.find('\n', at) - at);
    }
    EXPECT_NE(text.find(std::string("Edit #2370 \"") + kCode + "\""), std::string::npos)
        << "he sees the code";
    for (const char* changed : {"changed: KPD_kdmLogCode ", "changed: KPD_kdmLogCodeUse "})
      EXPECT_EQ(text.find(changed), std::string::npos) << text;
    EXPECT_EQ(JobCode("Pat"), line) << "his job";
  }
  text = Sheet("page 2\nshow\ncancel\n");
  EXPECT_NE(text.find("Button #2368 \"Send a user code\" [489x15] checked"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string("Edit #2370 \"") + kCode + "\""), std::string::npos) << text;
  EXPECT_EQ(JobCode(), line) << "her job";
}

// What the administrator meets on the page: "Send a user code" on without a
// code is not confirmed without a word; a code typed with letters keeps its
// digits; the question whether to send the code, closed with Escape, takes
// nothing and leaves the input open.
TEST_F(UserCodeRoadTest, TheUserCodePageTellsWhatIsMissingAndTakesOnlyWhatWasAnswered) {
  std::string text = Sheet("page 2\nclick 2368\nok\ncancel\n");
  EXPECT_NE(text.find("\"Enter a user code.\""), std::string::npos) << text;
  EXPECT_EQ(text.find("changed: KPD_kdmLogCodeUse"), std::string::npos) << text;

  text =
      Sheet("page 2\nclick 2368\nclick 2371\ntype 2375 12ab34\nshow\nok\nkey escape\nshow\ncancel\ncancel\n");
  EXPECT_NE(text.find("Edit #2375 \"1234\""), std::string::npos) << text;
  EXPECT_NE(text.find("shown 2 \"User Code\""), std::string::npos) << "the input is still open\n" << text;
  EXPECT_EQ(text.find("changed: KPD_kdmLogCode "), std::string::npos) << text;
}

// A printer installed with the family INI's batch settings, which give it a
// user code ("SetUserCode"): the code is the printer's, kept only protected,
// and the job printed next carries it. No file written since (the
// administrator's batch settings file, which names the same code, is his
// input) and no value of any printer's data holds it, as 8-bit text or as
// UTF-16; the printer's data keeps the job's code item emptied.
TEST_F(UserCodeRoadTest, ABatchInstallsCodeIsKeptOnlyProtected) {
  const std::string code = "12345678";  // the sample family INI's
  const auto start = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);
  int status = -1;
  std::string text = kelptest::RunHost(root_, "install \"KELP Front\" --batch", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_EQ(JobCode("", "KELP Front"), "@PJL SET USERCODE = \"" + code + "\"");

  std::string found;
  std::istringstream files(FilesHolding(root_, code, start));
  const std::string input = "/KC52BAT.kst";
  for (std::string file; std::getline(files, file);)
    if (file.size() < input.size() || file.compare(file.size() - input.size(), input.size(), input) != 0)
      found += file + "\n";
  EXPECT_EQ(found, "");
  EXPECT_NE(FilesHolding(root_, "UserCodeString={M}", start), "") << "kept in its protected form";

  ASSERT_TRUE(kelp::sandbox::SetRoot(root_));
  std::string wide;
  for (char c : code) wide.append({c, '\0'});
  bool emptied = false;
  for (const std::u16string& printer : kelp::sandbox::Printers())
    for (const kelp::sandbox::PrinterDataSetup& v : kelp::sandbox::PrinterData(printer)) {
      const std::string name(v.name.begin(), v.name.end());
      EXPECT_EQ(v.bytes.find(code), std::string::npos) << name;
      EXPECT_EQ(v.bytes.find(wide), std::string::npos) << name;
      if (printer == u"KELP Front" && v.name == u"kdmUserCode") emptied = v.bytes == std::string(9, '\0');
    }
  EXPECT_TRUE(emptied) << "the job's code item, emptied";
}

}  // namespace
