// The watermark list's road through the host tool on the sample printer: a
// text stamp made from the Layout page's "new text stamp" button, switched on
// and confirmed with the sheet's OK; the `changed:` lines name the stamp in
// force and the model INI holds it as the next entry of the list. A stamp
// text typed past its length is kept to the field's length; a cancelled
// stamp dialog adds nothing; "Edit..." shows the stamp the list shows. A new
// text stamp takes the default face, and its job names that face.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tests/support/build_paths.h"
#include "tests/support/host_tool.h"
#include "tests/support/sandbox_test.h"
#include "tests/support/sheet_road.h"

namespace {

constexpr size_t kStampTextChars = 32;  // the text field's length

using kelptest::LinesWith;

class StampRoad : public kelptest::SheetRoad {
 protected:
  void SetUp() override { Install("kelp-stamp-road"); }
  // The stamp list lies in the model INI's UI-language sections: "us" for
  // the count, "Stamp<n>us" for entry n.
  int Count() { return std::stoi("0" + Ini("us", "StampCount")); }
  static std::string Entry(int n) { return "Stamp" + std::to_string(n) + "us"; }
};

TEST_F(StampRoad, TextStampAddedAndChosen) {
  const int count = Count();
  ASSERT_GT(count, 0) << "the sample's stamps";

  // The new stamp's dialog: its name and text, OK; the watermark switched on;
  // the sheet's OK.
  std::string text = Sheet("page 2\nclick 2091\ntype 2310 Proof\ntype 2312 DRAFT COPY\nok\nclick 2088\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  const std::vector<std::string> changed = LinesWith(text, "changed:");
  const std::string chosen = "changed: KPD_kdmWmID 0 -> " + std::to_string(count);
  EXPECT_NE(std::find(changed.begin(), changed.end(), chosen), changed.end()) << text;
  EXPECT_NE(std::find(changed.begin(), changed.end(), "changed: KPD_kdmFuncSelectWaterMark 0 -> 1"),
            changed.end())
      << text;
  EXPECT_EQ(Count(), count + 1);
  EXPECT_EQ(Ini(Entry(count), "wdmWmCharName"), "Proof");
  EXPECT_EQ(Ini(Entry(count), "wdmWmChar"), "DRAFT COPY");
  EXPECT_EQ(Ini(Entry(count), "kdmWmKind"), "1") << "a text stamp";

  // Read back: the next sheet lists the stamp.
  // (The list is greyed while the stamp is off.)
  text = Sheet("cancel\n");
  const std::string entries = "selection 0 (" + std::to_string(count + 1) + " entries)";
  bool listed = false;
  for (const std::string& line : LinesWith(text, "    ComboBox        2089 "))
    listed = listed || line.find(entries) != std::string::npos;
  EXPECT_TRUE(listed) << text;
}

// The new stamp's dialog starts from the dialog's own font, which is no face
// a printer knows: the stamp takes the default face, kept with the entry and
// named by the job that prints it.
TEST_F(StampRoad, ANewTextStampTakesTheDefaultFaceIntoItsJob) {
  const int count = Count();
  const std::string script = root_ + "/new-stamp.txt", devmode = root_ + "/job.devmode",
                    stream = root_ + "/job.stream";
  std::ofstream(script) << "page 2\nclick 2091\ntype 2310 Proof\ntype 2312 DRAFT COPY\nok\nclick 2088\nok\n";
  int status = -1;
  std::string text =
      kelptest::RunHost(root_,
                        "sheet \"KELP Sample\" --script " + script + " --out " + devmode + " --print " +
                            kelptest::SourceDir() + "/models/SampleDocument.kps --stream " + stream,
                        &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_EQ(Ini(Entry(count), "wdmWmFontName"), "Arial");
  text = kelptest::RunHost(root_, "decode " + stream + " --blocks", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("WMKFONT = \"Arial\""), std::string::npos) << text.substr(0, 4000);
}

TEST_F(StampRoad, TextPastItsLengthIsKeptToTheFieldAndACancelAddsNothing) {
  const int count = Count();
  const std::string typed(kStampTextChars + 8, 'W');
  std::string text = Sheet("page 2\nclick 2091\ntype 2310 Long\ntype 2312 " + typed + "\nok\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  ASSERT_EQ(Count(), count + 1);
  EXPECT_EQ(Ini(Entry(count), "wdmWmChar"), std::string(kStampTextChars, 'W'))
      << "nothing past the field's length is stored";

  // The stamp dialog cancelled, then the sheet confirmed: the list as it was.
  text = Sheet("page 2\nclick 2091\ntype 2310 Other\ncancel\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  EXPECT_EQ(Count(), count + 1);
  EXPECT_EQ(Ini(Entry(count + 1), "wdmWmCharName"), "");
}

// The stamp dialog's position, font style, frame and colour combos show the
// stamp's values and store the ones picked (the list keeps stored values:
// the fourth position is 4, top right).
TEST_F(StampRoad, ChoiceCombosShowAndStoreTheStampsValues) {
  const int count = Count();
  std::string text = Sheet(
      "page 2\nclick 2091\nshow\ntype 2310 Corner\ntype 2312 SEEN\npick 2305 3\n"
      "pick 2316 1\npick 2318 2\npick 2320 3\nok\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  for (const char* combo : {"#2305", "#2316", "#2318", "#2320"}) {
    SCOPED_TRACE(combo);
    const size_t at = text.find(std::string("ComboBox ") + combo);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.substr(at, text.find('\n', at) - at).find(" sel=0 items=["), std::string::npos) << text;
  }
  ASSERT_EQ(Count(), count + 1);
  const struct {
    const char* key;
    const char* stored;
  } stored[] = {{"wdmWmPosi", "4"}, {"wdmWmFontStyle", "1"}, {"wdmWmEffect", "2"}, {"wdmWmColor", "3"}};
  for (const auto& s : stored) EXPECT_EQ(Ini(Entry(count), s.key), s.stored) << s.key;
}

// "Edit..." (greyed while no stamp is printed, so the stamp is switched on
// first): the dialog shows the name and text of the stamp the list shows,
// the sample's first, "Confidential", then the one picked, "Draft".
TEST_F(StampRoad, EditShowsTheStampTheListShows) {
  const std::string text = Sheet(
      "page 2\nclick 2088\nclick 2090\nshow\ncancel\n"
      "pick 2089 1\nclick 2090\nshow\ncancel\ncancel\n");
  EXPECT_NE(text.find("Edit #2310 \"Confidential\""), std::string::npos) << text;
  EXPECT_NE(text.find("Edit #2312 \"CONFIDENTIAL\""), std::string::npos) << text;
  EXPECT_NE(text.find("Edit #2310 \"Draft\""), std::string::npos) << text;
  EXPECT_NE(text.find("Edit #2312 \"DRAFT\""), std::string::npos) << text;
  EXPECT_TRUE(LinesWith(text, "changed:").empty()) << "a cancelled edit changes nothing\n" << text;
}

}  // namespace
