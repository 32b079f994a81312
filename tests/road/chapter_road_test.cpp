// The chapter list's road through the host tool on the sample printer: the
// Covers and Inserts page's "Chapter pages" button opens the chapter dialog,
// whose kind, tray and printing choices and page input make the entries.
// Three chapters are saved with the sheet's OK and read back by the next
// sheet; a page range over one of the list is refused with its message and
// nothing is stored; "Delete" removes the entry selected; the cover's tray
// is chosen in the cover dialog. On the printer as its install leaves it (no
// key written by hand) the list takes entries up to the model's limits and
// the job carries them; "Chapter pages" stays as the user sets it, before or
// after the entries, through every road a device mode takes after the
// sheet, and a job whose list is empty prints no chapter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tests/support/build_paths.h"
#include "tests/support/sheet_road.h"

namespace {

using kelptest::LinesWith;

// The refusal of a page range that overlaps one of the list.
constexpr const char* kOverlapMessage = "The pages overlap a page range of the list.";
// The refusal of an entry beyond the model's limit.
constexpr const char* kFullMessage = "No more chapter entries can be added.";

class ChapterRoad : public kelptest::SheetRoad {
 protected:
  void SetUp() override {
    Install("kelp-chapter-road");
    // The limits of a machine with three chapter separator trays, in the
    // printer's section of the model INI as the printer's setup leaves them.
    SetPrinterIni("wdmChapterMax", "10");
    SetPrinterIni("wdmChapterTrayMax", "3");
  }
  void SetPrinterIni(const char* key, const char* value) {
    ASSERT_TRUE(kelp::sandbox::SetRoot(root_));
    const std::u16string file(ini_.begin(), ini_.end());
    const std::string k = key, v = value;
    const std::u16string wk(k.begin(), k.end()), wv(v.begin(), v.end());
    ASSERT_TRUE(WritePrivateProfileStringW(TEXT("KELP Sample"), reinterpret_cast<LPCWSTR>(wk.c_str()),
                                           reinterpret_cast<LPCWSTR>(wv.c_str()),
                                           reinterpret_cast<LPCWSTR>(file.c_str())));
  }
  // A key of the printer's stored chapter entry n (from 1).
  std::string Entry(const char* key, int n) { return Ini("KELP Sample", key + std::to_string(n)); }

  // The script that opens the chapter dialog from the Covers and Inserts page.
  static constexpr const char* kOpen = "page 4\nclick 2727\n";
};

// Pages 12 and 5 from tray 2 as chapters, then the range 24-20 from tray 3:
// three entries in page order, stored with their trays; the next sheet
// starts from them and keeps them through the dialog's OK.
TEST_F(ChapterRoad, ThreeChaptersWithTraysSavedAndReadBack) {
  std::string text = Sheet(std::string(kOpen) +
                           "pick 2781 0\npick 2771 1\npick 2791 1\ntype 2776 12,5\nclick 2792\n"
                           "pick 2781 3\npick 2771 2\npick 2791 0\ntype 2776 24-20\nclick 2792\n"
                           "ok\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  struct Want {
    const char *page, *tray, *kind, *print, *range;
  };
  // The tray list offers the installed trays: tray 1, tray 2 and the bypass
  // tray, the stored values 1, 3 and 4 of the tray choices.
  const Want want[] = {{"5", "3", "0", "1", ""}, {"12", "3", "0", "1", ""}, {"20", "4", "3", "0", "20-24"}};
  auto check = [&](const std::string& when) {
    EXPECT_EQ(Ini("KELP Sample", "wdmChapterNum"), "3") << when;
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(when + ", entry " + std::to_string(i + 1));
      EXPECT_EQ(Entry("wdmChapterPage", i + 1), want[i].page);
      EXPECT_EQ(Entry("wdmChapterTray", i + 1), want[i].tray);
      EXPECT_EQ(Entry("wdmChapterKind", i + 1), want[i].kind);
      EXPECT_EQ(Entry("wdmChapterPrint", i + 1), want[i].print);
      EXPECT_EQ(Entry("wdmChapterPageRange", i + 1), want[i].range);
    }
    // The chapters take one separator tray.
    EXPECT_EQ(Ini("KELP Sample", "wdmChapterTrayNum"), "1") << when;
    EXPECT_EQ(Ini("KELP Sample", "wdmChapterUseTray1"), "3") << when;
  };
  check("saved");

