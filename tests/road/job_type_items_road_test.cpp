// Every job type of the sample's job-type list that asks for more (a locked
// print's password, a sample or held print's user ID) over the roads a job
// takes: the sheet's own print, the device mode the sheet handed back
// printed by another process (as the spooler renders), the printer's
// defaults printed, another user's print, and the job type locked by the
// administrator. Each command of the host tool is a process of its own. The
// job items travel through the job-control library of the sample install,
// which keeps them per user and printer, protected, for every process of
// that user: a job of that user carries them on every road; another user's
// job, which has none, never goes out as a job type nothing can release (it
// goes as a normal job), unless the administrator locked the job type: then
// it is refused with a word why, until that user gives his own items on his
// sheet. No file of the machine holds an item in the clear.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/support/host_tool.h"
#include "tests/support/sandbox_test.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPrinter[] = "\"KELP Sample\"";

struct JobType {
  const char* name;
  int choice;            // the Basic page's job-type entry
  const char* jobType;   // the JOBTYPE word
  const char* password;  // typed and confirmed; none: the job type asks for none
  const char* userId;    // typed in the job type's details
  const char* bobsItem;  // what another user gives on his own sheet
};

// The job type's details, opened from the Basic page's button, typed and
// confirmed; `choose`: the job type is picked first.
std::string DetailSteps(const JobType& t, const char* password, const char* userId, bool choose) {
  std::string s = "page 1\nanswer ok\n";
  if (choose) s += "choose 2041 " + std::to_string(t.choice) + "\n";
  s += "click 2042\ntype 2241 " + std::string(userId) + "\n";
  if (t.password) s += "type 2245 " + std::string(password) + "\nclick 1\ntype 2527 " + password + "\n";
  return s + "click 1\nok\n";
}

