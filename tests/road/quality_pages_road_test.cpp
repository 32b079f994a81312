// The print-quality page's road through the host tool on the sample printer:
// "User settings" opens the custom-quality sheet; a colour-matching mode set
// there is saved as a user quality entry through the save dialog and loaded
// again by a later sheet from the entry list. On the sheet's profile page a
// deleted profile's colour mode is captured, and cancelling the add dialog
// gives it back over a mode picked since.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/sheet_road.h"

namespace {

using kelptest::LinesWith;

class QualityRoad : public kelptest::SheetRoad {
 protected:
  void SetUp() override { Install("kelp-quality-road"); }
  static bool Has(const std::string& text, const std::string& line) {
    const auto lines = LinesWith(text, "changed:");
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The Print Quality page with its user settings switched on: the
  // custom-quality sheet opens.
  static constexpr const char* kUserSettings = "page 6\nclick 2133\n";
};

// Saved: the custom-quality sheet sets the presentation table, the save
// dialog names the entry and chooses its picture (entry 2). Loaded: a later
// sheet picks entry 2 in the list and gets the table back.
TEST_F(QualityRoad, UserEntrySavedThroughSaveAndLoadedFromTheList) {
  std::string text = Sheet(std::string(kUserSettings) +
                           "choose 2256 16702\nok\n"
                           "click 2136\ntype 2455 Brochure\nchoose 2457 6139\nok\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  EXPECT_TRUE(Has(text, "changed: KPD_kdmUseUserMacro 0 -> 1")) << text;
  EXPECT_TRUE(Has(text, "changed: KPD_kdmUserPrintMacro KDMUSERPRINTMACRO_32 -> KDMUSERPRINTMACRO_34"))
      << text;
  EXPECT_EQ(Ini("KELP Sample", "QualityList2Name"), "Brochure");
  EXPECT_FALSE(Ini("KELP Sample", "QualityList2").empty()) << "the entry has a settings file";

  text = Sheet("page 6\npick 2134 2\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  EXPECT_TRUE(Has(text, "changed: KPD_kdmColorMatchingMode KDMCOLORMATCHINGMODE_1 -> KDMCOLORMATCHINGMODE_2"))
      << text;
}

// Three profiles of the user; the last one is chosen and deleted on the
// sheet's profile page, which captures the mode then in force; another
// profile is chosen, the add dialog opened and cancelled: the captured mode
// comes back, and the sheet's OK keeps it.
TEST_F(QualityRoad, CancelledAddDialogGivesTheCapturedModeBack) {
  SetIni("us", "CmmMax", "16");
  SetIni("us", "CmmCount", "3");
  for (int n = 0; n < 3; ++n) {
    const std::string section = "ColorMatching" + std::to_string(n) + "us";
    SetIni(section, "kdmColorMatchingMode", "Profile " + std::string(1, static_cast<char>('A' + n)));
    SetIni(section, "wdmColorProfilePath", "C:\\Profiles\\profile.kcm");
  }
  const std::string text = Sheet(std::string(kUserSettings) +
                                 "page 2\nchoose 2256 567\nclick 2828\nchoose 2256 566\n"
                                 "click 2827\ncancel\nok\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  EXPECT_EQ(Ini("us", "CmmCount"), "2") << "the deleted profile stays deleted";
  // The deleted entry was the last: the list went to its first value, the
  // colour matching off, and that is what comes back (not profile 1).
  EXPECT_TRUE(Has(text, "changed: KPD_kdmColorMatchingMode KDMCOLORMATCHINGMODE_1 -> KDMCOLORMATCHINGMODE_0"))
      << text;
}

}  // namespace
