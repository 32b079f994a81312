// A printer renamed through the spooler (the host tool's `rename`: the
// spooler's SetPrinterW with the new name) keeps what the driver stored under
// its old name: the user's preset with its settings file, the quality
// entries and the install markers of the model INI's section are the renamed
// printer's at its next sheet, whose preset list shows and applies them. The
// old name's sections stay as they were.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tests/support/host_tool.h"
#include "tests/support/sandbox_test.h"
#include "tests/support/sheet_road.h"

namespace {

using kelptest::LinesWith;

class PrinterRenameRoad : public kelptest::SheetRoad {
 protected:
  void SetUp() override { Install("kelp-printer-rename-road"); }

  std::string Run(const std::string& args, int expected = 0) {
    int status = -1;
    const std::string text = kelptest::RunHost(root_, args, &status);
    EXPECT_EQ(status, expected) << args << "\n" << text;
    return text;
  }

  // A key of a settings file's section ("" when absent).
  std::string FileKey(const std::string& file, const std::string& section, const std::string& key) {
    EXPECT_TRUE(kelp::sandbox::SetRoot(root_));
    const std::u16string f(file.begin(), file.end()), s(section.begin(), section.end()),
        k(key.begin(), key.end());
    WCHAR out[1025] = {};
    GetPrivateProfileStringW(reinterpret_cast<LPCWSTR>(s.c_str()), reinterpret_cast<LPCWSTR>(k.c_str()),
                             TEXT(""), out, 1025, reinterpret_cast<LPCWSTR>(f.c_str()));
    return std::string(out, out + lstrlenW(out));
  }
};

TEST_F(PrinterRenameRoad, PresetsQualityEntriesAndTheirFilesFollowTheNewName) {
  // Both sides saved as the user's own preset, the fourth.
  Sheet("page 2\nclick 2086\npage 1\nclick 2038\ntype 2452 Both sides\nok\n");
  ASSERT_EQ(Ini("KELP Sample", "Count"), "4");
  const std::string userFile = Ini("KELP Sample", "PresetList3");
  ASSERT_NE(userFile, "");
  ASSERT_EQ(FileKey(userFile, "KELP Sample", "kdmFuncSelectDuplex"), "1");
  const std::string installed = Ini("KELP Sample", "DefaultKst");

  EXPECT_NE(
      Run("rename \"KELP Sample\" \"KELP Upstairs\"").find("renamed \"KELP Sample\" to \"KELP Upstairs\""),
      std::string::npos);
  const std::string printers = Run("printers");
  EXPECT_EQ(LinesWith(printers, "KELP Upstairs ").size(), 1u) << printers;
  EXPECT_TRUE(LinesWith(printers, "KELP Sample ").empty()) << printers;

  // The renamed printer's sheet: its list holds the user's preset, which
  // applies its own settings.
  std::ofstream(root_ + "/pick.txt") << "page 2\npick 2078 3\nok\n";
  const std::string text = Run("sheet \"KELP Upstairs\" --script " + root_ + "/pick.txt");
  EXPECT_EQ(text.find("message box"), std::string::npos) << text;
  EXPECT_NE(text.find("2078 selection 0 (4 entries)"), std::string::npos) << text;
  const auto changed = LinesWith(text, "changed:");
  EXPECT_EQ(changed, (std::vector<std::string>{"changed: KPD_kdmPresetNo KDMPRESETNO_0 -> KDMPRESETNO_3",
                                               "changed: KPD_kdmFuncSelectDuplex 0 -> 1"}))
      << text;

  for (const char* section : {"KELP Upstairs", "KELP Sample"}) {
    SCOPED_TRACE(section);
    EXPECT_EQ(Ini(section, "Count"), "4");
    EXPECT_EQ(Ini(section, "PresetList3Name"), "Both sides");
    EXPECT_EQ(Ini(section, "PresetList3"), userFile);
    EXPECT_EQ(Ini(section, "QualityCount"), "2");
    EXPECT_EQ(Ini(section, "QualityList0Name"), "Fine text");
    EXPECT_EQ(Ini(section, "DefaultKst"), installed);
    EXPECT_EQ(FileKey(userFile, section, "kdmFuncSelectDuplex"), "1");
    EXPECT_EQ(FileKey(Ini(section, "QualityList0"), section, "KstVersion"), "322");
  }
}

}  // namespace
