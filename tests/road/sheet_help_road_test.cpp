// Help on the sample printer's document sheet through the host tool: F1 on a
// control asks the help for that control (its id and help id), the sheet's
// Help button for the page shown (the page's help id); the sheet cancelled
// afterwards changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/sheet_road.h"

namespace {

using kelptest::LinesWith;

class SheetHelpRoad : public kelptest::SheetRoad {
 protected:
  void SetUp() override { Install("kelp-sheet-help-road"); }
};

TEST_F(SheetHelpRoad, HelpOnAControlAndOnThePage) {
  const std::string text = Sheet("page 1\nclick 2059\nkey f1\nhelp\ncancel\n");
  EXPECT_NE(text.find("(IDCANCEL)"), std::string::npos) << text;
  EXPECT_TRUE(LinesWith(text, "changed:").empty()) << text;
  const auto help = LinesWith(text, "help (");
  ASSERT_EQ(help.size(), 2u) << text;
  // The copies field of the basic page: its own help id (30000 + its place
  // in the item table).
  const std::string control = "\": control 2059 help id 3";
  ASSERT_NE(help[0].find(control), std::string::npos) << help[0];
  EXPECT_EQ(help[0].rfind("help (control) from \"", 0), 0u) << help[0];
  const std::string id = help[0].substr(help[0].find(control) + control.size() - 1);
  EXPECT_EQ(id.size(), 5u) << help[0];
  EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << help[0];
  EXPECT_EQ(help[1].rfind("help (page) from \"", 0), 0u) << help[1];
  EXPECT_TRUE(help[1].ends_with("\": help id 22001")) << help[1];
}

}  // namespace
