// What the OK of a sample printer's sheet does, through the host tool as a
// user works the sheet: the alerts the description times for OK and Apply
// are judged there and keep the sheet open when they refuse; a user who may
// not manage the printer finds each page of the printer's own settings
// read-only or is told that his change is not kept; the setting locks show
// the pages-per-sheet value as the presets' summary does.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sheet_road.h"

namespace {

using kelptest::LinesWith;

// The texts of the message boxes the sheet showed, in order.
std::vector<std::string> Messages(const std::string& text) {
  std::vector<std::string> texts;
  for (const std::string& line : LinesWith(text, "message box ")) {
    const size_t from = line.find(": \"");
    const size_t to = line.rfind("\", answered");
    if (from != std::string::npos && to != std::string::npos && to > from)
      texts.push_back(line.substr(from + 3, to - from - 3));
  }
  return texts;
}

// The line `show` printed last for the control of that id ("" for none).
std::string LastShown(const std::string& text, int id) {
  std::string found;
  for (const std::string& line : LinesWith(text, "    ")) {
    std::istringstream in(line);
    std::string kind;
    int control = 0;
    if (in >> kind >> control && control == id) found = line;
  }
  return found;
}

class SheetOkRoad : public kelptest::SheetRoad {
 protected:
  void SetUp() override { Install("kelp-sheet-ok-road"); }
};

// Every alert of the sample timed for OK and Apply: the job type's two (a
// locked print without its password, a sample or held print without a user
// ID) on the document sheet, and "Send a user code" without a code on the
// printer sheet, whose page says so once. Each is shown when the sheet's OK
// is pressed, not when the setting is chosen; a refusal keeps the sheet open
// (the later steps of the script run on it); what the answer's branch set is
// what the next OK hands back.
TEST_F(SheetOkRoad, AlertsTimedForOkAreJudgedThere) {
  const std::string locked = "page 1\npick 2041 1\n";
  const std::string password = "click 2042\ntype 2245 86420135\nclick 1\ntype 2527 86420135\nclick 1\n";
  const char* const kPassword =
      "Enter a password for a locked print in \"Locked print password:\" of the job type's \"Details...\".";
  const char* const kUserId = "Enter a user ID for a sample or held print.";
  const char* const kUserCode = "Enter a user code.";
  struct Row {
    const char* what;
    bool printerSheet;
    std::string script;  // ends with the sheet's closing
    std::vector<std::string> messages;
    const char* closed;  // the line that says how the sheet closed
    std::vector<std::string> changed;
    const char* shown;  // what the job type's combo shows after the choice (null: not looked at)
  };
  const Row rows[] = {
      {"a user code to send without a code",
       true,
       "page 2\nclick 2368\nok\ncancel\n",
       {kUserCode},
       "PrinterProperties: FALSE",
       {},
       nullptr},
      {"a user code to send with its code",
       true,
       "page 2\nclick 2368\ntype 2370 1234\nok\n",
       {},
       "PrinterProperties: TRUE",
       {"changed: KPD_kdmLogCodeUse 0 -> 1"},
       nullptr},
      // The printer sends its code with every job: the job's own user code,
      // which the job-control library fills, asks nothing of the document
      // sheet.
      {"the document sheet of a printer that sends its code", false, "ok\n", {}, "(IDOK)", {}, nullptr},
      {"a locked print without a password: OK keeps it and the sheet open",
       false,
       locked + "show\nok\nok\ncancel\n",
       {kPassword, kPassword},
       "(IDCANCEL)",
       {},
       "selection 1"},
      {"a locked print without a password: Cancel takes the normal job back",
       false,
       locked + "answer cancel\nok\nok\n",
       {kPassword},
       "(IDOK)",
       {},
       nullptr},
      {"a locked print with its password",
       false,
       locked + password + "ok\n",
       {},
       "(IDOK)",
       {"changed: KPD_kdmPrnMethod KDMPRNMETHOD_NORMAL -> KDMPRNMETHOD_SECURE"},
       nullptr},
      {"a sample print without a user ID",
       false,
       "page 1\npick 2041 2\nshow\nok\ncancel\n",
       {kUserId},
       "(IDCANCEL)",
       {},
       "selection 2"},
      {"a held print with its user ID",
       false,
       "page 1\npick 2041 3\nclick 2042\ntype 2241 alice\nclick 1\nok\n",
       {},
       "(IDOK)",
       {"changed: KPD_kdmPrnMethod KDMPRNMETHOD_NORMAL -> KDMPRNMETHOD_STORED"},
       nullptr},
  };
  // The printer sheet reads the installed options at its first showing, and
  // says so.
  Sheet("cancel\n", " --printer");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string text = Sheet(row.script, row.printerSheet ? " --printer" : "");
    EXPECT_EQ(Messages(text), row.messages) << text;
    EXPECT_NE(text.find(row.closed), std::string::npos) << text;
    for (const std::string& line : row.changed)
      EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << "\n" << text;
    if (row.changed.empty()) {
      for (const std::string& line : LinesWith(text, "changed:")) {
        EXPECT_EQ(line.find("PrnMethod"), std::string::npos) << line;
      }
    }
    // The alert waited for OK: the page shown after the choice holds it.
    if (row.shown) {
      const size_t shown = text.find("  shown 1 ");
      ASSERT_NE(shown, std::string::npos) << text;
      EXPECT_NE(LastShown(text.substr(shown), 2041).find(row.shown), std::string::npos) << text;
    }
  }
}

