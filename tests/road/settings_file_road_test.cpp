// Settings files from one printer to another through the host tool: the
// sample printer's document sheet goes monochrome and two-sided and saves
// its settings through the settings-file manager of the Other page; a second
// printer of the driver loads that file as a preset from the preset list's
// maintenance dialog, renames it and takes it into force (its `changed:`
// lines and the model INI's preset list), the chosen file only read. A
// damaged file chosen there is refused with its message, and the list and
// settings stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/host_tool.h"
#include "tests/support/sheet_road.h"

namespace {

using kelptest::LinesWith;

constexpr const char* kOffice = "KELP Office";

class SettingsFileRoad : public kelptest::SheetRoad {
 protected:
  void SetUp() override {
    Install("kelp-settings-file-road");
    int status = -1;
    const std::string text = kelptest::RunHost(root_, std::string("install \"") + kOffice + "\"", &status);
    ASSERT_EQ(status, 0) << text;
    // The user's folder for settings files: C:\kst of the sandbox.
    std::filesystem::create_directories(std::filesystem::path(root_) / "C" / "kst");
  }
  // The second printer's document sheet run with `script`.
  std::string OfficeSheet(const std::string& script) {
    const std::string file = root_ + "/office-script.txt";
    std::ofstream(file) << script;
    int status = -1;
    const std::string text =
        kelptest::RunHost(root_, std::string("sheet \"") + kOffice + "\" --script " + file, &status);
    EXPECT_EQ(status, 0) << text;
    return text;
  }
  std::string Office(const std::string& key) { return Ini(kOffice, key); }
  static std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool Has(const std::string& text, const std::string& line) {
    const auto lines = LinesWith(text, "changed:");
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(SettingsFileRoad, SavedOnOnePrinterLoadedAsPresetOnAnother) {
  const std::string mono = "changed: KPD_dmColor DMCOLOR_COLOR -> DMCOLOR_MONOCHROME";
  const std::string duplex = "changed: KPD_kdmFuncSelectDuplex 0 -> 1";
  // The sample printer: monochrome, both sides, saved as C:\kst\office.kst
  // (the manager's OK without a button saves).
  std::string text =
      Sheet("page 1\npick 2044 1\npage 2\nclick 2086\npage 5\nfile C:\\kst\\office.kst\nclick 2113\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  EXPECT_TRUE(Has(text, mono) && Has(text, duplex)) << text;
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(root_) / "C" / "kst" / "office.kst"));

  // The second printer: the file loaded as its fourth preset, which the
  // maintenance dialog selects; renamed there, closed, and the sheet's OK.
  // The chosen file is only read.
  const std::filesystem::path office = std::filesystem::path(root_) / "C" / "kst" / "office.kst";
  const std::string chosen = Bytes(office);
  ASSERT_EQ(Office("Count"), "3");
  text = OfficeSheet(
      "page 1\nclick 2037\nfile C:\\kst\\office.kst\nclick 2142\ntype 2145 Office\nkey tab\n"
      "click 8\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  EXPECT_TRUE(Has(text, mono)) << text;
  EXPECT_TRUE(Has(text, duplex)) << text;
  EXPECT_TRUE(Has(text, "changed: KPD_kdmPresetNo KDMPRESETNO_0 -> KDMPRESETNO_3")) << text;
  EXPECT_EQ(Office("Count"), "4");
  // The preset keeps a settings file of its own in the driver's data folder;
  // the file the user chose is as it was.
  EXPECT_EQ(Office("PresetList3").rfind("C:\\_kelp\\user", 0), 0u) << Office("PresetList3");
  EXPECT_EQ(Bytes(office), chosen);
  EXPECT_EQ(Office("PresetList3Name"), "Office");
  // The sample printer's own list is as it was.
  EXPECT_EQ(Ini("KELP Sample", "Count"), "3");
}

TEST_F(SettingsFileRoad, DamagedFileIsRefusedAndNothingChanges) {
  {
    std::ofstream bad(std::filesystem::path(root_) / "C" / "kst" / "broken.kst", std::ios::binary);
    bad << "\xff\xfe[oops\x01\x02 = = ]]]\n";
  }
  const std::string before = Office("PresetList2Name");
  // The refused file keeps the dialog open: the user cancels it, then
  // closes the maintenance dialog and confirms the sheet.
  const std::string text =
      OfficeSheet("page 1\nclick 2037\nfile C:\\kst\\broken.kst\nclick 2142\ncancel\nclick 8\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  const auto boxes = LinesWith(text, "message box");
  ASSERT_EQ(boxes.size(), 1u) << text;
  EXPECT_NE(boxes[0].find("broken.kst"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("cannot be read"), std::string::npos) << boxes[0];
  // Closing the maintenance dialog puts its selection, the first preset, in
  // force: the one that was in force already, so nothing changes.
  EXPECT_EQ(LinesWith(text, "changed:"), std::vector<std::string>{}) << text;
  EXPECT_EQ(Office("Count"), "3");
  EXPECT_EQ(Office("PresetList3"), "");
  EXPECT_EQ(Office("PresetList2Name"), before);
}

}  // namespace
