// The control kinds on the road: the sample printer installed by the main
// job, its document sheet run by the host tool with one script per family
// of controls; each ends with OK, and the options the sheet changed (its
// "changed:" lines) and the device mode it handed back show what the
// controls stored. The pictures of the pages show what the kinds drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

  // The line of a control in the last "show" of the script that lists it.
  static std::string Shown(const std::string& text, const std::string& control) {
    std::string found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.find(" " + control + " ") != std::string::npos && line.find('#') != std::string::npos)
        found = line;
    return found;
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

// The copies spin stepped by its arrows: each step starts where the one
// before left the spin, the field beside it follows, and the device mode
// holds the last value.
TEST_F(ControlKindsRoad, SpinArrowsStep) {
  const std::string text =
      Sheet("page 1\nclickat 2060 7 3\nclickat 2060 7 3\nclickat 2060 7 3\nclickat 2060 7 -3\nshow\nok\n");
  EXPECT_TRUE(Has(Changed(text), "changed: KPD_dmCopies 1 -> 3")) << text;
  EXPECT_NE(Shown(text, "#2059").find("\"3\""), std::string::npos) << text;
  EXPECT_NE(Shown(text, "#2060").find("pos=3 "), std::string::npos) << text;
}

// The copies field keeps the focus while the value is stepped, by the
// arrow keys and by the spin's arrows; the value stepped stays when the
// focus leaves the field.
TEST_F(ControlKindsRoad, SpinStepsWhileItsFieldHasTheFocus) {
  const struct {
    const char* steps;
    const char* copies;
  } cases[] = {
      {"key up\nkey up\nkey up\nkey down\n", "3"},
      {"clickat 2060 7 3\nclickat 2060 7 3\n", "3"},
      {"key up\nclickat 2060 7 3\nkey up\nclickat 2060 7 -3\nclickat 2060 7 3\n", "4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    const std::string text =
        Sheet(std::string("page 1\nclick 2059\n") + c.steps + "show\nclick 2064\nshow\nok\n");
    EXPECT_TRUE(Has(Changed(text), std::string("changed: KPD_dmCopies 1 -> ") + c.copies)) << text;
    EXPECT_NE(Shown(text, "#2059").find(std::string("\"") + c.copies + "\""), std::string::npos) << text;
  }
}

// The tray picture shows the machine picture (108 x 91) at the control's
// size: a click on a paper tray's area, scaled to the control, picks that
// tray; beside the trays nothing changes.
TEST_F(ControlKindsRoad, TrayPictureClickPicksTheTray) {
  const std::string sized = Sheet("page 1\nshow\nok\n");
  const std::string line = Shown(sized, "#2067");
  int width = 0, height = 0;
  ASSERT_EQ(std::sscanf(line.c_str() + line.find('['), "[%dx%d]", &width, &height), 2) << line;
  auto at = [&](int x, int y) {
    return std::to_string(x * width / 108) + " " + std::to_string(y * height / 91);
  };
  const struct {
    std::string point;  // in the machine picture's pixels, scaled
    const char* change;
  } cases[] = {{at(54, 44), "changed: KPD_dmDefaultSource DMBIN_AUTO -> DMBIN_TRAY1"},
               {at(54, 53), "changed: KPD_dmDefaultSource DMBIN_AUTO -> DMBIN_TRAY2"},
               {at(4, 4), nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    const std::string text = Sheet("page 1\nclickat 2067 " + c.point + "\nshow\nok\n");
    if (c.change)
      EXPECT_TRUE(Has(Changed(text), c.change)) << text;
    else
      EXPECT_EQ(Line(Changed(text), "KPD_dmDefaultSource"), "") << text;
  }
}

// The orientation picture beside the orientation buttons: a click beside
// the page it shows changes nothing, a click on the page moves the buttons
// on to landscape.
TEST_F(ControlKindsRoad, LinkedPictureStepsInsideItsHotAreaOnly) {
  const std::string outside = Sheet("page 1\nclickat 2055 1 1\nclickat 2055 -2 -2\nok\n");
  EXPECT_EQ(Line(Changed(outside), "KPD_dmOrientation"), "") << outside;
  const std::string inside = Sheet("page 1\nclick 2055\nok\n");
  EXPECT_TRUE(Has(Changed(inside), "changed: KPD_dmOrientation DMORIENT_PORTRAIT -> DMORIENT_LANDSCAPE"))
      << inside;
}

// The text stamp's sliders (on the sub-dialog behind the layout page's
// button) dragged past either end stop at the end of their range; the
// number field beside each shows the value.
TEST_F(ControlKindsRoad, SliderDraggedToBothEnds) {
  struct Case {
    const char* drag;
    const char* densityField;
    const char* densityBar;
    const char* sizeBar;
  };
  const Case cases[] = {
      {"-40", "\"1\"", "pos=1 range=1..100", "pos=8 range=8..300"},
      {"5000", "\"100\"", "pos=100 range=1..100", "pos=300 range=8..300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    const std::string text = Sheet(std::string("page 2\nclick 2091\ndrag 2323 ") + c.drag + "\ndrag 2326 " +
                                   c.drag + "\nshow\nok\nok\n");
    EXPECT_NE(Shown(text, "#2322").find(c.densityField), std::string::npos) << text;
    EXPECT_NE(Shown(text, "#2323").find(c.densityBar), std::string::npos) << text;
    EXPECT_NE(Shown(text, "#2326").find(c.sizeBar), std::string::npos) << text;
  }
}

// A name typed under the Japanese code page past its 36 bytes (17 kana
// take 34): what does not fit is refused character by character, a
// double-byte character with one byte left included, and what was typed
// before stays where it was.
TEST_F(ControlKindsRoad, JapaneseNameCutOnWholeCharacters) {
  const std::string kana =
      "\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3053\u3055\u3057\u3059\u305B\u305D\u305F"
      "\u3061";
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"\u30C4\u30C6\u30C8", "\u30C4"},
      {"x\u30C4\u30C6", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string text = Sheet("page 1\ntype 2388 " + kana + c.typed + "\nshow\nok\n", "--code-page 932");
    EXPECT_NE(Shown(text, "#2388").find("\"" + kana + c.kept + "\""), std::string::npos) << text;
  }
}

// The transparency and the back sides (media 2, 513, 515) are disabled while both sides are printed: the
// media list leaves them out, choosing one by its value does nothing, and the down arrow from the type before
// them passes them by to the next, which stays chosen.
TEST_F(ControlKindsRoad, DisabledValuesAreNotOffered) {
  const std::string before = Sheet("page 1\nshow\nok\n");
  EXPECT_NE(Shown(before, "#2064").find("|Special paper|Transparency|"), std::string::npos) << before;
  const std::string text = Sheet(
      "page 1\npick 2064 4\npage 2\nclick 2086\npage 1\nchoose 2064 11002\nchoose 2064 11513\n"
      "pick 2064 4\nkey down\nshow\nok\n");
  const std::vector<std::string> changed = Changed(text);
  EXPECT_TRUE(Has(changed, "changed: KPD_kdmFuncSelectDuplex 0 -> 1")) << text;
  // A medium that may be printed on both sides stays chosen with duplex on.
  EXPECT_TRUE(Has(changed, "changed: KPD_kdmMediaType KDMMEDIATYPE_PLAIN -> KDMMEDIATYPE_265")) << text;
  const std::string list = Shown(text, "#2064");
  EXPECT_NE(list.find("|Special paper|Letterhead|"), std::string::npos) << text;
  const struct {
    const char* value;
    const char* name;
  } refused[] = {
      {"TRANSPARENCY", "Transparency"}, {"513", "Plain paper, back side"}, {"515", "Thick paper, back side"}};
  for (const auto& r : refused) {
    EXPECT_EQ(list.find(r.name), std::string::npos) << r.name << "\n" << text;
    EXPECT_EQ(Line(changed, "KPD_kdmMediaType").find(std::string("KDMMEDIATYPE_") + r.value),
              std::string::npos)
        << text;
  }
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
  // A sub-dialog the script shows is drawn too: the text stamp's combos
  // and sliders.
  const std::string shown = Sheet("page 2\nclick 2091\nshow\nok\nok\n", "--png " + dir);
  EXPECT_NE(shown.find("drew " + dir + "/shown-1.png"), std::string::npos) << shown;
  EXPECT_GT(std::filesystem::file_size(dir + "/shown-1.png", ec), 1000u);
}

// The control kinds no page of the sample shows, added to the Other page by
// the item fixture (a test module the host's sheet puts among the library's
// modules): a tab control, a trackbar, a plain list and combo, an icon and a
// two-line button.
//
// The tab control shows only the selected tab's controls: the first tab
// the paper-source list and the copies trackbar, the third the paper-size
// combo and the front-cover button.
TEST_F(ControlKindsRoad, FixtureTabControl) {
  const std::string text = Sheet("page 5\nshow\ntab 4101 2\nshow\npick 4105 1\nok\n", "--item-fixture");
  const size_t second = text.find("SysTabControl32 #4101", text.find("SysTabControl32 #4101") + 1);
  ASSERT_NE(second, std::string::npos) << text;
  const std::string first = text.substr(0, second), then = text.substr(second);
  auto shown = [](const std::string& dump, const std::string& control) {
    const size_t at = dump.find(control + " ");
    if (at == std::string::npos) return std::string("missing");
    const std::string line = dump.substr(at, dump.find('\n', at) - at);
    return std::string(line.find(" hidden") == std::string::npos ? "shown" : "hidden");
  };
  EXPECT_EQ(shown(first, "#4104"), "shown") << first;
  EXPECT_EQ(shown(first, "#4102"), "shown") << first;
  EXPECT_EQ(shown(first, "#4105"), "hidden") << first;
  EXPECT_EQ(shown(then, "#4104"), "hidden") << then;
  EXPECT_EQ(shown(then, "#4102"), "hidden") << then;
  EXPECT_EQ(shown(then, "#4105"), "shown") << then;
  EXPECT_EQ(shown(then, "#4106"), "shown") << then;
  EXPECT_NE(Line(Changed(text), "KPD_dmPaperSize"), "") << text;
}

// The trackbar stores the copies: a click beside its thumb pages it on by
// 20, the right arrow key one more; the thumb dragged past its end stops at
// the range's end. The copies field of the Basic page shows the value.
TEST_F(ControlKindsRoad, FixtureTrackbar) {
  const std::string text =
      Sheet("page 5\nclickat 4102 -12 10\nkey right\npage 1\nshow\nok\n", "--item-fixture");
  EXPECT_TRUE(Has(Changed(text), "changed: KPD_dmCopies 1 -> 22")) << text;
  EXPECT_NE(Shown(text, "#2059").find("\"22\""), std::string::npos) << text;
  const std::string dragged = Sheet("page 5\ndrag 4102 5000\nok\n", "--item-fixture");
  EXPECT_TRUE(Has(Changed(dragged), "changed: KPD_dmCopies 1 -> 999")) << dragged;
}

// The plain list picks a paper source, the icon steps the colour mode, and
// the two-line button opens the front cover's dialog by its rules, where
// the cover's tray is chosen (the cover switched on first, on its page).
TEST_F(ControlKindsRoad, FixtureListIconAndTwoLineButton) {
  const std::string text = Sheet(
      "page 4\nclick 2071\npage 5\nchoose 4104 9003\ntab 4101 1\nclick 4103\ntab 4101 2\nclick 4106\nshow\n"
      "pick 2440 1\nok\nok\n",
      "--item-fixture");
  EXPECT_NE(Shown(text, "#2440"), "") << "the front cover's dialog\n" << text;
  const std::vector<std::string> changed = Changed(text);
  EXPECT_TRUE(Has(changed, "changed: KPD_dmDefaultSource DMBIN_AUTO -> DMBIN_TRAY2")) << text;
  EXPECT_TRUE(Has(changed, "changed: KPD_dmColor DMCOLOR_COLOR -> DMCOLOR_MONOCHROME")) << text;
  EXPECT_NE(Line(changed, "KPD_kdmCoverInputTray"), "") << text;
}

// The scroll bars of the copy-guard dialog (behind the Layout page's "Copy
// guard" button; the pattern's density, which this family keeps fixed, is
// not shown) and of the toner-save densities (opened by switching toner
// saving on): each steps by its arrows and stores its option, and the field
// beside it shows its number.
TEST_F(ControlKindsRoad, ScrollBarsOfTheCopyGuardAndDensityDialogs) {
  const struct {
    const char* open;  // the steps that open the dialog
    int bar, field;
    const char* option;
  } cases[] = {
      {"page 2\nclick 2929\n", 2952, 2953, "KPD_kdmCopyProtectFontPoint"},
      {"page 2\nclick 2929\n", 2955, 2956, "KPD_kdmCopyProtectAngle"},
      {"page 2\nclick 2929\n", 2964, 2965, "KPD_kdmCopyProtectLinePitch"},
      {"page 6\nclick 2405\n", 3032, 3031, "KPD_kdmTonerSaveDensityText"},
      {"page 6\nclick 2405\n", 3035, 3034, "KPD_kdmTonerSaveDensityLine"},
      {"page 6\nclick 2405\n", 3038, 3037, "KPD_kdmTonerSaveDensityImage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const std::string bar = std::to_string(c.bar);
    const std::string text =
        Sheet(std::string(c.open) + "clickat " + bar + " -3 3\nclickat " + bar + " -3 3\nshow\nok\nok\n");
    EXPECT_NE(Line(Changed(text), c.option), "") << text;
    const std::string shown = Shown(text, "#" + bar);
    ASSERT_NE(shown, "") << "the dialog was open\n" << text;
    const size_t at = shown.find("pos=");
    ASSERT_NE(at, std::string::npos) << shown;
    const std::string position = shown.substr(at + 4, shown.find(' ', at) - at - 4);
    EXPECT_NE(Shown(text, "#" + std::to_string(c.field)).find("\"" + position + "\""), std::string::npos)
        << "the field beside the bar shows its number " << position << "\n"
        << text;
  }
}

// Every spin the sample's sheets reach steps its field: the copies of the
// Presets and Basic pages, the scale of the Basic page and the custom size's
// length and width
// (the Settings page's list of custom sizes). The field beside each shows
// another value after a click on the spin's up arrow, and the options the
// document keeps change.
TEST_F(ControlKindsRoad, SpinsStepTheirFields) {
  const struct {
    const char* open;  // the steps that show the spin
    int spin;
    int field;
    const char* option;  // the document's option, or none for a custom-size entry
    const char* close;
  } cases[] = {
      {"page 0\n", 2030, 2029, "KPD_dmCopies", "ok\n"},
      {"page 1\n", 2060, 2059, "KPD_dmCopies", "ok\n"},
      {"page 1\nclick 2069\n", 2050, 2049, "KPD_kdmScaleH", "ok\n"},
      {"page 7\nclick 2158\n", 2221, 2220, nullptr, "cancel\nok\n"},
      {"page 7\nclick 2158\n", 2225, 2224, nullptr, "cancel\nok\n"},
  };
  // The field's line in the first and in the last "show" of the output.
  auto lines = [](const std::string& text, const std::string& control) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.find(" " + control + " ") != std::string::npos && line.find('#') != std::string::npos)
        found.push_back(line);
    return found;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spin);
    const std::string spin = std::to_string(c.spin), field = "#" + std::to_string(c.field);
    const std::string text = Sheet(std::string(c.open) + "show\nclickat " + spin + " 7 3\nshow\n" + c.close);
    const std::vector<std::string> seen = lines(text, field);
    ASSERT_EQ(seen.size(), 2u) << text;
    EXPECT_NE(seen[0], seen[1]) << "the field shows the step";
    if (c.option) {
      EXPECT_NE(Line(Changed(text), c.option), "") << text;
    }
  }
}