  text = Sheet(std::string(kOpen) + "ok\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  check("read back");
}

// A range over the list's range 5-8 is refused with its message; the list and
// the stored entries are as before.
TEST_F(ChapterRoad, OverlappingRangeIsRefusedAndNothingStored) {
  std::string text = Sheet(std::string(kOpen) + "pick 2781 3\ntype 2776 5-8\nclick 2792\nok\nok\n");
  ASSERT_EQ(Ini("KELP Sample", "wdmChapterNum"), "1") << text;
  text = Sheet(std::string(kOpen) + "pick 2781 3\ntype 2776 4-6\nclick 2792\nok\nok\n");
  EXPECT_NE(text.find(kOverlapMessage), std::string::npos) << text;
  EXPECT_EQ(Ini("KELP Sample", "wdmChapterNum"), "1");
  EXPECT_EQ(Entry("wdmChapterPage", 1), "5");
  EXPECT_EQ(Entry("wdmChapterPageRange", 1), "5-8");
  const std::string next = Entry("wdmChapterPage", 2);
  EXPECT_TRUE(next.empty() || next == "0") << "no second entry: " << next;
}

// Three entries, the second selected: "Delete" is enabled for it and, once
// confirmed, removes it alone; the first and third are stored.
TEST_F(ChapterRoad, DeleteRemovesTheSelectedEntry) {
  const std::string text = Sheet(std::string(kOpen) +
                                 "pick 2781 0\npick 2771 1\ntype 2776 3,7,9\nclick 2792\npick 2800 1\nshow\n"
                                 "answer ok\nclick 2802\nok\nok\n");
  const auto shown = LinesWith(text, "    Button          2802 ");
  ASSERT_FALSE(shown.empty()) << text;
  EXPECT_EQ(shown.back(), "    Button          2802 \"Delete\" ") << "enabled";
  EXPECT_NE(text.find("\"Delete the chosen chapter entry?\", answered 1"), std::string::npos) << text;
  EXPECT_EQ(Ini("KELP Sample", "wdmChapterNum"), "2") << text;
  EXPECT_EQ(Entry("wdmChapterPage", 1), "3");
  EXPECT_EQ(Entry("wdmChapterPage", 2), "9");
}

// The cover switched on and its tray chosen in the cover dialog: one change of
// the tray, to tray 2.
TEST_F(ChapterRoad, CoverTrayChosenOnTheCoverPage) {
  const std::string text = Sheet("page 4\nclick 2071\nclick 2814\npick 2440 1\nok\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  const auto changed = LinesWith(text, "changed:");
  EXPECT_NE(std::find(changed.begin(), changed.end(),
                      "changed: KPD_kdmCoverInputTray KDMCOVERINPUTTRAY_MANUAL -> KDMCOVERINPUTTRAY_TRAY2"),
            changed.end())
      << text;
}

// The sample printer as its install leaves it: the model's chapter limits
// come from the install, no key is written by hand.
class ChapterRoadAsInstalled : public kelptest::SheetRoad {
 protected:
  void SetUp() override { Install("kelp-chapter-installed"); }
  std::string Query(const std::string& args) {
    int status = -1;
    const std::string text = kelptest::RunHost(root_, "query \"KELP Sample\" " + args, &status);
    EXPECT_EQ(status, 0) << text;
    return text;
  }
};

// Ten chapters, pages 1-10 from tray 2, fill the list the install allows;
// an eleventh is refused with its message. With "Chapter pages" on the job
// carries the ten, and the query library counts the same limit.
TEST_F(ChapterRoadAsInstalled, ChaptersUpToTheInstalledLimitsReachTheJob) {
  EXPECT_EQ(Ini("KELP Sample", "wdmChapterMax"), "10");
  EXPECT_EQ(Ini("KELP Sample", "wdmChapterTrayMax"), "3");
  const std::string text = SheetAndPrint(
      "page 4\nclick 2727\npick 2781 0\npick 2771 1\ntype 2776 1-10\nclick 2792\n"
      "type 2776 11\nclick 2792\nok\nclick 2726\nok\n");
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  EXPECT_NE(text.find(kFullMessage), std::string::npos) << text;
  EXPECT_EQ(Ini("KELP Sample", "wdmChapterNum"), "10");
  for (const char* line : {"@PJL SET CHAPTER = ON ", "@PJL SET CHAPTERPRINTTRAY1 = TRAY2 ",
                           "@PJL SET CHAPTERPAGENUMBER1 = 1 ", "@PJL SET CHAPTERPAGENUMBER10 = 10 "})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text.substr(0, 4000);
  EXPECT_EQ(text.find("CHAPTERPAGENUMBER11"), std::string::npos);
  EXPECT_NE(Query("caps").find("\n  100    10\n"), std::string::npos) << "capability 100: the limit";
}

// "Chapter pages" ticked before the entries are made in its dialog, or after
// them: the box stays ticked and the job carries the chapters. The device
// mode the sheet hands back keeps them on every road it takes after the
// sheet: merged through DocumentPropertiesW (DM_IN_BUFFER | DM_OUT_BUFFER, as
// an application validates a stored device mode), merged by the query
// library, and printed in another process (the print-time merge).
TEST_F(ChapterRoadAsInstalled, ChapterPagesAsTheUserSetThemOnEveryRoad) {
  const struct {
    const char *what, *script;
  } orders[] = {
      {"ticked first",
       "page 4\nclick 2726\nclick 2727\npick 2781 0\npick 2771 1\ntype 2776 3,7\nclick 2792\nok\nshow\nok\n"},
      {"entries first",
       "page 4\nclick 2727\npick 2781 0\npick 2771 1\ntype 2776 3,7\nclick 2792\nok\nclick 2726\nshow\nok\n"},
  };
  auto carriesChapters = [](const std::string& job) {
    for (const char* line : {"@PJL SET CHAPTER = ON ", "@PJL SET CHAPTERPRINTTRAY1 = TRAY2 ",
                             "@PJL SET CHAPTERPAGENUMBER1 = 3 ", "@PJL SET CHAPTERPAGENUMBER2 = 7 "})
      EXPECT_NE(job.find(line), std::string::npos) << line << "\n" << job.substr(0, 4000);
  };
  for (const auto& order : orders) {
    SCOPED_TRACE(order.what);
    if (order.script != orders[0].script) {
      kelptest::RemoveTree(root_);
      Install("kelp-chapter-order");
    }
    const std::string text = SheetAndPrint(order.script);
    const auto box = LinesWith(text, "    Button          2726 ");
    ASSERT_FALSE(box.empty()) << text;
    EXPECT_EQ(box.back(), "    Button          2726 \"Chapter pages\" check 1 ");
    EXPECT_EQ(Ini("KELP Sample", "wdmChapterNum"), "2");
    carriesChapters(text);

    const std::string handed = root_ + "/job.devmode", merged = root_ + "/road.devmode";
    const struct {
      const char* road;
      std::string merge;  // the host tool's command that merges the handed-back device mode
    } roads[] = {
        {"DocumentPropertiesW", "devmode \"KELP Sample\" --in " + handed + " --out " + merged},
        {"the query library", "query \"KELP Sample\" devmode --in " + handed + " --out " + merged},
        {"printed in another process", ""},
    };
    for (const auto& road : roads) {
      SCOPED_TRACE(road.road);
      int status = -1;
      if (!road.merge.empty()) {
        const std::string out = kelptest::RunHost(root_, road.merge, &status);
        ASSERT_EQ(status, 0) << out;
      }
      const std::string stream = root_ + "/road.stream";
      std::string out = kelptest::RunHost(root_,
                                          "print \"KELP Sample\" " + kelptest::SourceDir() +
                                              "/models/SampleDocument.kps --devmode " +
                                              (road.merge.empty() ? handed : merged) + " --out " + stream,
                                          &status);
      ASSERT_EQ(status, 0) << out;
      out = kelptest::RunHost(root_, "decode " + stream, &status);
      ASSERT_EQ(status, 0) << out;
      carriesChapters(out);
    }
  }
}

// "Chapter pages" turned on, without an entry and then with one added by the
// query library's chapter item: the box stays ticked as the user set it; the
// job prints the chapters only once the list holds one, and item 67 asked to
// turn it on with no entry reads back (changed) off, as the item does.
TEST_F(ChapterRoadAsInstalled, ChapterPagesOnWithAndWithoutAnEntry) {
  const struct {
    const char* what;
    bool entry;
  } cases[] = {{"no entry", false}, {"one entry", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.entry) {
      const std::string added = Query("status 67 1 --word 8=1 --word 20=12 --word 24=1");
      ASSERT_NE(added.find("accepted"), std::string::npos) << added;
      ASSERT_EQ(Ini("KELP Sample", "wdmChapterNum"), "1");
    }
    const std::string text = SheetAndPrint("page 4\nclick 2726\nshow\nok\n");
    const auto controls = kelptest::LinesWith(text, "    Button          2726 ");
    ASSERT_FALSE(controls.empty()) << text;
    EXPECT_EQ(controls.back(), "    Button          2726 \"Chapter pages\" check 1 ");
    const auto changed = kelptest::LinesWith(text, "changed:");
    EXPECT_EQ(std::count(changed.begin(), changed.end(), "changed: KPD_kdmFuncSelectChapter 0 -> 1"), 1)
        << text;
    EXPECT_EQ(text.find("@PJL SET CHAPTER") != std::string::npos, c.entry) << text.substr(0, 4000);
    const std::string item = Query("status 67 1");
    EXPECT_NE(item.find("accepted"), std::string::npos) << item;
    EXPECT_NE(item.find(c.entry ? "changed items: none" : "changed items: 67"), std::string::npos) << item;
  }
}

}  // namespace
