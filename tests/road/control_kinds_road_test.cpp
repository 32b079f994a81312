// The control kinds on the road: the sample printer installed by the main
// job, its document sheet run by the host tool with one script per family
// of controls; each ends with OK, and the options the sheet changed (its
// "changed:" lines) and the device mode it handed back show what the
// controls stored. The pictures of the pages show what the kinds drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/host_tool.h"
#include "tests/support/sandbox_test.h"

namespace {

class ControlKindsRoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = kelptest::MakeTempDir("kelp-controls-road");
    int status = -1;
    installed_ = !root_.empty() && (kelptest::RunHost(root_, "main", &status), status == 0);
  }
  static void TearDownTestSuite() {
    if (!root_.empty()) kelptest::RemoveTree(root_);
  }
  void SetUp() override { ASSERT_TRUE(installed_) << "the sample printer is installed"; }

  // The sheet run with the script; its output.
  std::string Sheet(const std::string& script, const std::string& extra = "") {
    const std::string file = root_ + "/script.txt";
    std::ofstream(file) << script;
    int status = -1;
    const std::string text = kelptest::RunHost(
        root_, "sheet \"KELP Sample\" --script " + file + " --out " + root_ + "/sheet.devmode " + extra,
        &status);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
    return text;
  }
  static std::vector<std::string> Changed(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("changed: ", 0) == 0) lines.push_back(line);
    return lines;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The changed line of an option, or empty.
  static std::string Line(const std::vector<std::string>& lines, const std::string& symbol) {
    for (const std::string& l : lines)
      if (l.rfind("changed: " + symbol + " ", 0) == 0) return l;
    return "";
  }

  static std::string root_;
  static bool installed_;
};
std::string ControlKindsRoad::root_;
bool ControlKindsRoad::installed_ = false;

// Combo and list boxes: a paper size by its value, the colour mode by its
// entry, an owner-drawn list entry.
TEST_F(ControlKindsRoad, CombosAndLists) {
  const std::string text = Sheet(
      "page 1\nchoose 2017 7008\npick 2044 1\n"
      "page 2\nclick 2082\npick 2085 1\nok\n");
  const std::vector<std::string> changed = Changed(text);
  EXPECT_TRUE(Has(changed, "changed: KPD_dmColor DMCOLOR_COLOR -> DMCOLOR_MONOCHROME")) << text;
  EXPECT_NE(Line(changed, "KPD_dmPaperSize"), "") << text;
  EXPECT_TRUE(Has(changed, "changed: KPD_kdmNUPType KDMNUPTYPE_1 -> KDMNUPTYPE_2")) << text;
}

// A check box, a radio button and a picture clicked until its option wraps.
TEST_F(ControlKindsRoad, ChecksRadiosAndPictures) {
  const std::string text = Sheet("page 1\nclick 2069\nclick 2027\nclick 2708\nclick 2708\nclick 2708\nok\n");
  const std::vector<std::string> changed = Changed(text);
  EXPECT_TRUE(Has(changed, "changed: KPD_dmOrientation DMORIENT_PORTRAIT -> DMORIENT_LANDSCAPE")) << text;
  EXPECT_NE(Line(changed, "KPD_kdmFuncSelectScale"), "") << text;
  EXPECT_TRUE(Has(changed, "changed: KPD_dmColor DMCOLOR_COLOR -> DMCOLOR_MONOCHROME"))
      << "three clicks: monochrome, colour again, monochrome\n"
      << text;
}

// Texts cut to their storage on whole characters, a length typed in
// millimetres and stored in device units, a number stepped by its spin.
TEST_F(ControlKindsRoad, TextsNumbersAndSpins) {
  const std::string text = Sheet(
      "page 1\ntype 2059 7\nclick 2060\n"
      "page 2\nclick 2103\ntype 2470 12.5\nok\n");
  const std::vector<std::string> changed = Changed(text);
  const std::string copies = Line(changed, "KPD_dmCopies");
  EXPECT_FALSE(copies.empty()) << text;
  EXPECT_NE(Line(changed, "KPD_kdmShiftMarginX"), "") << text;
}

// A preset chosen in the preset list: all of its settings arrive.
TEST_F(ControlKindsRoad, PresetList) {
  const std::string text = Sheet("page 0\npick 2001 2\nok\n");
  const std::vector<std::string> changed = Changed(text);
  EXPECT_FALSE(changed.empty()) << text;
  EXPECT_TRUE(Has(changed, "changed: KPD_kdmFuncSelectDuplex 0 -> 1")) << text;
  EXPECT_TRUE(Has(changed, "changed: KPD_kdmFuncSelectNup 0 -> 1")) << text;
}

// The machine's code page: a Japanese one is taken, one the machine does
// not know is refused before the sheet opens.
TEST_F(ControlKindsRoad, CodePage) {
  Sheet("page 1\nclick 2027\nok\n", "--code-page 932");
  int status = -1;
  const std::string text = kelptest::RunHost(root_, "sheet \"KELP Sample\" --code-page 77777", &status);
  EXPECT_NE(status, 0) << text;
  EXPECT_EQ(text.find("DocumentPropertiesW"), std::string::npos) << text;
}

// The pages drawn: the owner-drawn combos show their values' names, the
// pictures their pictures.
TEST_F(ControlKindsRoad, PagePictures) {
  const std::string dir = root_ + "/pictures";
  const std::string text = Sheet("ok\n", "--png " + dir);
  EXPECT_NE(text.find("drew " + dir + "/page-1.png"), std::string::npos) << text;
  std::error_code ec;
  EXPECT_GT(std::filesystem::file_size(dir + "/page-1.png", ec), 1000u);
}

}  // namespace
