// What the OK of a sample printer's sheet does, through the host tool as a
// user works the sheet: the alerts the description times for OK and Apply
// are judged there and keep the sheet open when they refuse; a user who may
// not manage the printer finds each dialog of the printer sheet read-only or
// is told that his change is not kept; the setting locks show the
// pages-per-sheet value as the presets' summary does and keep the resolution
// they show; the advanced settings keep what an administrator sets there (or
// a batch install), and a user who may only look types his own network key
// there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/build_paths.h"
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

  // The host tool's answer to `args` (here a printer-data value).
  std::string Host(const std::string& args) {
    int status = -1;
    const std::string text = kelptest::RunHost(root_, args, &status);
    EXPECT_EQ(status, 0) << args << "\n" << text;
    return text;
  }
  // The files of the machine that hold `text` as 8-bit or UTF-16 text.
  std::string FilesHolding(const std::string& text) {
    std::string wide, found;
    for (char c : text) wide.append({c, '\0'});
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      const std::string bytes = kelptest::FileBytes(it->path());
      if (bytes.find(text) != std::string::npos || bytes.find(wide) != std::string::npos)
        found += it->path().string() + "\n";
    }
    return found;
  }
};

// Every alert of the sample timed for OK and Apply: the job type's two (a
// locked print without its password, a sample or held print without a user
// ID) on the document sheet, and "Send a user code" without a code on the
// printer sheet, whose page says so once. Each is shown when the sheet's OK
// (or Apply) is pressed, not when the setting is chosen; a refusal keeps the
// sheet open (the later steps of the script run on it) and the page shows
// what the answer's branch set; that is what the next OK hands back.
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
      // Apply (as the print folder's sheet that hosts the pages offers it)
      // judges as OK does: the page shows the normal job the answer took
      // back at once, and the next OK closes the sheet with it.
      {"a locked print without a password: Apply's Cancel takes the normal job back at once",
       false,
       locked + "answer cancel\napply\nshow\nok\n",
       {kPassword},
       "(IDOK)",
       {},
       "selection 0"},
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

// The controls `show` printed for the first block of the dialog or sheet
// titled `title` ("  shown N \"TITLE\": ..."): {id, class, hidden, disabled}.
struct ShownControl {
  int id;
  std::string kind;
  bool hidden, disabled;
};
std::vector<ShownControl> ShownBlock(const std::string& text, const std::string& title) {
  std::vector<ShownControl> controls;
  std::istringstream in(text);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("  shown ", 0) == 0) {
      if (inside) break;
      inside = line.find(" \"" + title + "\": ") != std::string::npos;
      continue;
    }
    if (!inside) continue;
    if (line.rfind("    ", 0) != 0) break;
    std::istringstream words(line);
    ShownControl c{};
    if (!(words >> c.kind >> c.id)) continue;
    const std::string rest = line.substr(line.find(std::to_string(c.id)));
    c.hidden = rest.find(" hidden ") != std::string::npos;
    c.disabled = rest.find(" disabled ") != std::string::npos;
    controls.push_back(c);
  }
  return controls;
}

