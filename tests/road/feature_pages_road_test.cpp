// The feature modules' pages on the sample printer's sheets, through the host
// tool as a user walks them: each road ends with OK and is checked by the
// options the sheet says it changed and by what the printer, its data and the
// files of the sandbox hold afterwards.
#include <gtest/gtest.h>

#include <algorithm>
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

// True when a file's bytes hold `needle`, as 8-bit or UTF-16 text.
bool FileHolds(const fs::path& file, const std::string& needle) {
  std::string wide;
  for (char c : needle) {
    wide.push_back(c);
    wide.push_back('\0');
  }
  // Read a mebibyte at a time; the bytes kept from the piece before let a
  // text that spans two pieces be found.
  std::ifstream in(file, std::ios::binary);
  std::vector<char> piece(size_t{1} << 20);
  std::string window;
  while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
    window.append(piece.data(), static_cast<size_t>(in.gcount()));
    if (window.find(needle) != std::string::npos || window.find(wide) != std::string::npos) return true;
    if (window.size() > wide.size()) window.erase(0, window.size() - wide.size());
  }
  return false;
}

// Every file under a folder whose bytes hold `needle`.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& needle) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && FileHolds(it->path(), needle)) found.push_back(it->path().string());
  return found;
}

// The texts of a text field as each `show` of a script printed it:
// `Edit #ID "..."`, the text running over several lines.
std::vector<std::vector<std::string>> ShownTexts(const std::string& text, int id) {
  std::vector<std::vector<std::string>> shown;
  const std::string mark = "Edit #" + std::to_string(id) + " \"";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    const size_t from = at + mark.size(), to = text.find("\" [", from);
    if (to == std::string::npos) break;
    std::vector<std::string> lines;
    std::istringstream in(text.substr(from, to - from));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    shown.push_back(lines);
  }
  return shown;
}

