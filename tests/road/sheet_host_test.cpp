// The whole road through the host tool: the sample printer installed by the
// main job, its document sheet run with a script that changes orientation,
// paper size, colour mode, copies and duplex and presses OK; the host tells
// which options changed and writes the device mode the sheet handed back; a
// page script printed with that device mode, and the decoded job text of the
// stream carries the orientation, duplex and copies; the docs' example
// scripts print the job lines they name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/support/host_tool.h"
#include "tests/support/sandbox_test.h"

namespace {

std::string Host(const std::string& root, const std::string& args, int* status) {
  return kelptest::RunHost(root, args, status);
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

TEST(SheetHostRoad, SheetOutPrintDevmodeAndTheJobText) {
  const std::string root = kelptest::MakeTempDir("kelp-sheet-road");
  ASSERT_FALSE(root.empty());
  int status = -1;
  std::string text = Host(root, "main", &status);
  ASSERT_EQ(status, 0) << text;

  const std::string script = root + "/changes.txt", devmode = root + "/sheet.devmode";
  {
    std::ofstream s(script);
    s << "# landscape, A3 (value 7008), monochrome (the second entry) and 3 copies on the basic page\n"
         "page 1\nclick 2027\nchoose 2017 7008\npick 2044 1\ntype 2059 3\n"
         "# duplex on the layout page\npage 2\nclick 2086\nok\n";
  }
  text = Host(root, "sheet \"KELP Sample\" --script " + script + " --out " + devmode, &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  const std::vector<std::string> changed = LinesWith(text, "changed:");
  for (const char* expected :
       {"changed: KPD_dmOrientation DMORIENT_PORTRAIT -> DMORIENT_LANDSCAPE", "changed: KPD_dmCopies 1 -> 3",
        "changed: KPD_dmColor DMCOLOR_COLOR -> DMCOLOR_MONOCHROME",
        "changed: KPD_kdmFuncSelectDuplex 0 -> 1"})
    EXPECT_NE(std::find(changed.begin(), changed.end(), expected), changed.end()) << expected << "\n" << text;
  bool paper = false;
  for (const std::string& line : changed) {
    // Every line names an option and its two values.
    EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 4) << line;
    EXPECT_NE(line.find(" -> "), std::string::npos) << line;
    const std::string a3 = "-> DMPAPER_A3";
    paper = paper || (line.rfind("changed: KPD_dmPaperSize ", 0) == 0 && line.size() > a3.size() &&
                      line.compare(line.size() - a3.size(), a3.size(), a3) == 0);
  }
  EXPECT_TRUE(paper) << text;

  const std::string stream = root + "/job.stream";
  text = Host(root,
              "print \"KELP Sample\" " + kelptest::SourceDir() + "/models/SampleDocument.kps --devmode " +
                  devmode + " --out " + stream,
              &status);
  ASSERT_EQ(status, 0) << text;
  text = Host(root, "decode " + stream + " --blocks", &status);
  ASSERT_EQ(status, 0) << text;
  for (const char* line : {"@PJL SET APLPAGELAYOUT = LANDSCAPE", "@PJL SET DUPLEX = ON",
                           "@PJL SET COPIES = 3", "@PJL SET COLORSELECT = MONO"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text.substr(0, 4000);

  // A cancelled sheet hands nothing back and changes nothing.
  {
    std::ofstream s(script);
    s << "page 1\nclick 2027\ncancel\n";
  }
  std::remove(devmode.c_str());
  text = Host(root, "sheet \"KELP Sample\" --script " + script + " --out " + devmode, &status);
  EXPECT_EQ(status, 0) << text;
  EXPECT_NE(text.find("(IDCANCEL)"), std::string::npos) << text;
  EXPECT_TRUE(LinesWith(text, "changed:").empty()) << text;
  EXPECT_FALSE(std::ifstream(devmode).good()) << "no device mode written";

  // The printer sheet closed with OK and no change leaves every stored
  // option as it was, the font lists the printer keeps among them.
  {
    std::ofstream s(script);
    s << "ok\n";
  }
  text = Host(root, "sheet \"KELP Sample\" --printer --script " + script, &status);
  EXPECT_EQ(status, 0) << text;
  EXPECT_NE(text.find("PrinterProperties: TRUE (accepted)"), std::string::npos) << text;
  EXPECT_TRUE(LinesWith(text, "changed:").empty()) << text;

  // The example script of the docs, as a user runs it: 25 copies and a zoom
  // of 150 % typed on the basic page, printed by the application after the
  // sheet; the job text carries both numbers whole.
  text = Host(root,
              "sheet \"KELP Sample\" --script " + kelptest::SourceDir() +
                  "/docs/examples/copies-and-zoom.txt --out " + devmode + " --print " +
                  kelptest::SourceDir() + "/models/SampleDocument.kps --stream " + stream,
              &status);
  ASSERT_EQ(status, 0) << text;
  for (const char* line : {"changed: KPD_dmCopies 1 -> 25", "changed: KPD_kdmScaleH 100 -> 150"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  kelptest::RemoveTree(root);
}

// A staple is named in the "changed:" lines by the symbol of the document's
// orientation, as the binding is: a booklet turns the stapled sheet, not the
// document, so a portrait booklet's saddle stitch is KDMSTAPLETYPE_68 and a
// landscape one's KDMSTAPLETYPE_L68 (the sheets start portrait, stapled at
// KDMSTAPLETYPE_34).
TEST(SheetHostRoad, AStapleIsNamedByTheDocumentsOrientation) {
  const std::string root = kelptest::MakeTempDir("kelp-staple-names-road");
  ASSERT_FALSE(root.empty());
  int status = -1;
  std::string text = Host(root, "main", &status);
  ASSERT_EQ(status, 0) << text;
  const std::string script = root + "/script.txt";
  // The finisher with the punch unit, which stitches booklets.
  std::ofstream(script) << "page 0\nclickat 2164 40 91\nok\n";
  text = Host(root, "sheet \"KELP Sample\" --printer --script " + script, &status);
  ASSERT_EQ(status, 0) << text;
  const struct Row {
    const char* steps;   // before the staple's choice
    const char* staple;  // its value id in the staple list
    const char* changed;
  } rows[] = {
      {"page 2\nclick 2086\nchoose 2087 6332\n", "6511",
       "changed: KPD_kdmStapleType KDMSTAPLETYPE_34 -> KDMSTAPLETYPE_68"},
      {"page 1\nclick 2027\npage 2\nclick 2086\nchoose 2087 6333\n", "6511",
       "changed: KPD_kdmStapleType KDMSTAPLETYPE_34 -> KDMSTAPLETYPE_L68"},
      {"page 2\nclick 2086\nchoose 2087 6332\n", "6504",
       "changed: KPD_kdmStapleType KDMSTAPLETYPE_34 -> KDMSTAPLETYPE_33"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.changed);
    std::ofstream(script) << row.steps << "page 3\nclick 2099\nchoose 2100 " << row.staple << "\nok\n";
    text = Host(root, "sheet \"KELP Sample\" --script " + script, &status);
    ASSERT_EQ(status, 0) << text;
    const std::vector<std::string> changed = LinesWith(text, "changed: KPD_kdmStapleType ");
    EXPECT_EQ(changed, std::vector<std::string>{row.changed}) << text;
  }
  kelptest::RemoveTree(root);
}

// Every road script of docs/examples prints the job lines it names
// ("#   job: LINE"), each on a machine of its own; a script that names a
// printer sheet's script ("#   printer sheet first: FILE") has that run first.
TEST(SheetHostRoad, EveryExampleScriptPrintsTheJobLinesItNames) {
  namespace fs = std::filesystem;
  const fs::path examples = fs::path(kelptest::SourceDir()) / "docs" / "examples";
  int scripts = 0;
  for (const auto& entry : fs::directory_iterator(examples)) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path());
    std::vector<std::string> lines;
    std::string first;
    for (std::string line; std::getline(in, line);) {
      const std::string job = "#   job: ", before = "#   printer sheet first: ";
      if (line.rfind(job, 0) == 0) lines.push_back(line.substr(job.size()));
      if (line.rfind(before, 0) == 0) first = line.substr(before.size());
    }
    if (lines.empty()) continue;
    ++scripts;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string root = kelptest::MakeTempDir("kelp-example-road");
    int status = -1;
    std::string text = Host(root, "main", &status);
    ASSERT_EQ(status, 0) << text;
    if (!first.empty()) {
      text = Host(root, "sheet \"KELP Sample\" --printer --script " + (examples / first).string(), &status);
      ASSERT_EQ(status, 0) << text;
    }
    const std::string devmode = root + "/job.devmode", stream = root + "/job.stream";
    text = Host(root,
                "sheet \"KELP Sample\" --script " + entry.path().string() + " --out " + devmode +
                    " --print " + kelptest::SourceDir() + "/models/SampleDocument.kps --stream " + stream,
                &status);
    ASSERT_EQ(status, 0) << text;
    text = Host(root, "decode " + stream + " --blocks", &status);
    ASSERT_EQ(status, 0) << text;
    for (const std::string& line : lines)
      EXPECT_NE(text.find("| " + line + " <0D0A>"), std::string::npos) << line << "\n"
                                                                       << text.substr(0, 4000);
    kelptest::RemoveTree(root);
  }
  EXPECT_GE(scripts, 4) << "the examples of layout, finishing, a stamp, copies and zoom";
}

}  // namespace
