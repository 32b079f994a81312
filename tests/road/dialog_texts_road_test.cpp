// The dialogs a person opens from the sample printer's sheets, through the
// host tool: a road script per sheet (tests/road/scripts/) opens each dialog
// a button of the sheet opens (and the dialogs those open), shows it and
// closes it. Every dialog of the script opens, and no text it shows (a
// label, a button's or a box's caption, an entry of a list or combo) is a
// symbol or a text the resource generator makes up from one
// (models/uires/placeholders.txt).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/support/host_tool.h"
#include "tests/support/sheet_road.h"

namespace {

struct RoadScript {
  const char* file;                  // in tests/road/scripts/
  const char* sheet;                 // "" for the document sheet, "--printer" for the printer sheet
  std::vector<std::string> dialogs;  // the captions of the dialogs shown, in order
};

const RoadScript kScripts[] = {
    {"document_dialogs.txt",
     "",
     {"Edit Presets", "Job Type", "About", "Text Stamp", "Image Stamp", "Margins", "Status", "Custom Quality",
      "Custom Quality", "Custom Quality", "Add Colour Profile", "Custom Quality", "TrueType Fonts",
      "Custom Paper Size", "Unit", "About"}},
    {"document_dialogs_covers_files.txt",
     "",
     {"Save Preset", "Front Cover", "Import Settings Files", "Password", "Form Overlay",
      "Select Form Overlay", "Copy Guard", "Chapter Pages", "Settings Files", "Save Custom Quality",
      "Density", "Select a Colour Profile", "Spool Folder", "Hidden Functions", "Disk Limit"}},
    {"printer_dialogs.txt", "--printer", {"About", "Advanced", "Setting Locks", "Locked Settings"}},
};

// The texts make_resources.py makes up from symbols, without a closing colon.
std::set<std::string> MadeUpTexts() {
  std::set<std::string> out;
  std::ifstream in(kelptest::SourceDir() + "/models/uires/placeholders.txt");
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') out.insert(line);
  return out;
}

// The text as a control shows it: "&" marks the next character; without a
// closing colon.
std::string Bare(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  while (!out.empty() && out.back() == ':') out.pop_back();
  const std::string wideColon = "\xEF\xBC\x9A";
  while (out.size() >= 3 && out.compare(out.size() - 3, 3, wideColon) == 0) out.resize(out.size() - 3);
  return out;
}

class DialogTextsRoad : public kelptest::SheetRoad {
 protected:
  void SetUp() override {
    Install("kelp-dialog-texts-road");
    // The preview tool registered: About's hidden functions open only then.
    int status = -1;
    const std::string text = kelptest::RunHost(root_, "companion preview on", &status);
    ASSERT_EQ(status, 0) << text;
  }
};

TEST_F(DialogTextsRoad, EveryDialogOpensAndShowsNoMadeUpText) {
  const std::set<std::string> madeUp = MadeUpTexts();
  ASSERT_GT(madeUp.size(), 100u);
  // A control line of a `show` (shown controls only): its caption, or the
  // entries of a list or combo.
  const std::regex caption(R"re(^\s+(Static|Button) #(\d+) "(.*)" \[\d+x\d+\](?! hidden))re");
  const std::regex entries(R"re(^\s+(ComboBox|ListBox) #(\d+) \[\d+x\d+\](?! hidden).* items=\[(.*)\]$)re");
  const std::regex symbol(R"([A-Z][A-Z0-9]*(_[A-Z0-9]+)+|[0-9]+[A-Z]{4,}[A-Z0-9]*)");
  for (const RoadScript& road : kScripts) {
    SCOPED_TRACE(road.file);
    int status = -1;
    const std::string text =
        kelptest::RunHost(root_,
                          std::string("sheet \"KELP Sample\" ") + road.sheet + " --script " +
                              kelptest::SourceDir() + "/tests/road/scripts/" + road.file,
                          &status);
    ASSERT_EQ(status, 0) << text;
    std::vector<std::string> dialogs;
    std::istringstream in(text);
    bool inDialog = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("#32770 \"", 0) == 0) {
        inDialog = true;
        dialogs.push_back(line.substr(8, line.find('"', 8) - 8));
        continue;
      }
      if (!inDialog || line.empty() || line[0] != ' ') {
        inDialog = inDialog && !line.empty() && line[0] == ' ';
        continue;
      }
      std::smatch m;
      std::vector<std::string> texts;
      if (std::regex_search(line, m, caption)) {
        texts.push_back(m[3]);
      } else if (std::regex_search(line, m, entries)) {
        std::stringstream items(m[3]);
        for (std::string item; std::getline(items, item, '|');) texts.push_back(item);
      }
      for (const std::string& t : texts) {
        const std::string bare = Bare(t);
        EXPECT_FALSE(madeUp.count(bare) || std::regex_match(bare, symbol))
            << "\"" << t << "\" in " << dialogs.back() << ": " << line;
      }
    }
    EXPECT_EQ(dialogs, road.dialogs) << text;
  }
}

}  // namespace
