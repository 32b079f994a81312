// The custom-size list's road through the host tool on the sample printer:
// the Settings page's "Custom Size" button opens the list, its "Unit" button
// the display-unit dialog. A 100 x 150 mm size is saved under a name and
// confirmed with the sheet's OK (the model INI holds it in 1/1200 inch); the
// next sheet shows the list in inches, the entry chosen, and keeps the stored
// size as it was; a cancelled list dialog stores nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tests/support/host_tool.h"
#include "tests/support/sandbox_test.h"

namespace {

// 100 x 150 mm in 1/1200 inch, truncated.
constexpr const char* kWidth100mm = "4724";
constexpr const char* kLength150mm = "7086";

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

class CustomSizeRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = kelptest::MakeTempDir("kelp-custom-size-road");
    ASSERT_FALSE(root_.empty());
    int status = -1;
    const std::string text = kelptest::RunHost(root_, "main", &status);
    ASSERT_EQ(status, 0) << text;
    // "  model INI <path> [<section>]"
    const std::string mark = "  model INI ";
    const size_t at = text.find(mark);
    ASSERT_NE(at, std::string::npos) << text;
    const size_t end = text.find(" [", at);
    ini_ = text.substr(at + mark.size(), end - at - mark.size());
  }
  void TearDown() override { kelptest::RemoveTree(root_); }

  std::string Sheet(const std::string& script) {
    const std::string file = root_ + "/script.txt";
    std::ofstream(file) << script;
    int status = -1;
    const std::string text = kelptest::RunHost(root_, "sheet \"KELP Sample\" --script " + file, &status);
    EXPECT_EQ(status, 0) << text;
    return text;
  }
  // A key of the model INI's custom-size entry n (section "FreeSize<n>us").
  std::string Entry(int n, const std::string& key) {
    EXPECT_TRUE(kelp::sandbox::SetRoot(root_));
    const std::string section = "FreeSize" + std::to_string(n) + "us";
    std::u16string file(ini_.begin(), ini_.end()), s(section.begin(), section.end()),
        k(key.begin(), key.end());
    WCHAR out[1025] = {};
    GetPrivateProfileStringW(reinterpret_cast<LPCWSTR>(s.c_str()), reinterpret_cast<LPCWSTR>(k.c_str()),
                             TEXT(""), out, 1025, reinterpret_cast<LPCWSTR>(file.c_str()));
    std::string text;
    for (const WCHAR* p = out; *p; ++p) text += static_cast<char>(*p);
    return text;
  }

  std::string root_, ini_;
};

// The sample printer shows inches (an en-US machine): the list is turned to
// millimetres first, entry 1 becomes "Photo" of 100 x 150 mm.
TEST_F(CustomSizeRoad, SizeSavedInMillimetresThenShownInInches) {
  std::string text = Sheet(
      "page 7\nclick 2158\n"
      "click 2366\nclick 2182\nok\n"  // the unit dialog: millimetre
      "pick 2364 1\ntype 2365 Photo\ntype 2224 100\ntype 2220 150\nkey tab\nok\n"
      "ok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  EXPECT_TRUE(Has(LinesWith(text, "changed:"), "changed: KPD_kdmDspUnit KDMDSPUNIT_INCH -> KDMDSPUNIT_MM"))
      << text;
  EXPECT_EQ(Entry(1, "wdmFreeSizeName"), "Photo");
  EXPECT_EQ(Entry(1, "wdmFreeSizeWidth"), kWidth100mm);
  EXPECT_EQ(Entry(1, "wdmFreeSizeLength"), kLength150mm);
  const std::string neighbour = Entry(2, "wdmFreeSizeName");
  EXPECT_FALSE(neighbour.empty());

  // The next sheet starts from the printer's own settings, in inches: the
  // entry chosen in the list, shown in inch fields and confirmed; the stored
  // size does not drift through them.
  text = Sheet("page 7\nclick 2158\npick 2364 1\nclick 2366\nclick 2183\nok\nok\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  for (const std::string& line : LinesWith(text, "changed:"))
    EXPECT_EQ(line.find("KPD_kdmDspUnit"), std::string::npos) << line;
  EXPECT_EQ(Entry(1, "wdmFreeSizeName"), "Photo");
  EXPECT_EQ(Entry(1, "wdmFreeSizeWidth"), kWidth100mm);
  EXPECT_EQ(Entry(1, "wdmFreeSizeLength"), kLength150mm);
  EXPECT_EQ(Entry(2, "wdmFreeSizeName"), neighbour);
}

// A list dialog cancelled after a change, and a unit dialog cancelled: the
// entry and the display unit stay as they were, whatever the sheet's OK.
TEST_F(CustomSizeRoad, CancelledDialogsStoreNothing) {
  const std::string name = Entry(2, "wdmFreeSizeName");
  const std::string width = Entry(2, "wdmFreeSizeWidth");
  ASSERT_FALSE(name.empty());
  const std::string text = Sheet(
      "page 7\nclick 2158\nclick 2366\nclick 2182\ncancel\n"
      "pick 2364 2\ntype 2365 Gone\ncancel\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  for (const std::string& line : LinesWith(text, "changed:"))
    EXPECT_EQ(line.find("KPD_kdmDspUnit"), std::string::npos) << line;
  EXPECT_EQ(Entry(2, "wdmFreeSizeName"), name);
  EXPECT_EQ(Entry(2, "wdmFreeSizeWidth"), width);
}

}  // namespace
