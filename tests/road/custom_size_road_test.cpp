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
#include "tests/support/sheet_road.h"

namespace {

// 100 x 150 mm in 1/1200 inch, truncated.
constexpr const char* kWidth100mm = "4724";
constexpr const char* kLength150mm = "7086";

using kelptest::LinesWith;

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class CustomSizeRoad : public kelptest::SheetRoad {
 protected:
  void SetUp() override { Install("kelp-custom-size-road"); }
  // A key of the model INI's custom-size entry n (section "FreeSize<n>us").
  std::string Entry(int n, const std::string& key) { return Ini("FreeSize" + std::to_string(n) + "us", key); }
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

// The list dialog's OK with nothing edited: the stored sizes are written again
// and the paper follows them, but no setting of the document changes. The
// sizes written count as settings the preset in force holds, so the sheet
// shows "no preset" from then on, as after any setting a user touched.
TEST_F(CustomSizeRoad, ListConfirmedUnchangedChangesNoSetting) {
  const std::string text = Sheet("page 7\nclick 2158\nok\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  EXPECT_EQ(LinesWith(text, "changed:"),
            std::vector<std::string>{"changed: KPD_kdmPresetNo KDMPRESETNO_0 -> KDMPRESETNO_NONE"})
      << text;
}

// The spins beside the fields of the list's first entry (5 x 8 inches): the
// length's up arrow makes 8.01, the width's down arrow 4.99; a length typed
// beyond the 23.62 inches of the family steps down from what was typed to the
// longest length, and an up arrow there keeps it. Each step is stored in
// 1/1200 inch, and the list's OK writes the entry. The fields and spins a
// person sees are the first layout's (2220, 2224); the inch layout's fields
// of the same options lie under them and show the same numbers.
TEST_F(CustomSizeRoad, SpinsStepFromTheFieldInTheirDirection) {
  ASSERT_EQ(Entry(0, "wdmFreeSizeWidth"), "6000");
  ASSERT_EQ(Entry(0, "wdmFreeSizeLength"), "9600");
  std::string text = Sheet("page 7\nclick 2158\nclickat 2221 7 3\nclickat 2225 7 -3\nshow\nok\nok\n");
  EXPECT_NE(text.find("#2220 \"8.01\""), std::string::npos) << text;
  EXPECT_NE(text.find("#2224 \"4.99\""), std::string::npos) << text;
  EXPECT_NE(text.find("#2392 \"8.01\""), std::string::npos) << text;
  EXPECT_NE(text.find("#2394 \"4.99\""), std::string::npos) << text;
  EXPECT_EQ(Entry(0, "wdmFreeSizeLength"), "9612");
  EXPECT_EQ(Entry(0, "wdmFreeSizeWidth"), "5988");

  // Down from 30 to the longest, then up twice: the longest stays.
  text = Sheet(
      "page 7\nclick 2158\ntype 2220 30\nclickat 2221 7 -3\nshow\nclickat 2221 7 3\nclickat 2221 7 3\nshow\n"
      "ok\nok\n");
  for (const std::string longest : {"#2220 \"23.62\"", "#2392 \"23.62\""}) {
    const size_t first = text.find(longest);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(longest, first + 1), std::string::npos) << text;
  }
  EXPECT_EQ(Entry(0, "wdmFreeSizeLength"), "28344");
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