// The job type, password and user ID lines of a decoded stream, in order,
// without their line end ("<0D0A>") and the blank before it.
std::vector<std::string> ItemLines(const std::string& decoded) {
  std::vector<std::string> lines;
  static const std::regex line(R"(@PJL SET (JOBTYPE|JOBPASSWORD|USERID) = [^<\r\n]*)");
  for (auto it = std::sregex_iterator(decoded.begin(), decoded.end(), line); it != std::sregex_iterator();
       ++it) {
    std::string l = it->str();
    while (!l.empty() && l.back() == ' ') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

std::vector<std::string> Expected(const char* jobType, const char* password, const char* userId) {
  std::vector<std::string> lines;
  if (userId) lines.push_back(std::string("@PJL SET USERID = \"") + userId + "\"");
  lines.push_back(std::string("@PJL SET JOBTYPE = ") + jobType);
  if (password) lines.push_back(std::string("@PJL SET JOBPASSWORD = \"") + password + "\"");
  return lines;
}

// True when a file under `dir` holds `text` as 8-bit or UTF-16 text.
std::string FilesHolding(const std::string& dir, const std::string& text) {
  std::string wide;
  for (char c : text) wide.append({c, '\0'});
  std::string found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string bytes = kelptest::FileBytes(it->path());
    if (bytes.find(text) != std::string::npos || bytes.find(wide) != std::string::npos)
      found += it->path().string() + "\n";
  }
  return found;
}

class JobTypeItemsRoad : public ::testing::TestWithParam<JobType> {
 protected:
  void SetUp() override {
    work_ = kelptest::MakeTempDir("kelp-job-items");
    ASSERT_FALSE(work_.empty());
    root_ = work_ + "/sandbox";
    fs::create_directories(root_);
    int status = -1;
    const std::string text = Host("main", &status);
    ASSERT_EQ(status, 0) << text;
  }
  void TearDown() override { kelptest::RemoveTree(work_); }

  std::string Host(const std::string& args, int* status) { return kelptest::RunHost(root_, args, status); }
  std::string Sheet(const std::string& script, const std::string& more) {
    const std::string file = work_ + "/script.txt";
    std::ofstream(file) << script;
    int status = -1;
    const std::string text = Host(std::string("sheet ") + kPrinter + " --script " + file + more, &status);
    EXPECT_EQ(status, 0) << text;
    return text;
  }
  // The item lines of the stream at `stream`, decoded.
  std::vector<std::string> Decoded(const std::string& stream) {
    int status = -1;
    const std::string text = Host("decode " + stream + " --blocks", &status);
    EXPECT_EQ(status, 0) << text;
    return ItemLines(text);
  }
  // The item lines of a print of the sample document (`more`: the print's
  // further arguments); {"refused"} when the print failed, and then `error`
  // holds what the host tool said.
  std::vector<std::string> Print(const std::string& more, std::string* error = nullptr,
                                 const std::string& printer = kPrinter) {
    const std::string stream = work_ + "/job.stream";
    fs::remove(stream);
    int status = -1;
    const std::string text = Host("print " + printer + " " + kelptest::SourceDir() +
                                      "/models/SampleDocument.kps --out " + stream + more + " 2>&1",
                                  &status);
    if (error) *error = status == 0 ? "" : text;
    if (status != 0) return {"refused"};
    return Decoded(stream);
  }

  std::string work_, root_;
};

TEST_P(JobTypeItemsRoad, EveryRoadCarriesTheUsersItemsOrNeverSendsTheJobTypeWithoutThem) {
  const JobType& t = GetParam();
  const std::string devmode = work_ + "/sheet.devmode", stream = work_ + "/sheet.stream";
  const std::vector<std::string> hers = Expected(t.jobType, t.password, t.userId);

  // The sheet's own print: the application prints after its print dialog.
  std::string text = Sheet(DetailSteps(t, t.password, t.userId, true),
                           " --out " + devmode + " --print " + kelptest::SourceDir() +
                               "/models/SampleDocument.kps --stream " + stream);
  ASSERT_NE(text.find("(IDOK)"), std::string::npos) << text;
  EXPECT_EQ(Decoded(stream), hers) << "the sheet's own print";

  // The device mode handed back, printed by another process; the printer's
  // defaults (the job type the sheet stored); both as her jobs.
  EXPECT_EQ(Print(" --devmode " + devmode), hers) << "the handed-back device mode in another process";
  EXPECT_EQ(Print(""), hers) << "the printer's defaults";

  // Another user has no items of his own: his job is a normal job, with
  // neither her password nor her user ID.
  EXPECT_EQ(Print(" --user bob"), Expected("NORMAL", nullptr, nullptr)) << "another user's print";
  EXPECT_EQ(Print(" --user bob --devmode " + devmode), Expected("NORMAL", nullptr, nullptr))
      << "another user printing her device mode";

  // Nothing she typed lies in a file of the machine in the clear.
  for (const char* item : {t.password, t.userId})
    if (item) {
      EXPECT_EQ(FilesHolding(root_, item), "") << item;
    }
}

// The administrator locks the job type (Setting Locks, the values in force):
// another user's job without items is refused, saying what it lacks, and
// never printed openly; once he gives his own on his sheet, his jobs carry
// them, and hers still carry hers.
TEST_P(JobTypeItemsRoad, ALockedJobTypeIsRefusedWithoutItsItemsAndNeverPrintedOpenly) {
  const JobType& t = GetParam();
  std::string text = Sheet(DetailSteps(t, t.password, t.userId, true), "");
  ASSERT_NE(text.find("(IDOK)"), std::string::npos) << text;
  text = Sheet(
      "page 0\nclick 3206\nclick 3140\nclick 3143\nanswer ok\nclick 1\nclick 3210\nclick 3210\nkey "
      "enter\nok\n",
      " --printer");
  ASSERT_NE(text.find("changed: KPD_kdmLock000InfoBitPrintType 0 -> 1"), std::string::npos) << text;

  std::string error;
  EXPECT_EQ(Print(" --user bob", &error), std::vector<std::string>{"refused"}) << "another user's print";
  EXPECT_NE(error.find("refused"), std::string::npos) << error;
  EXPECT_NE(error.find(t.password ? "Enter a password for a locked print" : "Enter a user ID"),
            std::string::npos)
      << error;

  text = Sheet(DetailSteps(t, t.bobsItem, t.bobsItem, false), " --user bob");
  ASSERT_NE(text.find("(IDOK)"), std::string::npos) << text;
  EXPECT_EQ(Print(" --user bob"), Expected(t.jobType, t.password ? t.bobsItem : nullptr, t.bobsItem))
      << "his print after his sheet";
  EXPECT_EQ(Print(""), Expected(t.jobType, t.password, t.userId)) << "her print";
}

// Her items are the printer's, not its name's: renamed, the printer keeps
// them; a new printer given the old name finds none of them (her device mode
// printed there goes as a normal job, without her password).
class JobItemsOfAPrinter : public JobTypeItemsRoad {};

TEST_F(JobItemsOfAPrinter, GoWithItThroughARenameAndNeverToANewPrinterOfItsOldName) {
  const JobType t{"Locked", 54, "LOCKED", "86420135", "alice", "13572468"};
  const std::string devmode = work_ + "/sheet.devmode";
  std::string text = Sheet(DetailSteps(t, t.password, t.userId, true), " --out " + devmode);
  ASSERT_NE(text.find("(IDOK)"), std::string::npos) << text;
  int status = -1;
  text = Host(std::string("rename ") + kPrinter + " \"KELP Renamed\"", &status);
  ASSERT_EQ(status, 0) << text;
  text = Host(std::string("install ") + kPrinter, &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_EQ(Print(" --devmode " + devmode, nullptr, "\"KELP Renamed\""),
            Expected(t.jobType, t.password, t.userId))
      << "the renamed printer";
  EXPECT_EQ(Print(" --devmode " + devmode), Expected("NORMAL", nullptr, nullptr))
      << "a new printer of the old name";
}

INSTANTIATE_TEST_SUITE_P(JobTypes, JobTypeItemsRoad,
                         ::testing::Values(JobType{"Locked", 54, "LOCKED", "86420135", "alice", "13572468"},
                                           JobType{"Sample", 55, "SAMPLE", nullptr, "walker", "bobby"},
                                           JobType{"Held", 56, "HOLD", nullptr, "walker", "bobby"}),
                         [](const ::testing::TestParamInfo<JobType>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