// The hidden functions: with the preview tool registered, a Ctrl+Shift
// right double click on the version text of the version dialog (the Basic
// page's "About...") opens the check list of the hidden functions. A click
// on a row toggles its option (the default device font and the one-bit
// surface on), the space bar the selected row's (the surface off again);
// what the list holds is stored when the sheet closes. Without the preview
// tool the double click opens nothing.
TEST_F(ControlKindsRoad, OptionCheckListToggled) {
  int status = -1;
  const std::string on = kelptest::RunHost(root_, "companion preview on", &status);
  ASSERT_EQ(status, 0) << on;
  const std::string text = Sheet(
      "page 1\nclick 3017\nrdblclick 2361 ctrl shift\npick 2817 4\npick 2817 30\nkey "
      "space\nshow\nok\nok\nok\n");
  kelptest::RunHost(root_, "companion preview off", &status);
  EXPECT_NE(text.find("#2817"), std::string::npos) << "the hidden functions were shown\n" << text;
  const std::vector<std::string> changed = Changed(text);
  EXPECT_TRUE(Has(changed, "changed: KPD_kdmHiddenFunc4 0 -> 1")) << text;
  EXPECT_EQ(Line(changed, "KPD_kdmHiddenFunc30"), "") << text;
  const std::string without = Sheet("page 1\nclick 3017\nrdblclick 2361 ctrl shift\nshow\nok\nok\n");
  EXPECT_EQ(without.find("#2817"), std::string::npos) << without;
}

