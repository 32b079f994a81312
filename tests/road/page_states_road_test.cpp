// What the sample printer's pages show as a user walks them through the host
// tool, in English and Japanese: the controls of a switch follow it, the
// printer's lists name what the machine has, every field has its label, the
// pages' buttons stand in one place; and the pictures the host tool draws of
// them (their lists, a nested sheet).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/host_tool.h"
#include "tests/support/rgb_picture.h"
#include "tests/support/sandbox_test.h"

namespace {

namespace fs = std::filesystem;
using Png = testpics::RgbPicture;

// The host tool's colours of a push button's face, of frames, and of a
// selected entry.
constexpr unsigned kButtonFace = 0xE1E1E1, kFrameColour = 0x808080, kAccentColour = 0x0078D7;
// The document sheet's pages, in dialog units.
constexpr double kPageW = 340, kPageH = 256;

Png Picture(const std::string& file) {
  Png png;
  EXPECT_TRUE(testpics::ReadPng(file, &png)) << file;
  return png;
}

// The first row of a page's picture whose pixel at x is a button's face: the
// top of the page's bottom row of buttons, at x.
int FirstButtonRow(const Png& png, unsigned x) {
  for (unsigned y = 0; y < png.height; ++y)
    if (png.At(x, y) == kButtonFace) return static_cast<int>(y);
  return -1;
}

// The entries of a list or combo as the `show` number `n` printed them
// (`items=[a|b|c]`).
std::string ShownItems(const std::string& text, int n, int id) {
  std::istringstream in(text);
  int shows = -1;
  const std::string mark = " #" + std::to_string(id) + " ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#32770 ", 0) == 0) ++shows;
    if (shows != n || line.find(mark) == std::string::npos) continue;
    const size_t from = line.find("items=[");
    return from == std::string::npos ? std::string() : line.substr(from + 7, line.rfind(']') - from - 7);
  }
  return "(not shown)";
}

// How a control stood in the `show` number `n` (from 0) of a script's run:
// "enabled", "disabled" or "hidden" on the page in front, "missing" when that
// page has no such control.
std::string ShownState(const std::string& text, int n, int id) {
  std::istringstream in(text);
  int shows = -1;
  bool pageInFront = false;
  const std::string mark = " #" + std::to_string(id) + " ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#32770 ", 0) == 0) {
      ++shows;
      pageInFront = false;
      continue;
    }
    if (shows != n) continue;
    if (line.rfind("  #32770 ", 0) == 0) {
      pageInFront = line.find("] hidden") == std::string::npos;
      continue;
    }
    if (!pageInFront || line.rfind("    ", 0) != 0 || line.find(mark) == std::string::npos) continue;
    const std::string flags = line.substr(line.find(']'));
    if (flags.find(" hidden") != std::string::npos) return "hidden";
    return flags.find(" disabled") != std::string::npos ? "disabled" : "enabled";
  }
  return "missing";
}

class PageStatesRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = kelptest::MakeTempDir("kelp-page-states-road");
    ASSERT_FALSE(work_.empty());
    root_ = work_ + "/sandbox";
    fs::create_directories(root_);
    int status = -1;
    const std::string text = kelptest::RunHost(root_, "install \"KELP Sample\"", &status);
    ASSERT_EQ(status, 0) << text;
  }
  void TearDown() override { kelptest::RemoveTree(work_); }

  std::string Host(const std::string& args) {
    int status = -1;
    std::string text = kelptest::RunHost(root_, args, &status);
    EXPECT_EQ(status, 0) << text;
    return text;
  }
  std::string Sheet(const std::string& script, const std::string& more) {
    const std::string file = work_ + "/script.txt";
    std::ofstream(file) << script;
    int status = -1;
    std::string text = kelptest::RunHost(root_, "sheet \"KELP Sample\" --script " + file + more, &status);
    EXPECT_EQ(status, 0) << text;
    return text;
  }

  std::string work_, root_;
};

