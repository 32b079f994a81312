// The custom-size list's road through the host tool on the sample printer:
// the Settings page's "Custom Size" button opens the list, its "Unit" button
// the display-unit dialog. A 100 x 150 mm size is saved under a name and
// confirmed with the sheet's OK (the model INI holds it in 1/1200 inch); the
// next sheet shows the list in inches, the entry chosen, and keeps the stored
// size as it was; a cancelled list dialog stores nothing. A stored size is a
// paper of the paper list under its name, and a job on it prints at its
// size; the custom paper prints the size its input dialog was given.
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

// The entries of the paper-size combo (2017) as a "show" step lists them.
std::vector<std::string> PaperList(const std::string& text) {
  const std::string mark = "ComboBox #2017 ";
  const size_t at = text.find(mark);
  if (at == std::string::npos) return {};
  const size_t open = text.find("items=[", at);
  const size_t close = text.find("]\n", open);
  if (open == std::string::npos || close == std::string::npos) return {};
  std::vector<std::string> items;
  std::istringstream in(text.substr(open + 7, close - open - 7));
  for (std::string item; std::getline(in, item, '|');) items.push_back(item);
  return items;
}

// The texts between quotation marks of a `caps` line, and the words after
// its count ("  2 DC_PAPERS   29: 8 9 ...").
std::vector<std::string> Quoted(const std::string& line) {
  std::vector<std::string> texts;
  for (size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open + 1)) {
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos) break;
    texts.push_back(line.substr(open + 1, close - open - 1));
    open = close;
  }
  return texts;
}
std::vector<std::string> Counted(const std::string& line) {
  const size_t colon = line.find(": ");
  std::vector<std::string> words;
  std::istringstream in(colon == std::string::npos ? "" : line.substr(colon + 2));
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

int IndexOf(const std::vector<std::string>& items, const std::string& item) {
  const auto at = std::find(items.begin(), items.end(), item);
  return at == items.end() ? -1 : static_cast<int>(at - items.begin());
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class CustomSizeRoad : public kelptest::SheetRoad {
 protected:
  void SetUp() override { Install("kelp-custom-size-road"); }
  // A key of the model INI's custom-size entry n (section "FreeSize<n>us").
  std::string Entry(int n, const std::string& key) { return Ini("FreeSize" + std::to_string(n) + "us", key); }

  // Every page of the job is `size` ("3543x4724") at 600 dpi, and the job's
  // paper line names the custom paper.
  static void ExpectCustomPages(const std::string& text, const std::string& size) {
    const std::string mark = " page start [16] ", page = size + " at 600x600 dpi";
    int pages = 0;
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1), ++pages)
      EXPECT_EQ(text.substr(at + mark.size(), page.size()), page);
    EXPECT_EQ(pages, 3) << text;
    // The page's paper by the job's variable for it (PAPER, or APLPAGESIZE
    // where PAPER names the output size).
    const bool custom = text.find("@PJL SET PAPER = CUSTOM ") != std::string::npos ||
                        text.find("@PJL SET APLPAGESIZE = CUSTOM ") != std::string::npos;
    EXPECT_TRUE(custom) << text.substr(0, 3000);
  }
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

// A size stored through the list (150 x 200 mm, "Poster") is a paper of the
// paper list under its name, where the printer's capabilities list it too;
// chosen, the job prints every page at its size (3543 x 4724 at 600 dpi) on
// the custom paper.
TEST_F(CustomSizeRoad, StoredSizeIsAPaperAndPrintsAtItsSize) {
  std::string text = Sheet(
      "page 7\nclick 2158\n"
      "click 2366\nclick 2182\nok\n"  // millimetres
      "pick 2364 1\ntype 2365 Poster\ntype 2224 150\ntype 2220 200\nkey tab\nok\n"
      "page 1\nshow\nok\n");
  EXPECT_EQ(Entry(1, "wdmFreeSizeWidth"), "7086");
  EXPECT_EQ(Entry(1, "wdmFreeSizeLength"), "9448");
  const std::vector<std::string> papers = PaperList(text);
  const int poster = IndexOf(papers, "Poster");
  ASSERT_GE(poster, 0) << text;
  EXPECT_EQ(IndexOf(papers, "Custom size 2"), -1) << "the entry's caption is not its paper's name";

  // What an application learns: the same papers in the same order, this one
  // under the same name, with its code and its size in 0.1 mm.
  int status = -1;
  const std::vector<std::string> names = Quoted(kelptest::RunHost(root_, "caps \"KELP Sample\" 16", &status));
  EXPECT_EQ(names, papers);
  const std::vector<std::string> codes = Counted(kelptest::RunHost(root_, "caps \"KELP Sample\" 2", &status));
  const std::vector<std::string> sizes = Counted(kelptest::RunHost(root_, "caps \"KELP Sample\" 3", &status));
  ASSERT_EQ(codes.size(), papers.size());
  ASSERT_EQ(sizes.size(), papers.size());
  EXPECT_EQ(codes[poster], "385");
  EXPECT_EQ(sizes[poster], "1500x2000");

  text = SheetAndPrint("page 1\npick 2017 " + std::to_string(poster) + "\nok\n");
  EXPECT_TRUE(Has(LinesWith(text, "changed:"), "changed: KPD_dmPaperSize DMPAPER_LETTER -> DMPAPER_USER2"))
      << text;
  ExpectCustomPages(text, "3543x4724");
}

// The custom paper asks for its size when it is chosen: its input dialog
// (turned to millimetres by its own unit button) takes 150 x 200 mm, and the
// job prints at that size, not at the A4 the paper had before.
TEST_F(CustomSizeRoad, CustomPaperPrintsTheSizeItsDialogSet) {
  const std::string list = Sheet("page 1\nshow\ncancel\n");
  const int custom = IndexOf(PaperList(list), "Custom");
  ASSERT_GE(custom, 0) << list;
  const std::string text = SheetAndPrint("page 1\npick 2017 " + std::to_string(custom) +
                                         "\nclick 2695\nclick 2182\nok\n"
                                         "type 2689 150\ntype 2682 200\nkey tab\nok\nok\n");
  const std::vector<std::string> changed = LinesWith(text, "changed:");
  EXPECT_TRUE(Has(changed, "changed: KPD_kdmPaperFreeSizeWidth 9921 -> 7086")) << text;
  EXPECT_TRUE(Has(changed, "changed: KPD_kdmPaperFreeSizeLength 14031 -> 9448")) << text;
  ExpectCustomPages(text, "3543x4724");
}

}  // namespace
