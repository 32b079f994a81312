// The header/footer and margin dialog's road through the host tool on the
// sample printer: the Layout page's "Margin" (with the margins switched on)
// opens the dialog, which the shipped capabilities show without its
// edge-corner and creep groups; the margins typed there reach the device
// mode with the sheet's OK, and a cancelled dialog leaves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "tests/support/sheet_road.h"

namespace {

using kelptest::LinesWith;

class MarginRoad : public kelptest::SheetRoad {
 protected:
  void SetUp() override { Install("kelp-margin-road"); }
  // The line of `show`'s listing for control `id` ("Class #id "text" [WxH] ...").
  static std::string ControlLine(const std::string& text, int id) {
    std::istringstream in(text);
    const std::string mark = "#" + std::to_string(id) + " ";
    for (std::string line; std::getline(in, line);)
      if (line.find(mark) != std::string::npos) return line;
    return "";
  }
  static constexpr const char* kOpen = "page 2\nclick 2103\nclick 2104\n";
};

TEST_F(MarginRoad, CollapsedDialogStoresItsMargins) {
  std::string text = Sheet(std::string(kOpen) + "show\ntype 2352 10\ntype 2355 5\nkey tab\nok\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  const auto changed = LinesWith(text, "changed:");
  auto has = [&](const std::string& prefix) {
    return std::any_of(changed.begin(), changed.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(has("changed: KPD_kdmFuncSelectMargin 0 -> 1")) << text;
  EXPECT_TRUE(has("changed: KPD_kdmMarginOdd 0 -> ")) << text;
  EXPECT_TRUE(has("changed: KPD_kdmMarginEven 0 -> ")) << text;
  // The edge-corner group shrunk to a point.
  const std::string group = ControlLine(text, 3181);
  EXPECT_NE(group.find("[1x1]"), std::string::npos) << group;

  text = Sheet(std::string(kOpen) + "type 2352 20\ncancel\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  for (const std::string& line : LinesWith(text, "changed:"))
    EXPECT_EQ(line.find("kdmMargin"), std::string::npos) << line;
}

}  // namespace