// A user who may not manage the printer, on each page of the printer sheet
// that holds the printer's own settings: the page is read-only for him (its
// setting's control disabled), or the change is refused with a message as he
// makes it; either way his OK keeps nothing of the printer's.
TEST_F(SheetOkRoad, NothingOfAnOrdinaryUsersIsDroppedUnseen) {
  const char* const kRefused =
      "Only an administrator of this printer can change its installed options and trays.";
  struct Row {
    const char* page;
    std::string script;  // the page chosen and the change tried
    int control;         // the control the change goes to
    bool readOnly;       // the page is read-only, else the change is refused with kRefused
  };
  const Row rows[] = {
      {"Options", "page 0\nchoose 2168 7011\n", 2168, false},
      {"Fonts", "page 1\npick 2384 3\n", 2384, true},
      {"User Code", "page 2\nclick 2368\n", 2368, true},
      {"Output Trays", "page 3\ntype 2193 Desk\n", 2193, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.page);
    const std::string text = Sheet(row.script + "show\nok\n", " --printer --user bob");
    const size_t shown = text.find("  shown 1 ");
    ASSERT_NE(shown, std::string::npos) << text;
    const std::string control = LastShown(text.substr(shown), row.control);
    ASSERT_FALSE(control.empty()) << text;
    EXPECT_EQ(control.find(" disabled") != std::string::npos, row.readOnly) << control;
    const std::vector<std::string> messages = Messages(text);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), kRefused), row.readOnly ? 0 : 1) << text;
    EXPECT_TRUE(LinesWith(text, "changed:").empty()) << text;
  }
}

// The setting locks show pages per sheet as the presets' summary does: off
// as the printer is installed, and with no layout in force there is none to
// lock (a lock of pages per sheet prints every page with the layout it
// holds), so its two boxes are greyed.
TEST_F(SheetOkRoad, SettingLocksShowPagesPerSheetAsTheSummaryDoes) {
  std::string text = Sheet("page 0\nclick 3206\nclick 3140\nshow\ncancel\ncancel\ncancel\n", " --printer");
  size_t shown = text.find("  shown 1 \"Setting Locks\"");
  ASSERT_NE(shown, std::string::npos) << text;
  const std::string locks = text.substr(shown);
  EXPECT_NE(LastShown(locks, 3150).find(" \"Off\""), std::string::npos) << locks;
  for (int box : {3149, 3151})
    EXPECT_NE(LastShown(locks, box).find(" disabled "), std::string::npos) << locks;
  text = Sheet("page 0\nclick 2002\nshow\nclick 8\ncancel\n", "");
  shown = text.find("  shown 1 \"Edit Presets\"");
  ASSERT_NE(shown, std::string::npos) << text;
  EXPECT_NE(text.find("\nPages per sheet: Off\r\n", shown), std::string::npos) << text.substr(shown);
}

}  // namespace
