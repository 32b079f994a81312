// What the sample printer's pages show as a user walks them through the host
// tool: the controls of a switch follow it, the printer's lists name what the
// machine has, the font substitution shows its pairs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/host_tool.h"
#include "tests/support/sandbox_test.h"

namespace {

namespace fs = std::filesystem;

// The entries of a list or combo as the `show` number `n` printed them
// (`items=[a|b|c]`).
std::string ShownItems(const std::string& text, int n, int id) {
  std::istringstream in(text);
  int shows = -1;
  const std::string mark = " #" + std::to_string(id) + " ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#32770 ", 0) == 0) ++shows;
    if (shows != n || line.find(mark) == std::string::npos) continue;
    const size_t from = line.find("items=[");
    return from == std::string::npos ? std::string() : line.substr(from + 7, line.rfind(']') - from - 7);
  }
  return "(not shown)";
}

// How a control stood in the `show` number `n` (from 0) of a script's run:
// "enabled", "disabled" or "hidden" on the page in front, "missing" when that
// page has no such control.
std::string ShownState(const std::string& text, int n, int id) {
  std::istringstream in(text);
  int shows = -1;
  bool pageInFront = false;
  const std::string mark = " #" + std::to_string(id) + " ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#32770 ", 0) == 0) {
      ++shows;
      pageInFront = false;
      continue;
    }
    if (shows != n) continue;
    if (line.rfind("  #32770 ", 0) == 0) {
      pageInFront = line.find("] hidden") == std::string::npos;
      continue;
    }
    if (!pageInFront || line.rfind("    ", 0) != 0 || line.find(mark) == std::string::npos) continue;
    const std::string flags = line.substr(line.find(']'));
    if (flags.find(" hidden") != std::string::npos) return "hidden";
    return flags.find(" disabled") != std::string::npos ? "disabled" : "enabled";
  }
  return "missing";
}

class PageStatesRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = kelptest::MakeTempDir("kelp-page-states-road");
    ASSERT_FALSE(work_.empty());
    root_ = work_ + "/sandbox";
    fs::create_directories(root_);
    int status = -1;
    const std::string text = kelptest::RunHost(root_, "install \"KELP Sample\"", &status);
    ASSERT_EQ(status, 0) << text;
  }
  void TearDown() override { kelptest::RemoveTree(work_); }

  std::string Sheet(const std::string& script, const std::string& more) {
    const std::string file = work_ + "/script.txt";
    std::ofstream(file) << script;
    int status = -1;
    std::string text = kelptest::RunHost(root_, "sheet \"KELP Sample\" --script " + file + more, &status);
    EXPECT_EQ(status, 0) << text;
    return text;
  }

  std::string work_, root_;
};

// Each switch is off on a new printer: the controls that only mean something
// while it is on are greyed, and come to life when the user turns it on.
TEST_F(PageStatesRoad, TheControlsOfASwitchAreGreyedWhileItIsOff) {
  const struct {
    bool printerSheet;
    int page;
    int onOff;
    const char* what;
    std::vector<int> followers;
  } cases[] = {
      {false, 1, 2069, "Scale: its kind and \"Centre on page\"", {2070, 2075}},
      {false, 2, 2082, "Pages per sheet: the number of pages and the frame lines", {2083, 2084}},
      {false, 2, 2088, "Stamp or overlay: the stamp list and \"Edit...\"", {2089, 2090}},
      {true, 2, 2368, "Send a user code: the code and \"Change...\"", {2370, 2371}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string page = "page " + std::to_string(c.page) + "\n";
    const std::string text = Sheet(page + "show\nclick " + std::to_string(c.onOff) + "\nshow\ncancel\n",
                                   c.printerSheet ? " --printer" : "");
    EXPECT_EQ(ShownState(text, 0, c.onOff), "enabled") << text;
    for (int id : c.followers) {
      EXPECT_EQ(ShownState(text, 0, id), "disabled") << "control " << id << " while the switch is off";
      EXPECT_EQ(ShownState(text, 1, id), "enabled") << "control " << id << " once the switch is on";
    }
  }
}

// The printer sheet's tray list names the trays installed, as the document
// sheet's paper sources do, and a tray turned on in the options list joins
// it; the first tray holds the locale's paper (Letter here).
TEST_F(PageStatesRoad, TheTrayListNamesTheInstalledTrays) {
  // The third line of the options list, "Large capacity tray", clicked.
  const std::string text = Sheet("page 0\nshow\nclickat 2164 40 35\nshow\ncancel\n", " --printer");
  EXPECT_EQ(ShownItems(text, 0, 2166), "Tray 1|Tray 2|Bypass tray") << text;
  EXPECT_EQ(ShownItems(text, 1, 2166), "Tray 1|Tray 2|Large capacity tray|Bypass tray") << text;
  EXPECT_NE(text.find("ComboBox        2168 selection 3 (9 entries) shows \"Letter\""), std::string::npos)
      << text;
}

}  // namespace
