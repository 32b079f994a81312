// The road scripts of the sheets' dialogs (tests/road/scripts): each run by
// the host tool on the sample printer opens every dialog it names and shows
// it; the texts the dialogs show (captions, labels, buttons, the entries of
// their lists and combos) are real words: no symbol and no text the resource
// generator makes up from one (models/uires/placeholders.txt).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/sheet_road.h"

namespace {

// The texts the resource generator makes up, without a closing colon.
std::set<std::string> MadeUpTexts() {
  std::set<std::string> out;
  std::ifstream in(KELP_SOURCE_DIR "/models/uires/placeholders.txt");
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') out.insert(line);
  return out;
}

std::string WithoutColon(std::string text) {
  for (const std::string colon : {":", "\xEF\xBC\x9A"})  // and the full-width one
    while (text.size() >= colon.size() && text.compare(text.size() - colon.size(), colon.size(), colon) == 0)
      text.erase(text.size() - colon.size());
  return text;
}

// The texts of the windows the script showed: every quoted text of a shown
// control ("#ID "TEXT" [") and every entry of its list (items=[A|B]).
std::vector<std::string> ShownTexts(const std::string& output) {
  std::vector<std::string> texts;
  static const std::regex quoted("#\\d+ \"([^\"]*)\" \\[");
  for (std::sregex_iterator i(output.begin(), output.end(), quoted), end; i != end; ++i)
    texts.push_back((*i)[1]);
  static const std::regex items("items=\\[([^\\]]*)\\]");
  for (std::sregex_iterator i(output.begin(), output.end(), items), end; i != end; ++i) {
    const std::string list = (*i)[1];
    for (size_t from = 0; from <= list.size();) {
      const size_t bar = std::min(list.find('|', from), list.size());
      texts.push_back(list.substr(from, bar - from));
      from = bar + 1;
    }
  }
  return texts;
}

class DialogScriptsRoad : public kelptest::SheetRoad {
 protected:
  void SetUp() override {
    Install("kelp-dialog-scripts");
    // A machine with chapter separator trays, as its setup leaves their
    // limits; the preview tool registered, which the hidden functions need.
    SetIni("KELP Sample", "wdmChapterMax", "10");
    SetIni("KELP Sample", "wdmChapterTrayMax", "3");
    int status = -1;
    const std::string text = kelptest::RunHost(root_, "companion preview on", &status);
    ASSERT_EQ(status, 0) << text;
  }

  std::string Run(const std::string& script, const std::string& args) {
    int status = -1;
    const std::string text = kelptest::RunHost(
        root_, "sheet \"KELP Sample\"" + args + " --script " KELP_SOURCE_DIR "/tests/road/scripts/" + script,
        &status);
    EXPECT_EQ(status, 0) << text;
    return text;
  }
};

TEST_F(DialogScriptsRoad, EveryDialogShowsItsOwnWords) {
  const struct {
    const char* script;
    const char* args;
    std::vector<std::string> dialogs;  // the captions of the dialogs the script shows, in order
  } cases[] = {
      {"document_dialogs_covers_files.txt",
       "",
       {"Save Preset", "Front Cover", "Import Settings Files", "Password", "Form Overlay",
        "Select Form Overlay", "Copy Guard", "Chapter Pages", "Settings Files", "Save Custom Quality",
        "Density", "Select a Colour Profile", "Spool Folder", "Hidden Functions", "Disk Limit"}},
      {"printer_dialogs.txt", " --printer", {"About", "Advanced", "Setting Locks", "Locked Settings"}},
  };
  const std::set<std::string> madeUp = MadeUpTexts();
  ASSERT_FALSE(madeUp.empty());
  static const std::regex symbol("[A-Z][A-Z0-9]*(_[A-Z0-9]+)+|[0-9]+[A-Z]{4,}[A-Z0-9]*");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string text = Run(c.script, c.args);
    std::vector<std::string> shown;
    for (const std::string& line : kelptest::LinesWith(text, "#32770 \"")) {
      const size_t end = line.find('"', 8);
      shown.push_back(line.substr(8, end - 8));
    }
    EXPECT_EQ(shown, c.dialogs) << text;
    for (const std::string& t : ShownTexts(text)) {
      const std::string bare = WithoutColon(t);
      EXPECT_EQ(madeUp.count(bare), 0u) << "\"" << t << "\" is made up from a symbol";
      EXPECT_FALSE(std::regex_match(bare, symbol)) << "\"" << t << "\" is a symbol";
    }
  }
}

}  // namespace
