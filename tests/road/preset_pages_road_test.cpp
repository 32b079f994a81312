// The preset module's road through the host tool on the sample printer: the
// document sheet saves its two-sided settings as a new preset from the basic
// page (the save dialog, then the sheet's OK), a second sheet applies that
// preset on the EDIT page, a third renames it in the maintenance dialog and a
// fourth deletes it there. After each, the `changed:` lines and the model
// INI's preset list; an empty name is refused with its message and nothing is
// stored. A new user's first sheets, cancelled, keep every preset.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tests/support/host_tool.h"
#include "tests/support/sandbox_test.h"
#include "tests/support/sheet_road.h"

namespace {

using kelptest::LinesWith;

class PresetRoad : public kelptest::SheetRoad {
 protected:
  void SetUp() override { Install("kelp-preset-road"); }
  // A key of the printer's section of the model INI.
  std::string Ini(const std::string& key) { return SheetRoad::Ini("KELP Sample", key); }
  static bool Has(const std::string& text, const std::string& line) {
    const auto lines = LinesWith(text, "changed:");
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// A new user's first opens, each cancelled. The document sheet changes
// nothing the driver keeps (the model INIs, the printer's record with its
// device modes and printer data, the registry, the preset files); the
// printer sheet reads the installed options once (its message) and checks
// the presets against them, and all three of the family's presets stay.
TEST_F(PresetRoad, FirstOpensCancelledChangeNoList) {
  namespace fs = std::filesystem;
  // Every file of the sandbox machine but the window layer's own lock files
  // and counters and the property-sheet service's record of the sheets shown.
  auto files = [&](bool withRegistry) {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
      const std::string path = e.path().string();
      const bool machine = path.rfind(root_ + "/C/", 0) == 0 || path.rfind(root_ + "/.kelp/", 0) == 0;
      if (!machine || !e.is_regular_file() || path.find("/.kelp/locks/") != std::string::npos ||
          path.find("/.kelp/generation") != std::string::npos ||
          path.find("compstui.ini") != std::string::npos)
        continue;
      // The first sheet of a machine lists its TrueType families in the
      // registry and compiles the description into its cache.
      if (!withRegistry && (path.find("/.kelp/registry/") != std::string::npos ||
                            path.compare(path.size() - 4, 4, ".BCS") == 0))
        continue;
      all[path.substr(root_.size())] = kelptest::FileBytes(path);
    }
    return all;
  };
  auto differing = [](const std::map<std::string, std::string>& a,
                      const std::map<std::string, std::string>& b) {
    std::string names;
    for (const auto& [path, bytes] : b) {
      auto it = a.find(path);
      if (it == a.end() || it->second != bytes) names += path + "\n";
    }
    for (const auto& [path, bytes] : a)
      if (!b.count(path)) names += path + " (gone)\n";
    return names;
  };
  auto presets = [&] {
    std::string list = Ini("Count");
    for (int i = 0; i < 3; ++i)
      list +=
          "|" + Ini("PresetList" + std::to_string(i)) + "=" + Ini("PresetList" + std::to_string(i) + "Name");
    return list;
  };
  const std::string installed = presets();
  ASSERT_EQ(Ini("Count"), "3");
  ASSERT_EQ(Ini("PresetList2Name"), "Handout");

  auto before = files(false);
  std::string text = Sheet("cancel\n");
  EXPECT_NE(text.find("(IDCANCEL)"), std::string::npos) << text;
  EXPECT_NE(text.find("2001 selection 0 (3 entries)"), std::string::npos) << text;
  EXPECT_EQ(differing(before, files(false)), "");

  const std::string file = root_ + "/script.txt";
  std::ofstream(file) << "cancel\n";
  int status = -1;
  text = kelptest::RunHost(root_, "sheet \"KELP Sample\" --printer --script " + file, &status);
  EXPECT_EQ(status, 0) << text;
  EXPECT_NE(text.find("PrinterProperties: FALSE"), std::string::npos) << text;
  EXPECT_NE(text.find("The printer's installed options have been read."), std::string::npos) << text;
  EXPECT_EQ(presets(), installed);

  before = files(true);
  text = Sheet("cancel\n");
  EXPECT_NE(text.find("2001 selection 0 (3 entries)"), std::string::npos) << text;
  EXPECT_EQ(differing(before, files(true)), "");
  EXPECT_EQ(presets(), installed);
}

TEST_F(PresetRoad, SavedAppliedRenamedAndDeleted) {
  const std::string count = Ini("Count");
  ASSERT_EQ(count, "3");
  const std::string duplex = "changed: KPD_kdmFuncSelectDuplex 0 -> 1";

  // Saved from the basic page: the save button opens the save dialog; its OK
  // stores the preset and presses the sheet's OK.
  std::string text = Sheet("page 2\nclick 2086\npage 1\nclick 2038\ntype 2452 Both sides\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  EXPECT_TRUE(Has(text, duplex)) << text;
  EXPECT_EQ(Ini("Count"), "4");
  EXPECT_EQ(Ini("PresetList3Name"), "Both sides");
  EXPECT_FALSE(Ini("PresetList3").empty());

  // Applied on the EDIT page of a new sheet.
  text = Sheet("page 2\npick 2078 3\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  EXPECT_TRUE(Has(text, duplex)) << text;

  // Renamed in the maintenance dialog of the basic page.
  text = Sheet("page 1\nclick 2037\npick 2139 3\ntype 2145 Wide\nkey tab\nok\nok\n");
  EXPECT_EQ(Ini("PresetList3Name"), "Wide");
  EXPECT_EQ(Ini("Count"), "4");

  // Deleted there: the list holds the three presets it had, and no fourth.
  text = Sheet("page 1\nclick 2037\npick 2139 3\nanswer ok\nclick 2140\nok\nok\n");
  EXPECT_EQ(Ini("Count"), "3");
  EXPECT_EQ(Ini("PresetList3Name"), "");
  EXPECT_EQ(Ini("PresetList3"), "");
}

TEST_F(PresetRoad, EmptyOrTakenNameIsRefused) {
  // The name field emptied: the save dialog refuses and stays; the name of
  // another preset asks whether to overwrite it, and No keeps the dialog;
  // the fixed first preset's name is refused. Cancel ends the dialog and the
  // sheet is cancelled: nothing is stored.
  std::string text = Sheet(
      "page 1\nclick 2027\nclick 2038\ntype 2452 x\nkey 8\nok\ntype 2452 Handout\nanswer no\nok\n"
      "type 2452 Standard\nok\ncancel\ncancel\n");
  EXPECT_NE(text.find("(IDCANCEL)"), std::string::npos) << text;
  EXPECT_EQ(Ini("Count"), "3");
  EXPECT_EQ(Ini("PresetList2Name"), "Handout");
  EXPECT_EQ(Ini("PresetList3"), "");
  EXPECT_TRUE(LinesWith(text, "changed:").empty()) << text;
}

// "Edit Presets" opened over settings changed on a page (colour turned to
// black and white: no preset is in force) selects no preset and loads
// none: closed or cancelled, the change stays. A preset chosen in it is put
// in force, as ever. Its summary shows the settings in force in words (the
// page order as its picture draws it), and follows the entry chosen.
TEST_F(PresetRoad, EditPresetsKeepsASettingChangedOnThePage) {
  const std::string mono = "changed: KPD_dmColor DMCOLOR_COLOR -> DMCOLOR_MONOCHROME";
  const std::string none = "changed: KPD_kdmPresetNo KDMPRESETNO_0 -> KDMPRESETNO_NONE";
  const struct {
    const char* what;
    const char* script;
    std::vector<std::string> changed;
    const char* list = "";     // the list as the script's `show` printed it
    const char* summary = "";  // a line of its summary then
  } cases[] = {
      {"closed",
       "page 1\npick 2044 1\nclick 2037\nshow\nclick 8\nok\n",
       {mono, none},
       " sel=-1 ",
       "\nColour: Black and white\r\n"},
      {"cancelled", "page 1\npick 2044 1\nclick 2037\nkey escape\nok\n", {mono, none}},
      {"a preset chosen",
       "page 1\npick 2044 1\nclick 2037\npick 2139 1\nshow\nclick 8\nok\n",
       {"changed: KPD_kdmPresetNo KDMPRESETNO_0 -> KDMPRESETNO_1", "changed: KPD_kdmFuncSelectDuplex 0 -> 1"},
       " sel=1 ",
       "\nBoth sides: Long edge\r\n"},
      // The third order of four pages a sheet (down from the top left) is
      // named as its picture draws it.
      {"four pages down",
       "page 2\nclick 2082\nchoose 2083 6702\npick 2085 2\npage 1\nclick 2037\nshow\nclick 8\nok\n",
       {none, "changed: KPD_kdmFuncSelectNup 0 -> 1",
        "changed: KPD_kdmNUPPOSTKind KDMNUPPOSTKIND_1 -> KDMNUPPOSTKIND_2",
        "changed: KPD_kdmNUPType KDMNUPTYPE_1 -> KDMNUPTYPE_37"},
       " sel=-1 ",
       "\n  Layout: Down from the top left\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = Sheet(c.script);
    EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
    EXPECT_EQ(LinesWith(text, "changed:"), c.changed) << text;
    if (!c.list[0]) continue;
    const auto lists = LinesWith(text, "  ListBox #2139 ");
    ASSERT_EQ(lists.size(), 1u) << text;
    EXPECT_NE(lists[0].find(c.list), std::string::npos) << lists[0];
    EXPECT_NE(text.find(c.summary), std::string::npos) << text;
  }
}

// The preset page's change button: the detail pages open as a sheet of
// their own on the layout page; both sides set there are saved as a new
// preset through its save-as-new button, which the preset page then has in
// force. The list's menu offers the same sheet.
TEST_F(PresetRoad, ChangedThroughTheChangeButtonAndSelected) {
  ASSERT_EQ(Ini("Count"), "3");
  std::string text = Sheet("click 2003\nclick 2086\nclick 11111\ntype 2452 Both sides\nok\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  EXPECT_EQ(Ini("Count"), "4");
  EXPECT_EQ(Ini("PresetList3Name"), "Both sides");
  EXPECT_TRUE(Has(text, "changed: KPD_kdmFuncSelectDuplex 0 -> 1")) << text;
  const auto changed = LinesWith(text, "changed: KPD_kdmPresetNo ");
  ASSERT_EQ(changed.size(), 1u) << text;
  EXPECT_NE(changed[0].find(" -> KDMPRESETNO_3"), std::string::npos)
      << "the new preset in force: " << changed[0];

  // The list's menu: a right click on the list, "Change Settings..."; the
  // sheet it opens (with its save-as-new button) is cancelled and adds
  // nothing, and the document sheet's own basic page still takes a change.
  text = Sheet("menu 20002\nrclick 2001\nshow\ncancel\npage 1\nclick 2027\nok\n");
  EXPECT_TRUE(Has(text, "changed: KPD_dmOrientation DMORIENT_PORTRAIT -> DMORIENT_LANDSCAPE")) << text;
  const auto menus = LinesWith(text, "popup menu:");
  ASSERT_EQ(menus.size(), 1u) << text;
  EXPECT_NE(menus[0].find("20003;"), std::string::npos) << menus[0];
  EXPECT_NE(menus[0].find("chosen 20002"), std::string::npos) << menus[0];
  EXPECT_NE(text.find("#11111 "), std::string::npos) << text;
  EXPECT_EQ(Ini("Count"), "4");
}

// The preset page's buttons that only show something (the version dialog,
// with the stand-in version the driver INI may name, the utility dialog, the
// job type's details, the preset editor, the change sheet cancelled), and
// "Restore Defaults" with the first preset in force: each closed, then the
// sheet's OK changes no setting and keeps the preset in force. Picking a
// preset in the list puts it in force; a setting changed on the page gives
// way to "no preset".
TEST_F(PresetRoad, ButtonsThatOnlyShowKeepThePresetInForce) {
  ASSERT_TRUE(kelp::sandbox::SetRoot(root_));
  ASSERT_TRUE(
      WritePrivateProfileStringW(TEXT("common"), TEXT("DummyVersion"), TEXT("9.99"),
                                 TEXT("C:\\Windows\\system32\\spool\\drivers\\x64\\3\\KC52M312.ini")));
  const struct {
    const char* what;
    const char* script;
    std::vector<std::string> changed;
    const char* shown = "";  // a control the script's `show` printed
  } cases[] = {
      {"About, OK", "click 3016\nshow\nok\nok\n", {}, "Edit #2815 \"9.99\""},
      {"Utility, OK", "click 3010\nok\nok\n", {}},
      {"Utility, Cancel", "click 3010\ncancel\nok\n", {}},
      {"job type details, OK", "click 2033\nok\nok\n", {}},
      {"job type details, Cancel", "click 2033\ncancel\nok\n", {}},
      {"preset editor, Close", "click 2002\nclick 8\nok\n", {}},
      {"change sheet, Cancel", "click 2003\ncancel\nok\n", {}},
      {"Restore Defaults", "click 2034\nok\n", {}},
      {"a preset picked, then About",
       "pick 2001 1\nclick 3016\nok\nok\n",
       {"changed: KPD_kdmPresetNo KDMPRESETNO_0 -> KDMPRESETNO_1",
        "changed: KPD_kdmFuncSelectDuplex 0 -> 1"}},
      {"media type changed",
       "pick 2009 1\nok\n",
       {"changed: KPD_kdmPresetNo KDMPRESETNO_0 -> KDMPRESETNO_NONE",
        "changed: KPD_kdmMediaType KDMMEDIATYPE_PLAIN -> KDMMEDIATYPE_260"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = Sheet(c.script);
    EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
    EXPECT_EQ(LinesWith(text, "changed:"), c.changed) << text;
    EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    EXPECT_EQ(Ini("Count"), "3");
  }
}

}  // namespace
