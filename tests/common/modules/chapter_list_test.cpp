// The chapter list of the chapter module: merge of pages and ranges under the
// model's limits (a refusal leaves the entries as they were), delete and
// clear, the used trays, and the stored form in an INI file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/modules/chapter_list.h"
#include "common/modules/chapter_module.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/tables/option_ids.h"
#include "tests/support/option_context.h"
#include "tests/support/sandbox_test.h"
#include "tests/support/wide_text.h"

namespace {

using kelptest::U16;
using kelptest::Wide;

class ChapterListTest : public kelptest::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    OptSetRaw(ctx_, opt::wdmChapterMax, 4);
    OptSetRaw(ctx_, opt::wdmChapterTrayMax, 2);
  }
  void TearDown() override {
    UcfChapterFreeEntries(ctx_);
    SandboxTest::TearDown();
  }
  // Pages of the entries in use, with "-last" for ranges.
  std::string Pages() {
    std::string out;
    for (LONG i = 0; i < UcfChapterCount(ctx_); ++i) {
      const UcfChapterEntry* e = UcfChapterEntryAt(ctx_, i);
      if (!out.empty()) out += ",";
      out += std::to_string(e->page);
      if (e->kind == kUcfChapterKindRange && UcfChapterLastPage(*e) != e->page)
        out += "-" + std::to_string(UcfChapterLastPage(*e));
    }
    return out;
  }
  void Entry(BYTE kind, SHORT tray, BYTE print) {
    OptSetRaw(ctx_, opt::wdmChapterKind, kind);
    OptSetRaw(ctx_, opt::wdmChapterTray, static_cast<USHORT>(tray));
    OptSetRaw(ctx_, opt::wdmChapterPrint, print);
  }
  int Merge(std::vector<LONG> pages, std::vector<LONG> last = {}) {
    last.resize(pages.size());
    return UcfChapterMerge(ctx_, pages.data(), last.data(), static_cast<int>(pages.size()));
  }

  kelptest::OptionContext ctx_;
};

TEST_F(ChapterListTest, MergeKeepsPagesSortedAndRefusesWithoutChange) {
  Entry(0, 3, 0);
  EXPECT_EQ(Merge({1, 2, 3}), kChapterOk);
  EXPECT_EQ(Pages(), "1,2,3");
  EXPECT_EQ(Merge({2}), kChapterOk);  // the same page replaces its entry
  EXPECT_EQ(Pages(), "1,2,3");

  struct Case {
    const char* name;
    std::vector<LONG> pages, last;
    BYTE kind;
    SHORT tray;
    BYTE print;
    int refusal;
  } cases[] = {
      {"page 0", {0}, {}, 0, 3, 0, kChapterBadPage},
      {"page 30001", {30001}, {}, 0, 3, 0, kChapterBadPage},
      {"unsorted", {9, 5}, {}, 0, 3, 0, kChapterBadPage},
      {"more than the maximum", {7, 8}, {}, 0, 3, 0, kChapterTooMany},
      {"a third tray", {9}, {}, 0, 5, 0, kChapterOk},  // two trays are allowed ...
      {"range over a single page", {2}, {4}, 3, 3, 0, kChapterOverlap},
  };
  for (const Case& c : cases) {
    Entry(c.kind, c.tray, c.print);
    std::vector<LONG> last = c.last;
    last.resize(c.pages.size());
    const std::string before = Pages();
    EXPECT_EQ(UcfChapterMerge(ctx_, c.pages.data(), last.data(), static_cast<int>(c.pages.size())), c.refusal)
        << c.name;
    if (c.refusal != kChapterOk) {
      EXPECT_EQ(Pages(), before) << c.name;
    }
  }
  EXPECT_EQ(Pages(), "1,2,3,9");
  EXPECT_EQ(OptGetRaw(ctx_, opt::wdmChapterTrayNum), 2u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::wdmChapterUseTray1), 3u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::wdmChapterUseTray2), 5u);
}