// The lines of `after` that `before` lacks.
std::vector<std::string> NewLines(const std::vector<std::string>& before,
                                  const std::vector<std::string>& after) {
  std::vector<std::string> added;
  for (const std::string& line : after)
    if (!Has(before, line)) added.push_back(line);
  return added;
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

// An administrator changes the first tray's paper on the options page and an
// output tray's name: the printer's stored settings hold both, and the next
// sheet shows them. An ordinary user's same steps are refused: the page says
// why and nothing is stored.
TEST_F(FeaturePagesRoad, TrayPaperAndNameOnlyForAnAdministrator) {
  const std::string steps = "page 0\nchoose 2168 7011\npage 3\ntype 2193 Letterhead\nok\n";
  int status = -1;
  std::string text = Sheet(steps, " --printer --user Pat", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(
      text.find("\"Only an administrator of this printer can change its installed options and trays.\""),
      std::string::npos)
      << text;
  for (const std::string& line : LinesWith(text, "changed:"))
    EXPECT_EQ(line.find("Tray"), std::string::npos) << "an ordinary user stored " << line;

  text = Sheet(steps, " --printer", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("PrinterProperties: TRUE"), std::string::npos) << text;
  const std::vector<std::string> changed = LinesWith(text, "changed:");
  EXPECT_TRUE(Has(changed, "changed: KPD_kdmTray1Paper KDMTRAY1PAPER_LETTER -> KDMTRAY1PAPER_A5")) << text;
  EXPECT_TRUE(Has(changed, "changed: KPD_wdmPrintPostTray1Name \"\" -> \"Letterhead\"")) << text;
  EXPECT_EQ(text.find("message box"), std::string::npos) << text;

  // Read back: the next sheet opens on A5 (the second paper) and the name.
  text = Sheet("cancel\n", " --printer", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("ComboBox        2168 selection 1 "), std::string::npos) << text;
  EXPECT_NE(text.find("Edit            2193 \"Letterhead\""), std::string::npos) << text;
}

// A printer font chosen for the first TrueType face is kept as the printer's
// substitution and shown again by the next sheet.
TEST_F(FeaturePagesRoad, FontSubstitutionChangedAndReadBack) {
  int status = -1;
  const std::string count = std::string("get-data ") + kPrinter + " FontTableNum";
  const std::string before = Host(count, &status);
  std::string text = Sheet("page 1\npick 2384 3\nok\n", " --printer", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("PrinterProperties: TRUE"), std::string::npos) << text;
  const std::string after = Host(count, &status);
  EXPECT_EQ(status, 0) << after;
  EXPECT_NE(after, before) << "the printer's substitution table changed";
  // Read back: a sheet that changes nothing keeps the table as it is.
  text = Sheet("page 1\nok\n", " --printer", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("ListBox         2385 selection 0 (3 entries)"), std::string::npos) << text;
  EXPECT_EQ(Host(count, &status), after);
}

// Every face set to the first printer font leaves no pair to store: the
// printer keeps an empty table, not its default one, and the next sheet shows
// every face on that font.
TEST_F(FeaturePagesRoad, AnEmptiedFontTableIsStoredAsTheUserLeftIt) {
  int status = -1;
  std::string text = Sheet("page 1\ncancel\n", " --printer", &status);
  ASSERT_EQ(status, 0) << text;
  const size_t at = text.find("ListBox         2385 selection 0 (");
  ASSERT_NE(at, std::string::npos) << text;
  const int faces = std::stoi(text.substr(text.find('(', at) + 1));
  ASSERT_GT(faces, 0);
  std::string steps = "page 1\n";
  for (int i = 0; i < faces; ++i) steps += "pick 2385 " + std::to_string(i) + "\npick 2384 0\n";
  text = Sheet(steps + "ok\n", " --printer", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("PrinterProperties: TRUE"), std::string::npos) << text;
  const std::string count = std::string("get-data ") + kPrinter + " FontTableNum";
  const std::string stored = Host(count, &status);
  EXPECT_EQ(status, 0) << stored;
  EXPECT_NE(stored.find(" 0"), std::string::npos) << stored;
  // Read back: each face shows the first printer font, and a sheet that
  // changes nothing keeps the empty table.
  steps = "page 1\n";
  for (int i = 0; i < faces; ++i) steps += "pick 2385 " + std::to_string(i) + "\nshow\n";
  text = Sheet(steps + "ok\n", " --printer", &status);
  ASSERT_EQ(status, 0) << text;
  for (size_t from = text.find("ComboBox        2384 "); from != std::string::npos;
       from = text.find("ComboBox        2384 ", from + 1))
    EXPECT_EQ(text.compare(from, 33, "ComboBox        2384 selection 0 "), 0) << text.substr(from, 80);
  EXPECT_EQ(Host(count, &status), stored);
}

// The settings summaries follow the settings: the preset that keeps three
// changes of the basic page is summarised with exactly those three lines
// changed from the standard preset's (the maintenance dialog shows the preset
// in force), and the quality summary of the Print Quality page's "Status"
// button differs by the one line of the toner save switched on.
TEST_F(FeaturePagesRoad, SettingsSummariesListExactlyTheChanges) {
  int status = -1;
  std::string text =
      Sheet("page 1\npick 2007 1\npick 2064 1\npick 2044 1\nclick 2038\ntype 2452 Mine\nok\n", "", &status);
  ASSERT_EQ(status, 0) << text;
  ASSERT_EQ(LinesWith(text, "changed:").size(), 4u) << "three settings and the preset\n" << text;

  text = Sheet("page 1\nclick 2037\nshow\npick 2139 3\nclick 8\nclick 2037\nshow\nclick 8\ncancel\n", "",
               &status);
  ASSERT_EQ(status, 0) << text;
  std::vector<std::vector<std::string>> shown = ShownTexts(text, 2148);
  ASSERT_EQ(shown.size(), 2u) << text;
  EXPECT_GT(shown[0].size(), 10u) << text;
  EXPECT_EQ(NewLines(shown[0], shown[1]),
            (std::vector<std::string>{"Paper source: Tray 1", "Media type: Recycled paper",
                                      "Colour: Black and white"}))
      << text;
  EXPECT_EQ(NewLines(shown[1], shown[0]),
            (std::vector<std::string>{"Paper source: Auto", "Media type: Plain paper", "Colour: Colour"}))
      << text;

  // (Toner save switched on opens the density dialog: its OK keeps it.)
  text = Sheet("page 6\nclick 2137\nshow\nclick 1\nclick 2405\nclick 1\nclick 2137\nshow\nclick 1\ncancel\n",
               "", &status);
  ASSERT_EQ(status, 0) << text;
  shown = ShownTexts(text, 2248);
  ASSERT_EQ(shown.size(), 2u) << text;
  EXPECT_EQ(NewLines(shown[0], shown[1]), std::vector<std::string>{"Toner save: On"}) << text;
  EXPECT_EQ(NewLines(shown[1], shown[0]), std::vector<std::string>{"Toner save: Off"}) << text;
}

// The quality summary names every setting by its display text: a switch on
// or off, a choice by its name; a bare number is a level or a balance only.
TEST_F(FeaturePagesRoad, TheQualitySummaryShowsDisplayTextsNotStoredNumbers) {
  int status = -1;
  const std::string text = Sheet("page 6\nclick 2137\nshow\nclick 1\ncancel\n", "", &status);
  ASSERT_EQ(status, 0) << text;
  const std::vector<std::vector<std::string>> shown = ShownTexts(text, 2248);
  ASSERT_EQ(shown.size(), 1u) << text;
  EXPECT_GT(shown[0].size(), 5u) << text;
  const std::regex number(R"(\s*([^:]+): -?[0-9]+)");
  for (const std::string& line : shown[0]) {
    std::smatch m;
    if (!std::regex_match(line, m, number)) continue;
    const std::string label = m[1];
    EXPECT_TRUE(label == "Brightness" || label == "Contrast" || label == "Saturation" || label == "Red" ||
                label == "Green" || label == "Blue")
        << "\"" << line << "\" shows a stored number\n"
        << text;
  }
}

// An administrator locks the colour mode on the printer sheet: the options
// page's "Extensions" opens the advanced settings, whose "Limits Setting"
// opens the lock dialog with the values in force. The document sheet then
// shows the colour list greyed with the lock notice beside it, and choosing
// another colour changes nothing.
TEST_F(FeaturePagesRoad, ASettingLockShowsOnTheDocumentSheet) {
  const std::string tryColour = "page 1\npick 2044 1\nok\n";
  int status = -1;
  std::string text = Sheet("page 1\ncancel\n", "", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("ComboBox        2044 selection 0 (2 entries) shows \"Colour\" \n"), std::string::npos)
      << text;

  text = Sheet(
      "page 0\nclick 3206\nclick 3140\nclick 3153\nanswer ok\nclick 1\n"
      // The advanced settings have no buttons of their own: Enter
      // on a check box (clicked twice, so unchanged) closes them.
      "click 3210\nclick 3210\nkey enter\nok\n",
      " --printer", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("PrinterProperties: TRUE"), std::string::npos) << text;
  EXPECT_EQ(LinesWith(text, "changed:"),
            std::vector<std::string>{"changed: KPD_kdmLock001InfoBitColor 0 -> 1"})
      << text;
  EXPECT_NE(text.find("\"Every user's presets will take the locked values. Lock the settings?\", answered 1"),
            std::string::npos)
      << text;

  text = Sheet(tryColour, "", &status);
  ASSERT_EQ(status, 0) << text;
  // The notice icon is the static without an id right after the control.
  EXPECT_NE(text.find("ComboBox        2044 disabled selection 0 (2 entries) shows \"Colour\" \n"
                      "    Static             0 \n"),
            std::string::npos)
      << text;
  for (const std::string& line : LinesWith(text, "changed:"))
    EXPECT_EQ(line.find("dmColor"), std::string::npos) << "a locked colour was changed: " << line;
}

// A locked print chosen on the basic page, the job-type dialog opened from
// its button (the sample's button has no rules of its own) with a user id, a
// document name and a password, the password confirmed, and the job printed
// by the same application process: the device mode handed back carries
// neither the user id nor the password; they travel to the job through the
// job-control library, so the printed job's PJL carries the job type and the
// user id, and no file of the sandbox (printer data, settings, logs, the
// spooled job) holds the password. A confirmation that differs is refused
// and leaves the dialog open.
TEST_F(FeaturePagesRoad, LockedPrintKeepsThePasswordOutOfTheSandbox) {
  const std::string devmode = work_ + "/job.devmode", stream = work_ + "/job.stream";
  const std::string open = "page 1\nanswer ok\nchoose 2041 54\nclick 2042\n";
  const std::string typed = "type 2241 alice\ntype 2532 Quarterly\ntype 2245 86420135\nclick 1\n";
  int status = -1;
  std::string text = Sheet(open + typed + "type 2527 13572468\nclick 1\ncancel\ncancel\n", "", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("\"The passwords do not match. Enter the password again.\""), std::string::npos)
      << text;

  text = Sheet(open + typed + "type 2527 86420135\nclick 1\nok\n",
               " --out " + devmode + " --print " + kelptest::SourceDir() +
                   "/models/SampleDocument.kps --stream " + stream,
               &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  EXPECT_TRUE(Has(LinesWith(text, "changed:"),
                  "changed: KPD_kdmPrnMethod KDMPRNMETHOD_NORMAL -> KDMPRNMETHOD_SECURE"))
      << text;
  EXPECT_EQ(text.find("do not match"), std::string::npos) << "the confirmation matched\n" << text;
  for (const char* text : {"alice", "Quarterly", "86420135"}) EXPECT_FALSE(FileHolds(devmode, text)) << text;
  EXPECT_NE(text.find("printed \"KELP Sample Document\""), std::string::npos) << text;
  text = Host("decode " + stream + " --blocks", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("@PJL SET JOBTYPE = LOCKED"), std::string::npos) << text.substr(0, 3000);
  EXPECT_NE(text.find("@PJL SET USERID = \"alice\""), std::string::npos) << text.substr(0, 3000);
  EXPECT_TRUE(FilesHolding(root_, "86420135").empty()) << FilesHolding(root_, "86420135")[0];
}

}  // namespace