// The buttons that hand over or open a dialog do so where a person sees it:
// "Utility..." opens the utility dialog, the Settings page's "User Code..."
// hands over to the job-control library, whose window shows (in the script's
// output and its picture), "Options..." reads the printer and says why when
// it cannot, and the printer sheet's "Change..." (live once "Send a user
// code" is on) takes a user code typed and confirmed into the page. No message box is ever empty.
TEST_F(ControlKindsRoad, ButtonsOpenWhatTheyStandFor) {
  const std::string pictures = root_ + "/buttons";
  std::filesystem::create_directories(pictures);
  const struct {
    const char* script;
    const char* extra;
    std::vector<std::string> shows;
  } cases[] = {
      {"page 0\nclick 3010\nshow\ncancel\nok\n",
       "",
       {"#32770 \"Utility\"", "Button #3011 \"Tell me when a job has printed\""}},
      {"page 7\nclick 2570\nshow\nok\nok\n",
       " --png ",
       {"#32770 \"User Code\"", "Static #100 \"User code of the jobs:\""}},
      {"page 7\nclick 2160\nok\nok\n", "", {}},
      {"page 2\nclick 2368\nclick 2371\nshow\ntype 2375 1234\nok\nclick 6\nshow\nok\n",
       " --printer",
       {"Static #2374 \"User code:\"", "Edit #2370 \"1234\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string file = root_ + "/buttons.txt";
    std::ofstream(file) << c.script;
    const std::string extra = std::string(c.extra) == " --png " ? " --png " + pictures : c.extra;
    int status = -1;
    const std::string text =
        kelptest::RunHost(root_, "sheet \"KELP Sample\" --script " + file + extra, &status);
    EXPECT_EQ(status, 0) << text;
    for (const std::string& shown : c.shows)
      EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    EXPECT_EQ(text.find("\": \"\", answered"), std::string::npos) << "an empty message box\n" << text;
  }
  bool pictured = false;
  for (const auto& e : std::filesystem::directory_iterator(pictures))
    pictured = pictured || e.path().filename().string().rfind("shown-", 0) == 0;
  EXPECT_TRUE(pictured) << "the library's window is pictured";
}

// The hidden functions' printer values by the road they have: the preview
// tool registered, the document sheet's About, the secret double click, the
// KMFSave row (35) switched on and OK. The administrator's value is stored
// (the sheet's own handle may only print); an ordinary user is told that the
// printer's values are an administrator's and nothing is stored.
TEST_F(ControlKindsRoad, HiddenFunctionValuesStoredFromTheDocumentSheet) {
  int status = -1;
  ASSERT_EQ((kelptest::RunHost(root_, "companion preview on", &status), status), 0);
  const std::string file = root_ + "/hidden.txt";
  std::ofstream(file) << "page 1\nclick 3017\nrdblclick 2361 ctrl shift\npick 2817 35\nok\nok\nok\n";
  const std::string read = "get-data \"KELP Sample\" KMFSave";
  const std::string user =
      kelptest::RunHost(root_, "sheet \"KELP Sample\" --user Robin --script " + file, &status);
  EXPECT_NE(user.find("only a user who may manage this printer"), std::string::npos) << user;
  EXPECT_NE((kelptest::RunHost(root_, read, &status), status), 0) << "nothing stored for the user";
  const std::string admin = kelptest::RunHost(root_, "sheet \"KELP Sample\" --script " + file, &status);
  kelptest::RunHost(root_, "companion preview off", &status);
  EXPECT_EQ(admin.find("message box"), std::string::npos) << admin;
  const std::string value = kelptest::RunHost(root_, read, &status);
  EXPECT_EQ(status, 0) << value;
  EXPECT_NE(value.find("REG_DWORD 1"), std::string::npos) << value;
}

}  // namespace