// Each switch is off on a new printer: the controls that only mean something
// while it is on are greyed, and come to life when the user turns it on.
TEST_F(PageStatesRoad, TheControlsOfASwitchAreGreyedWhileItIsOff) {
  const struct {
    bool printerSheet;
    int page;
    int onOff;
    const char* what;
    std::vector<int> followers;
  } cases[] = {
      {false, 1, 2069, "Scale: its kind and \"Centre on page\"", {2070, 2075}},
      {false, 2, 2082, "Pages per sheet: the number of pages and the frame lines", {2083, 2084}},
      {false, 2, 2088, "Stamp or overlay: the stamp list and \"Edit...\"", {2089, 2090}},
      {true, 2, 2368, "Send a user code: the code and \"Change...\"", {2370, 2371}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string page = "page " + std::to_string(c.page) + "\n";
    const std::string text = Sheet(page + "show\nclick " + std::to_string(c.onOff) + "\nshow\ncancel\n",
                                   c.printerSheet ? " --printer" : "");
    EXPECT_EQ(ShownState(text, 0, c.onOff), "enabled") << text;
    for (int id : c.followers) {
      EXPECT_EQ(ShownState(text, 0, id), "disabled") << "control " << id << " while the switch is off";
      EXPECT_EQ(ShownState(text, 1, id), "enabled") << "control " << id << " once the switch is on";
    }
  }
}

// The printer sheet's tray list names the trays installed, as the document
// sheet's paper sources do, and a tray turned on in the options list joins
// it; the first tray holds the locale's paper (Letter here).
TEST_F(PageStatesRoad, TheTrayListNamesTheInstalledTrays) {
  // The third line of the options list, "Large capacity tray", clicked.
  const std::string text = Sheet("page 0\nshow\nclickat 2164 40 35\nshow\ncancel\n", " --printer");
  EXPECT_EQ(ShownItems(text, 0, 2166), "Tray 1|Tray 2|Bypass tray") << text;
  EXPECT_EQ(ShownItems(text, 1, 2166), "Tray 1|Tray 2|Large capacity tray|Bypass tray") << text;
  EXPECT_NE(text.find("ComboBox        2168 selection 3 (9 entries) shows \"Letter\""), std::string::npos)
      << text;
}

// The Output Trays page has a name field for each output tray the machine
// has: the main tray alone, and the finisher's two with a finisher.
TEST_F(PageStatesRoad, TheOutputTrayNamesAreThoseOfTheMachinesTrays) {
  // The fifth line of the options list, "Finisher", clicked.
  const std::string text =
      Sheet("page 3\nshow\npage 0\nclickat 2164 40 63\npage 3\nshow\ncancel\n", " --printer");
  EXPECT_EQ(ShownState(text, 0, 2193), "enabled") << text;
  for (int id : {2194, 2195, 2196, 2197}) {
    EXPECT_EQ(ShownState(text, 0, id), "hidden") << id << " without a finisher";
    EXPECT_EQ(ShownState(text, 1, id), "enabled") << id << " with a finisher";
  }
  EXPECT_EQ(ShownState(text, 1, 2199), "hidden") << "a fourth output tray";
}

// The Settings page's two user-id fields have a label each, in both
// languages.
TEST_F(PageStatesRoad, EachUserIdFieldHasItsLabel) {
  for (const char* language : {"", " --display-language 0"}) {
    const std::string text = Host(std::string("sheet \"KELP Sample\"") + language);
    const size_t page = text.find(language[0] ? "page 7 \"\xE5\x88\x9D\xE6\x9C\x9F\xE8\xA8\xAD\xE5\xAE\x9A\""
                                              : "page 7 \"Settings\"");
    ASSERT_NE(page, std::string::npos) << text;
    const std::string settings = text.substr(page);
    EXPECT_NE(
        settings.find(language[0] ? "Static          2240 \"\xE3\x83\xA6\xE3\x83\xBC\xE3\x82\xB6\xE3\x83\xBC"
                                  : "Static          2240 \"User ID:\""),
        std::string::npos)
        << settings;
    // The second field's label is the page's own (no control of the driver's
    // tables: the template's id for such a static).
    const std::string second =
        language[0] ? "\"\xE8\xA9\xA6\xE3\x81\x97\xE5\x8D\xB0\xE5\x88\xB7" : "\"Sample print ID:\"";
    EXPECT_TRUE(settings.find("Static         65535 " + second) != std::string::npos ||
                settings.find("Static            -1 " + second) != std::string::npos)
        << settings;
  }
}

// A printer given the Japanese display language shows both sheets with the
// Japanese library, though the sheets' settings were built in English.
TEST_F(PageStatesRoad, TheDisplayLanguageOfThePrinterShows) {
  std::string text = Host("sheet \"KELP Sample\" --display-language 0");
  EXPECT_NE(text.find("page 0 \"\xE3\x81\x8A\xE6\xB0\x97\xE3\x81\xAB\xE5\x85\xA5\xE3\x82\x8A\""),
            std::string::npos)
      << text;  // お気に入り
  text = Host("sheet \"KELP Sample\" --printer --display-language 0");
  EXPECT_NE(text.find("page 0 \"\xE3\x82\xAA\xE3\x83\x97\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\xB3"),
            std::string::npos)
      << text;  // オプション
  // The language stays the printer's until it is given another.
  text = Host("sheet \"KELP Sample\" --printer");
  EXPECT_NE(text.find("page 0 \"\xE3\x82\xAA"), std::string::npos) << text;
  text = Host("sheet \"KELP Sample\" --printer --display-language 1");
  EXPECT_NE(text.find("page 0 \"Options\""), std::string::npos) << text;
}

// The pages' bottom buttons stand in one row on every page of the document
// sheet, in both languages.
TEST_F(PageStatesRoad, TheBottomButtonsStandAlikeOnEveryPage) {
  for (const char* language : {"", " --display-language 0"}) {
    SCOPED_TRACE(language[0] ? "Japanese" : "English");
    const std::string dir = work_ + "/pages" + (language[0] ? "-ja" : "-en");
    Host(std::string("sheet \"KELP Sample\" --png ") + dir + language);
    std::vector<int> rows;
    for (int page = 0; page < 8; ++page) {
      const Png png = Picture(dir + "/page-" + std::to_string(page) + ".png");
      rows.push_back(FirstButtonRow(png, 30));
    }
    for (int page = 0; page < 8; ++page) {
      EXPECT_GT(rows[page], 0) << "page " << page;
      EXPECT_EQ(rows[page], rows[0]) << "page " << page;
    }
  }
}

// The host tool draws an owner-drawn list as the list draws itself: no band
// of a selection of its own at the top of the preset list or the quality
// list; and a list's drawing stays inside its border (the quality list's
// bottom edge in Japanese, where its rows run past it).
TEST_F(PageStatesRoad, ListsAreDrawnAsTheyDrawThemselves) {
  struct List {
    int page;
    double x, y, w, h;  // dialog units
  } const lists[] = {{0, 7, 7, 120, 222}, {6, 17, 134, 150, 80}};
  for (const char* language : {"", " --display-language 0"}) {
    SCOPED_TRACE(language[0] ? "Japanese" : "English");
    const std::string dir = work_ + "/lists" + (language[0] ? "-ja" : "-en");
    Host(std::string("sheet \"KELP Sample\" --png ") + dir + language);
    for (const List& l : lists) {
      SCOPED_TRACE("page " + std::to_string(l.page));
      const Png png = Picture(dir + "/page-" + std::to_string(l.page) + ".png");
      // Where the layout puts the list, roughly (the page is scaled to the
      // sheet's room): its frame's rows found near there, in its middle.
      const double sx = png.width / kPageW, sy = png.height / kPageH;
      const auto left = static_cast<unsigned>((l.x + 3) * sx),
                 right = static_cast<unsigned>((l.x + l.w - 3) * sx);
      const unsigned middle = (left + right) / 2;
      // A list box shows whole entries only: its bottom edge may stand up to
      // an entry's height above where the layout puts it.
      auto frameRowNear = [&](double du, int reach) {
        const int at = static_cast<int>(du * sy);
        for (int d = 0; d < reach; ++d)
          for (int y : {at - d, at + d})
            if (y >= 0 && y < static_cast<int>(png.height) &&
                png.At(middle, static_cast<unsigned>(y)) == kFrameColour)
              return y;
        return -1;
      };
      const int top = frameRowNear(l.y, 30), bottom = frameRowNear(l.y + l.h, 60);
      ASSERT_GE(top, 0) << "the list's top edge";
      EXPECT_GE(bottom, top + 20) << "the list's bottom edge";
      int accent = 0;
      for (unsigned y = static_cast<unsigned>(top) + 1; y < static_cast<unsigned>(top) + 8; ++y)
        for (unsigned x = left; x < right; ++x) accent += png.At(x, y) == kAccentColour ? 1 : 0;
      EXPECT_EQ(accent, 0) << "a selection band along the list's top";
    }
  }
}

// The sheets' own buttons and the "Properties" of the sheet's title speak
// Windows' display language: English, and Japanese on a Japanese Windows,
// the nested sheet of the preset's "Change..." as well.
TEST_F(PageStatesRoad, TheSheetsOwnButtonsSpeakTheDisplayLanguage) {
  const struct {
    const char* flags;
    const char *title, *cancel, *help;
  } cases[] = {
      {"", "KELP Sample Properties", "Cancel", "Help"},
      {" --display-language 0 --code-page 932",
       "KELP Sample\xE3\x81\xAE\xE3\x83\x97\xE3\x83\xAD\xE3\x83\x91\xE3\x83\x86\xE3\x82\xA3",  // のプロパティ
       "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB",  // キャンセル
       "\xE3\x83\x98\xE3\x83\xAB\xE3\x83\x97"},                         // ヘルプ
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    const std::string text = Sheet("click 2003\nshow\ncancel\ncancel\n", c.flags);
    // The sheet's line follows the machine's lines.
    const std::string sheetLine = std::string("sheet \"") + c.title + "\", 8 pages";
    EXPECT_TRUE(text.rfind(sheetLine, 0) == 0 || text.find("\n" + sheetLine) != std::string::npos) << text;
    const size_t nested = text.find("\n#32770 ");
    ASSERT_NE(nested, std::string::npos) << text;
    EXPECT_NE(text.find(std::string("  Button #2 \"") + c.cancel + "\" [", nested), std::string::npos)
        << text;
    EXPECT_NE(text.find(std::string("  Button #9 \"") + c.help + "\" [", nested), std::string::npos) << text;
  }
}

// Edit Presets names both fields of the preset (its name and its comment),
// and its summary, longer than its box, has a scroll bar over all its lines.
TEST_F(PageStatesRoad, EditPresetsLabelsItsFieldsAndItsSummaryScrolls) {
  for (const char* language : {"", " --display-language 0"}) {
    SCOPED_TRACE(language[0] ? "Japanese" : "English");
    const std::string text = Sheet("click 2002\nshow\nclick 8\ncancel\n", language);
    const size_t dialog = text.find("\n#32770 ");
    ASSERT_NE(dialog, std::string::npos) << text;
    const std::string shown = text.substr(dialog);
    const std::string comment =
        language[0] ? "\"\xE3\x82\xB3\xE3\x83\xA1\xE3\x83\xB3\xE3\x83\x88\xEF\xBC\x9A\"" : "\"Comment:\"";
    EXPECT_TRUE(shown.find("  Static #65535 " + comment) != std::string::npos ||
                shown.find("  Static #-1 " + comment) != std::string::npos)
        << shown;
    // The summary's lines, and its bar's range over them.
    const std::string mark = "  Edit #2148 \"";
    const size_t from = shown.find(mark);
    ASSERT_NE(from, std::string::npos) << shown;
    const size_t to = shown.find("\" [", from + mark.size());
    ASSERT_NE(to, std::string::npos) << shown;
    const std::string summary = shown.substr(from + mark.size(), to - from - mark.size());
    const auto lines = 1 + std::count(summary.begin(), summary.end(), '\n');
    EXPECT_GT(lines, 20) << "more lines than the box shows";
    // The line after the field's own: the bar inside it.
    const size_t next = shown.find('\n', to) + 1;
    const std::string bar = shown.substr(next, shown.find('\n', next) - next);
    EXPECT_EQ(bar.rfind("    ScrollBar [", 0), 0u) << "the summary's scroll bar\n" << shown;
    EXPECT_NE(bar.find(" pos=0 range=0.." + std::to_string(lines - 1)), std::string::npos) << bar;
  }
}

// A nested sheet (the preset's "Change..." sheet) pictured by "show" has its
// tabs in a row above the page in front, whose controls are drawn.
TEST_F(PageStatesRoad, ANestedSheetIsDrawnWithItsTabsInARow) {
  const std::string dir = work_ + "/nested";
  const std::string text = Sheet("click 2003\nshow\ncancel\ncancel\n", " --png " + dir);
  ASSERT_NE(text.find("drew " + dir + "/shown-1.png"), std::string::npos) << text;
  const Png png = Picture(dir + "/shown-1.png");
  // Tabs that ran down the whole sheet were long upright frames, one at each
  // tab's edge; in a row only the frame round the pages is.
  int upright = 0;
  for (unsigned x = 0; x < png.width; ++x) {
    unsigned frame = 0;
    for (unsigned y = 0; y < png.height; ++y) frame += png.At(x, y) == kFrameColour ? 1 : 0;
    upright += frame > png.height * 3 / 5 ? 1 : 0;
  }
  EXPECT_LE(upright, 4);
  // The page's own buttons above the sheet's closing row.
  int buttons = 0;
  for (unsigned y = 0; y < png.height * 3 / 4; ++y)
    for (unsigned x = 0; x < png.width; ++x) buttons += png.At(x, y) == kButtonFace ? 1 : 0;
  EXPECT_GT(buttons, 0);
}

}  // namespace