TEST_F(ChapterListTest, RangesTraysAndSidesUnderTheRules) {
  Entry(3, 3, 0);
  EXPECT_EQ(Merge({5}, {8}), kChapterOk);
  EXPECT_EQ(Pages(), "5-8");
  EXPECT_EQ(U16(UcfChapterEntryAt(ctx_, 0)->rangeText), u"5-8");
  EXPECT_EQ(Merge({4}, {6}), kChapterOverlap);  // overlaps 5-8
  EXPECT_EQ(Merge({7}), kChapterOverlap);       // inside 5-8
  // A range from page 1 while a printed front cover takes page 1.
  OptSetRaw(ctx_, opt::kdmFuncSelectCover, 1);
  OptSetRaw(ctx_, opt::kdmCoverType, 2);
  EXPECT_EQ(Merge({1}, {2}), kChapterCoverClash);
  OptSetRaw(ctx_, opt::kdmCoverType, 1);
  EXPECT_EQ(Merge({1}, {2}), kChapterOk);
  EXPECT_EQ(Pages(), "1-2,5-8");
  // Print side 2 on a tray that another entry prints on side 1.
  Entry(0, 4, 1);
  EXPECT_EQ(Merge({10}), kChapterOk);
  Entry(0, 4, 2);
  EXPECT_EQ(Merge({12}), kChapterSideClash);
  // A third separator tray is more than wdmChapterTrayMax (2).
  Entry(0, 6, 0);
  OptSetRaw(ctx_, opt::wdmChapterTrayMax, 1);
  EXPECT_EQ(Merge({11}), kChapterTooManyTrays);
  EXPECT_EQ(Pages(), "1-2,5-8,10");
}

TEST_F(ChapterListTest, DeleteClearAndAddRange) {
  Entry(0, 3, 0);
  ASSERT_EQ(Merge({1, 4, 9}), kChapterOk);
  EXPECT_EQ(UcfChapterDelete(ctx_, 1), 0);
  EXPECT_EQ(Pages(), "1,9");
  EXPECT_EQ(UcfChapterDelete(ctx_, 2), 1);  // no such entry
  EXPECT_EQ(UcfChapterDelete(ctx_, -1), 1);
  EXPECT_EQ(UcfChapterAddRange(ctx_, 30001, 0), 1);
  EXPECT_EQ(UcfChapterAddRange(ctx_, 5, 0), 0);
  EXPECT_EQ(Pages(), "1,5,9");
  EXPECT_EQ(UcfChapterClear(ctx_), 0);
  EXPECT_EQ(Pages(), "");
  EXPECT_EQ(OptGetRaw(ctx_, opt::wdmChapterNum), 0u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::wdmChapterTrayNum), 0u);
}

// An array made while the limits were not read yet (a load of the stored
// keys reads the entries first) takes the entries once the limits allow them,
// keeping what it held.
TEST_F(ChapterListTest, TheEntriesFollowTheLimitsReadAfterThem) {
  OptSetRaw(ctx_, opt::wdmChapterMax, 0);
  ASSERT_NE(UcfChapterEntries(ctx_), nullptr);
  EXPECT_EQ(UcfChapterCapacity(ctx_), 0);
  OptSetRaw(ctx_, opt::wdmChapterMax, 4);
  EXPECT_EQ(UcfChapterCapacity(ctx_), 4);
  Entry(0, 3, 0);
  ASSERT_EQ(Merge({2, 6}), kChapterOk);
  OptSetRaw(ctx_, opt::wdmChapterMax, 8);
  EXPECT_EQ(UcfChapterCapacity(ctx_), 8);
  EXPECT_EQ(Pages(), "2,6");
}

TEST_F(ChapterListTest, StoredFormRoundTripsAndDamagedValuesStayBounded) {
  const WCHAR* ini = TEXT("C:\\chapters.ini");
  const WCHAR* section = TEXT("Office");
  Entry(3, 7, 1);
  ASSERT_EQ(Merge({2}, {6}), kChapterOk);
  Entry(0, 3, 2);
  ASSERT_EQ(Merge({9}), kChapterOk);
  UcfChapterSave(ctx_, ini, section);
  WCHAR text[32] = {};
  SysIniReadString(section, TEXT("wdmChapterPageRange1"), TEXT(""), text, 32, ini);
  EXPECT_EQ(U16(text), u"2-6");
  EXPECT_EQ(SysIniReadInt(section, TEXT("wdmChapterTray2"), 0, ini), 3u);

  std::vector<BYTE> before(38 * 2);
  std::memcpy(before.data(), UcfChapterEntries(ctx_), before.size());
  UcfChapterClear(ctx_);
  OptSetRaw(ctx_, opt::wdmChapterNum, 2);
  EXPECT_EQ(UcfChapterLoad(ctx_, ini, section), 2);
  EXPECT_EQ(
      UcfChapterListsDiffer(reinterpret_cast<UcfChapterEntry*>(before.data()), UcfChapterEntries(ctx_), 2),
      0);
  EXPECT_EQ(Pages(), "2-6,9");

  // A page out of range and a range text without an end read as harmless.
  SysIniWriteString(section, TEXT("wdmChapterPageRange1"), TEXT("2-"), ini);
  SysIniWriteString(section, TEXT("wdmChapterPage2"), TEXT("99999"), ini);
  UcfChapterLoad(ctx_, ini, section);
  EXPECT_EQ(UcfChapterLastPage(*UcfChapterEntryAt(ctx_, 0)), 2);
  EXPECT_EQ(UcfChapterEntryAt(ctx_, 1)->page, 0);
  EXPECT_EQ(
      UcfChapterListsDiffer(reinterpret_cast<UcfChapterEntry*>(before.data()), UcfChapterEntries(ctx_), 2),
      1);
  EXPECT_EQ(UcfChapterListsDiffer(nullptr, UcfChapterEntries(ctx_), 2), 1);
}