// A user who may not manage the printer walks every dialog the printer sheet
// opens: its four pages, the options page's "About..." and "Extensions..."
// (the advanced settings), their "Setting Locks..." and the locks' summary.
// Each is read-only for him (no control he can use changes a setting of the
// printer's: only labels, the closing buttons and controls that open a
// dialog or choose what is shown stay live), or the change he tries is
// refused with a message as he makes it. Either way nothing he meets asks to
// confirm a change that is not kept, his OK closes the sheet accepted and
// nothing is changed.
TEST_F(SheetOkRoad, NothingOfAnOrdinaryUsersIsDroppedUnseen) {
  const char* const kRefused =
      "Only an administrator of this printer can change its installed options and trays.";
  const std::string extensions = "page 0\nclick 3206\n", locks = extensions + "click 3140\n";
  const char* const kSheet = "KELP Sample Properties";
  struct Row {
    const char* dialog;     // its title as `show` prints it
    std::string open;       // the steps that open it
    std::string tried;      // a change tried there ("" none)
    std::vector<int> live;  // the controls that stay live (labels aside); none listed: any
    const char* told;       // the message the tried change gets (null: none)
    std::string close;      // the steps that close what the row opened, and the sheet
  };
  const Row rows[] = {
      {kSheet, "page 0\n", "choose 2168 7011\n", {}, kRefused, "ok\n"},
      {kSheet, "page 1\n", "pick 2384 3\n", {2385}, nullptr, "ok\n"},
      {kSheet, "page 2\n", "click 2368\n", {}, nullptr, "ok\n"},
      {kSheet, "page 3\n", "type 2193 Desk\n", {}, nullptr, "ok\n"},
      {"About", "page 0\nclick 2706\n", "", {3086, IDOK}, nullptr, "ok\nok\n"},
      {"Advanced", extensions, "click 3210\n", {3140, IDOK, IDCANCEL}, nullptr, "ok\nok\n"},
      {"Setting Locks",
       locks,
       "click 3147\npick 3148 1\n",
       {3157, IDOK, IDCANCEL, IDHELP},
       nullptr,
       "ok\nok\nok\n"},
      {"Locked Settings", locks + "click 3157\n", "", {3164, IDOK}, nullptr, "ok\nok\nok\nok\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.dialog) + " opened by " + row.open);
    const std::string text = Sheet(row.open + row.tried + "show\n" + row.close, " --printer --user bob");
    const std::vector<ShownControl> shown = ShownBlock(text, row.dialog);
    ASSERT_FALSE(shown.empty()) << text;
    if (!row.told) {
      for (const ShownControl& c : shown) {
        if (c.hidden || c.disabled || c.kind == "Static") continue;
        EXPECT_TRUE(std::find(row.live.begin(), row.live.end(), c.id) != row.live.end())
            << c.kind << " " << c.id << " is live";
      }
    }
    std::vector<std::string> told;
    if (row.told) told.push_back(row.told);
    EXPECT_EQ(Messages(text), told) << text;
    EXPECT_NE(text.find("PrinterProperties: TRUE"), std::string::npos) << text;
    EXPECT_TRUE(LinesWith(text, "changed:").empty()) << text;
  }
}

// The resolution the setting locks show beside "Resolution" is the one they
// keep: the printer's stored settings hold it, the dialog shows it again, the
// printer's quality entries take it (and give their own back when the lock
// is lifted) and every job prints with it, the document sheet's and one
// printed with the printer's defaults.
TEST_F(SheetOkRoad, TheLockedResolutionIsKeptAndPrinted) {
  const std::string open = "page 0\nclick 3206\nclick 3140\n";
  std::string text = Sheet(open + "click 3147\npick 3148 1\nok\nok\nok\n", " --printer");
  EXPECT_NE(text.find("PrinterProperties: TRUE"), std::string::npos) << text;
  EXPECT_NE(text.find("changed: KPD_kdmLockDstResolutionBoth "), std::string::npos) << text;
  EXPECT_NE(text.find(" -> KDMLOCKDSTRESOLUTIONBOTH_4\n"), std::string::npos) << text;

  text = Sheet(open + "show\ncancel\ncancel\ncancel\n", " --printer");
  const std::string again = LastShown(text, 3148);
  EXPECT_NE(again.find("shows \"1200 dpi\""), std::string::npos) << text;
  EXPECT_NE(LastShown(text, 3147).find("check 1"), std::string::npos) << text;

  // The sample's quality entries: "Fine text" at 1200, "Toner saving" at 600.
  for (int n = 0; n < 2; ++n) {
    const std::string file = Ini("KELP Sample", "QualityList" + std::to_string(n));
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Profile(file, "KELP Sample", "kdmDstResolutionW"), "1200") << file;
    EXPECT_EQ(Profile(file, "KELP Sample", "kdmDstResolutionH"), "1200") << file;
  }

  text = SheetAndPrint("ok\n");
  EXPECT_NE(text.find("@PJL SET DSTRESOLUTIONW = 1200"), std::string::npos) << text.substr(0, 4000);
  int status = -1;
  const std::string stream = root_ + "/defaults.stream";
  text = kelptest::RunHost(
      root_, "print \"KELP Sample\" " + kelptest::SourceDir() + "/models/SampleDocument.kps --out " + stream,
      &status);
  ASSERT_EQ(status, 0) << text;
  text = kelptest::RunHost(root_, "decode " + stream, &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("@PJL SET DSTRESOLUTIONW = 1200"), std::string::npos) << text.substr(0, 4000);

  // Lifted, the lock gives each entry its own resolution back.
  text = Sheet(open + "click 3147\nok\nok\nok\n", " --printer");
  EXPECT_NE(text.find("changed: KPD_kdmLock000InfoBitResolution 1 -> 0"), std::string::npos) << text;
  const char* const kOwn[] = {"1200", "600"};
  for (int n = 0; n < 2; ++n) {
    const std::string file = Ini("KELP Sample", "QualityList" + std::to_string(n));
    EXPECT_EQ(Profile(file, "KELP Sample", "kdmDstResolutionW"), kOwn[n]) << file;
    EXPECT_EQ(Profile(file, "KELP Sample", "kdmDstResolutionWLock"), "") << file;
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

// What an administrator sets in the advanced settings ("Extensions..." of
// the Options page) and OKs is there when the sheet opens again, and in the
// printer's data that the document events and the rendering library read
// (whether users authenticate, whether their credentials are encrypted with
// the network key). Authentication turned off takes encryption with it. The
// key lies in no file of the machine in the clear.
TEST_F(SheetOkRoad, TheAdvancedSettingsAreKept) {
  const std::string open = "page 0\nclick 3206\n";
  const char* const kKey = "NetKey42";
  struct Row {
    const char* what;
    std::string steps;  // on the advanced settings, then their OK (and what it opens)
    int authenticate, encrypt, reduce;
  };
  const Row rows[] = {
      {"font data reduced", "click 3210\nok\n", 0, 0, 1},
      {"users authenticate", "click 2985\nok\n", 1, 0, 1},
      {"encrypted with a network key, confirmed",
       "click 2986\ntype 2988 " + std::string(kKey) + "\nok\ntype 2999 " + kKey + "\nok\n", 1, 1, 1},
      {"authentication off, and encryption with it", "click 2985\nok\n", 0, 0, 1},
      {"font data no longer reduced", "click 3210\nok\n", 0, 0, 0},
  };
  Sheet("cancel\n", " --printer");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string text = Sheet(open + row.steps + "ok\n", " --printer");
    EXPECT_NE(text.find("PrinterProperties: TRUE"), std::string::npos) << text;
    EXPECT_TRUE(Messages(text).empty()) << text;

    text = Sheet(open + "show\ncancel\ncancel\n", " --printer");
    for (const auto& [id, checked] :
         {std::pair{2985, row.authenticate}, {2986, row.encrypt}, {3210, row.reduce}})
      EXPECT_NE(LastShown(text, id).find(" check " + std::to_string(checked)), std::string::npos)
          << LastShown(text, id);

    const std::string data = "get-data \"KELP Sample\" ";
    for (const auto& [name, value] : {std::pair<std::string, int>{"AuthenticationMode", row.authenticate},
                                      {"AuthenticationSecureMode", row.encrypt},
                                      {"ReduceFont", row.reduce}})
      EXPECT_EQ(Host(data + name), "REG_BINARY 0" + std::to_string(value) + " 00 00 00\n") << name;
  }
  EXPECT_EQ(FilesHolding(kKey), "");
}

// The authentication mode a batch install sets from the family INI
// ("SetAuthenticationMode") is kept as the sheet's is: the printer sheet
// shows it.
TEST_F(SheetOkRoad, TheBatchInstallsAuthenticationModeIsKept) {
  Host("install \"KELP Batch\" --batch");
  std::ofstream(root_ + "/show.txt") << "page 0\nclick 3206\nshow\ncancel\ncancel\n";
  const std::string text = Host("sheet \"KELP Batch\" --printer --script " + root_ + "/show.txt");
  EXPECT_NE(LastShown(text, 2985).find(" check 1"), std::string::npos) << text;
  EXPECT_EQ(Host("get-data \"KELP Batch\" AuthenticationMode"), "REG_BINARY 01 00 00 00\n");
}

// A user who may only look at the printer's settings finds the advanced
// settings read-only, but for the network key's field while the printer
// asks for a key: the key is his own job item. He types and confirms it,
// his OK closes the sheet accepted and changes none of the printer's
// settings, and each user finds his own key there the next time; neither
// key lies in a file of the machine in the clear.
TEST_F(SheetOkRoad, AnOrdinaryUserTypesHisOwnNetworkKey) {
  const std::string open = "page 0\nclick 3206\n";
  Sheet("cancel\n", " --printer");
  std::string text = Sheet(
      open + "click 2985\nclick 2986\ntype 2988 AdminKey1\nok\ntype 2999 AdminKey1\nok\nok\n", " --printer");
  ASSERT_NE(text.find("PrinterProperties: TRUE"), std::string::npos) << text;

  text = Sheet(open + "show\ntype 2988 BobKey77\nok\ntype 2999 BobKey77\nok\nok\n", " --printer --user bob");
  const std::vector<ShownControl> shown = ShownBlock(text, "Advanced");
  ASSERT_FALSE(shown.empty()) << text;
  for (const ShownControl& c : shown) {
    if (c.hidden || c.kind == "Static") continue;
    const bool live = c.id == 2988 || c.id == 3140 || c.id == IDOK || c.id == IDCANCEL;
    EXPECT_EQ(c.disabled, !live) << c.kind << " " << c.id;
  }
  EXPECT_TRUE(Messages(text).empty()) << text;
  EXPECT_NE(text.find("PrinterProperties: TRUE"), std::string::npos) << text;
  EXPECT_TRUE(LinesWith(text, "changed:").empty()) << text;

  for (const auto& [user, key] :
       {std::pair<std::string, std::string>{" --user bob", "BobKey77"}, {"", "AdminKey1"}}) {
    SCOPED_TRACE(key);
    text = Sheet(open + "show\ncancel\ncancel\n", " --printer" + user);
    EXPECT_NE(LastShown(text, 2988).find("\"" + key + "\""), std::string::npos) << text;
    EXPECT_NE(LastShown(text, 2986).find(" check 1"), std::string::npos) << text;
    EXPECT_EQ(FilesHolding(key), "");
  }
}

}  // namespace