TEST_F(ChapterListTest, SettingsFileTransfersMoveTheEntries) {
  lstrcpyW(ctx_.work()->printerName, TEXT("Office"));
  OptSetRaw(ctx_, opt::wdmChapterNum, 0);
  Entry(0, 3, 0);
  ASSERT_EQ(Merge({4}), kChapterOk);
  WCHAR path[] = TEXT("C:\\settings.kst");
  SetFileTransferEventBlock write{2, path};
  UcfChapterListEvent(ctx_, kEventSettingsFileDone, &write);
  UcfChapterClear(ctx_);
  OptSetRaw(ctx_, opt::wdmChapterNum, 1);
  SetFileTransferEventBlock read{1, path};
  UcfChapterListEvent(ctx_, kEventSettingsFileDone, &read);
  EXPECT_EQ(Pages(), "4");
  EXPECT_EQ(SysIniReadInt(TEXT("Office"), TEXT("wdmChapterPage1"), 0, path), 4u);
}

TEST_F(ChapterListTest, MediaActionsCopyOneCoverMediaIntoTheOthers) {
  const WORD media[] = {opt::kdmCoverMediaType, opt::kdmBackCoverMediaType, opt::kdmMPInputMediaType,
                        opt::kdmChapterMediaType, opt::kdmReverseCoverMediaType};
  OptSetRaw(ctx_, opt::kdmBackCoverMediaType, 5);
  EXPECT_EQ(UcfChapterActionHandler(ctx_, 304, nullptr), 1);
  for (WORD m : media) EXPECT_EQ(OptGetRaw(ctx_, m), 5u) << m;
  EXPECT_EQ(UcfChapterActionHandler(ctx_, 300, nullptr), 0);  // the page-list input is the page's
  EXPECT_EQ(UcfChapterActionHandler(ctx_, 308, nullptr), 0);
}

// The device query's tray events: 8 answers whether a tray's attribute word
// carries a separator bit (any, or that of separator 1-3); 9 makes the tray
// the default tray of the first separator among its bits only, with that
// separator's function bit.
TEST_F(ChapterListTest, TrayEventsTakeTheFirstSeparatorBitOnly) {
  struct Case {
    DWORD attributes;
    UINT64 tray1, tray2, tray3;
    BYTE feature;
    WORD answers;  // event 8 for questions 0-3, bit n for question n
  } const cases[] = {
      {0x00, 0, 0, 0, 0x00, 0b0000}, {0x20, 7, 0, 0, 0x04, 0b0011}, {0x40, 0, 7, 0, 0x08, 0b0101},
      {0x80, 0, 0, 7, 0x10, 0b1001}, {0x60, 7, 0, 0, 0x04, 0b0111}, {0xC0, 0, 7, 0, 0x08, 0b1101},
      {0xA0, 7, 0, 0, 0x04, 0b1011}, {0xE0, 7, 0, 0, 0x04, 0b1111}, {0x1F, 0, 0, 0, 0x00, 0b0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    for (WORD key : {opt::kdmChapterDefTray1, opt::kdmChapterDefTray2, opt::kdmChapterDefTray3})
      OptSetRaw(ctx_, key, 0);
    WORD answers = 0;
    for (DWORD q = 0; q <= 3; ++q) {
      UcfTrayQuestion question{c.attributes, q};
      if (UcfChapterEventHandler(ctx_, kEventTrayQuestion, &question, nullptr)) answers |= 1 << q;
    }
    EXPECT_EQ(answers, c.answers);
    BYTE feature = 0;
    UcfTrayFeature block{c.attributes, 7, &feature};
    EXPECT_EQ(UcfChapterEventHandler(ctx_, kEventTrayFeature, &block, nullptr), 1);
    EXPECT_EQ(OptGetRaw(ctx_, opt::kdmChapterDefTray1), c.tray1);
    EXPECT_EQ(OptGetRaw(ctx_, opt::kdmChapterDefTray2), c.tray2);
    EXPECT_EQ(OptGetRaw(ctx_, opt::kdmChapterDefTray3), c.tray3);
    EXPECT_EQ(feature, c.feature);
  }
}

}  // namespace
