// The status items of paper and covers, layout and finishing, job and user,
// stamps and copy guard on a session of the sample printer: a table over the
// items (get; set with a good value, a value the rules forbid, a locked
// value, a short record, an old revision), the items' own rules, and the
// changed-items bitmap after sets that move other items.
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/lists/stamps.h"
#include "common/modules/chapter_list.h"
#include "common/paths/ini_profile.h"
#include "common/storage/stored_options.h"
#include "common/valuemap/user_units.h"
#include "exclude/query/query_support.h"
#include "exclude/status/items_support.h"
#include "tests/exclude/status_items_fixture.h"

namespace kelptest {
namespace {

// Options the sample model leaves out, described as numbers so that any
// value in range is allowed (the rotation, copy-guard and chapter switches
// are the sample's own).
constexpr char kLayoutOptions[] =
    "*OpenUI *KPD_kdmScaleType: Numeric\n*NumericValue ScaleType: 1 \"1 0 0 3 1 0\"\n"
    "*CloseUI: *KPD_kdmScaleType\n"
    "*OpenUI *KPD_kdmNUPPOSTKind: Numeric\n*NumericValue NupKind: 1 \"1 0 0 11 1 0\"\n"
    "*CloseUI: *KPD_kdmNUPPOSTKind\n"
    "*OpenUI *KPD_kdmScaleCentering: Numeric\n*NumericValue Centre: 1 \"1 0 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmScaleCentering\n"
    "*OpenUI *KPD_kdmNUPLine: Numeric\n*NumericValue NupLine: 1 \"1 0 0 1 1 0\"\n*CloseUI: *KPD_kdmNUPLine\n"
    "*OpenUI *KPD_kdmFuncSelectMark: Numeric\n*NumericValue Mark: 1 \"1 0 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmFuncSelectMark\n"
    "*OpenUI *KPD_kdmMarkPaperType: Numeric\n*NumericValue MarkType: 1 \"1 0 0 3 1 0\"\n"
    "*CloseUI: *KPD_kdmMarkPaperType\n"
    "*OpenUI *KPD_kdmMPInputTray: Numeric\n*NumericValue MarkTray: 1 \"1 0 0 9 1 0\"\n"
    "*CloseUI: *KPD_kdmMPInputTray\n"
    "*OpenUI *KPD_kdmFuncSelectBack: Numeric\n*NumericValue Back: 1 \"1 0 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmFuncSelectBack\n"
    "*OpenUI *KPD_kdmBackCoverType: Numeric\n*NumericValue BackType: 1 \"1 0 0 3 1 0\"\n"
    "*CloseUI: *KPD_kdmBackCoverType\n"
    "*OpenUI *KPD_kdmBackCoverInputTray: Numeric\n*NumericValue BackTray: 1 \"1 0 0 9 1 0\"\n"
    "*CloseUI: *KPD_kdmBackCoverInputTray\n"
    "*OpenUI *KPD_kdmShiftDir: Numeric\n*NumericValue ShiftDir: 1 \"1 0 0 3 1 0\"\n"
    "*CloseUI: *KPD_kdmShiftDir\n"
    "*OpenUI *KPD_kdmShiftMarginX: Numeric\n*NumericValue ShiftX: 1 \"1 0 0 2400 1 0\"\n"
    "*CloseUI: *KPD_kdmShiftMarginX\n"
    "*OpenUI *KPD_kdmShiftMarginY: Numeric\n*NumericValue ShiftY: 1 \"1 0 0 2400 1 0\"\n"
    "*CloseUI: *KPD_kdmShiftMarginY\n"
    "*OpenUI *KPD_kdmFunc2SelectFolding: Numeric\n*NumericValue Folding: 1 \"1 0 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmFunc2SelectFolding\n"
    "*OpenUI *KPD_kdmFoldingType: Numeric\n*NumericValue FoldType: 1 \"1 0 0 4 1 0\"\n"
    "*CloseUI: *KPD_kdmFoldingType\n"
    "*OpenUI *KPD_kdmFunc2SelectFoldingPunch: Numeric\n*NumericValue FoldPunch: 1 \"1 0 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmFunc2SelectFoldingPunch\n"
    "*OpenUI *KPD_kdmFunc2SelectFoldingCorner: Numeric\n*NumericValue FoldCorner: 1 \"1 0 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmFunc2SelectFoldingCorner\n"
    "*OpenUI *KPD_wdmChapterKind: Numeric\n*NumericValue ChapterKind: 1 \"1 0 0 3 1 0\"\n"
    "*CloseUI: *KPD_wdmChapterKind\n"
    "*OpenUI *KPD_wdmChapterTray: Numeric\n*NumericValue ChapterTray: 1 \"1 1 1 9 1 0\"\n"
    "*CloseUI: *KPD_wdmChapterTray\n"
    "*OpenUI *KPD_wdmChapterPrint: Numeric\n*NumericValue ChapterPrint: 1 \"1 0 0 2 1 0\"\n"
    "*CloseUI: *KPD_wdmChapterPrint\n";

// Capabilities with lists: the counts and the values a buffer receives.
std::map<DWORD, std::vector<DWORD>>& CapLists() {
  static std::map<DWORD, std::vector<DWORD>> lists;
  return lists;
}

class StatusFamiliesTest : public StatusItemsTest {
 protected:
  void SetUp() override {
    StatusItemsTest::SetUp();
    // Any non-empty face passes here; the check against the installed
    // families has its own test.
    StatFontCheck() = nullptr;
    CapLists().clear();
    StatServices().capability = [](StatusSessionView*, DWORD id, void* buffer, DWORD size) -> LONG {
      auto list = CapLists().find(id);
      if (list != CapLists().end()) {
        const std::vector<DWORD>& v = list->second;
        if (buffer) std::memcpy(buffer, v.data(), std::min<size_t>(size, v.size() * sizeof(DWORD)));
        return static_cast<LONG>(v.size());
      }
      auto it = Caps().find(id);
      return it == Caps().end() ? -1 : it->second;
    };
  }
  void TearDown() override {
    StatFontCheck() = QryCheckFontName;
    StatusItemsTest::TearDown();
  }
  // A session whose model INI gives the chapter limits and whose
  // description has the layout options.
  int Open() {
    // Without the rules that disable a switch's values while it is off (a set
    // checks its values before it turns the switch on) or the finishing
    // switches of a printer without finisher.
    DescribeWith(
        kLayoutOptions,
        {{"KPD_kdmCoverInputTray CoverOff", "KPD_kdmCoverInputTray NULL"},
         {"KPD_kdmCoverType CoverOff", "KPD_kdmCoverType NULL"},
         {"KPD_kdmNUPType NupOff", "KPD_kdmNUPType NULL"},
         {"KPD_kdmScaleH NULL ScaleOff", "KPD_kdmScaleH NULL NULL"},
         {"KPD_kdmSortType SortOff", "KPD_kdmSortType NULL"},
         {"KPD_kdmFuncSelectDuplex NoDuplexUnit NULL NULL DuplexAlert DuplexFollows",
          "KPD_kdmFuncSelectDuplex NULL NULL NULL NULL NULL"},
         {"KPD_kdmDuplexType DuplexOff", "KPD_kdmDuplexType NULL"},
         {"*KPD_kdmPrnMethod KDMPRNMETHOD_STORED: \"HOLD\"",
          "*KPD_kdmPrnMethod KDMPRNMETHOD_STORED: \"HOLD\"\n*KPD_kdmPrnMethod KDMPRNMETHOD_9: \"HOLD9\""},
         // The functions the sample family lacks, which this printer has
         // (the family has the copy guard).
         {"KPD_kdmFuncSelectMark NotInThisFamily", "KPD_kdmFuncSelectMark NULL"},
         {"KPD_kdmFuncSelectBack NotInThisFamily", "KPD_kdmFuncSelectBack NULL"},
         {"KPD_kdmFunc2SelectFolding NotInThisFamily", "KPD_kdmFunc2SelectFolding NULL"},
         {"KPD_kdmExtOutputIndexRotation NotInThisFamily", "KPD_kdmExtOutputIndexRotation NULL"}});
    int h = Enable();
    if (!h) return 0;
    const WCHAR* ini = CtxGetModelIniPath(Ctx(h));
    SysIniWriteString(TEXT("Office"), TEXT("wdmChapterMax"), TEXT("4"), ini);
    SysIniWriteString(TEXT("Office"), TEXT("wdmChapterTrayMax"), TEXT("2"), ini);
    KELPDrvDisable(h);
    handles_.clear();
    return Enable();
  }
  static DWORD FirstAllowedOtherThan(DriverContext* ctx, WORD option, DWORD now) {
    for (DWORD v = 0; v < 2000; ++v)
      if (v != now && StatAllowed(ctx, option, v) == 1) return v;
    return 0xFFFFFFFF;
  }
  static void Text(Record& r, UINT offset, const char* text) {
    std::memcpy(r.data() + offset, text, std::strlen(text) + 1);
  }
};

// One row of the table: the item, the revision and size of its record, how
// to fill a good record and a forbidden one, the error the forbidden one
// gets, whether the dispatcher's rule test of its main option can lock it,
// and what the good record must leave in force.
struct FamilyCase {
  DWORD id;
  DWORD revision;
  std::function<void(DriverContext*, Record&)> good;
  std::function<void(DriverContext*, Record&)> forbidden;
  LONG forbiddenError;
  bool lockable;
  std::function<bool(DriverContext*)> holds;
};

TEST_F(StatusFamiliesTest, ItemTable) {
  const int h = Open();
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  // The sample model disables the values of these switches' options while
  // the switch is off.
  for (WORD sw : {opt::kdmFuncSelectCover, opt::kdmFuncSelectScale, opt::kdmFuncSelectNup,
                  opt::kdmFuncSelectSort, opt::kdmFuncSelectPunch})
    OptSetRaw(ctx, sw, 1);
  Caps()[84] = 1;           // copy guard
  CapLists()[32] = {1, 2};  // two stored stamps
  // A paper the trays feed: a card (A6) takes both sides off, and duplex is
  // set below.
  const DWORD a5 = 11;

  auto value = [](DWORD v, DWORD sw = 0) {
    return [v, sw](DriverContext*, Record& r) {
      Put32(r, 4, v);
      Put32(r, 28, sw);
    };
  };
  auto raw = [](WORD option, DWORD v) {
    return [option, v](DriverContext* x) { return OptGetRaw(x, option) == v; };
  };
  const DWORD duplex = FirstAllowedOtherThan(ctx, opt::kdmDuplexType, 0);
  const DWORD sort =
      FirstAllowedOtherThan(ctx, opt::kdmSortType, static_cast<DWORD>(OptGetRaw(ctx, opt::kdmSortType)));
  const DWORD nup =
      FirstAllowedOtherThan(ctx, opt::kdmNUPType, static_cast<DWORD>(OptGetRaw(ctx, opt::kdmNUPType)));
  const DWORD coverType =
      FirstAllowedOtherThan(ctx, opt::kdmCoverType, static_cast<DWORD>(OptGetRaw(ctx, opt::kdmCoverType)));
  const DWORD coverTray = FirstAllowedOtherThan(ctx, opt::kdmCoverInputTray, 0xFFFF);
  // A cover media that may be printed on both sides: duplex is on by the time
  // item 66 is set.
  const UINT64 duplexWas = OptGetRaw(ctx, opt::kdmFuncSelectDuplex);
  OptSetRaw(ctx, opt::kdmFuncSelectDuplex, 1);
  const DWORD media = FirstAllowedOtherThan(ctx, opt::kdmCoverMediaType,
                                            static_cast<DWORD>(OptGetRaw(ctx, opt::kdmCoverMediaType)));
  OptSetRaw(ctx, opt::kdmFuncSelectDuplex, duplexWas);

  const FamilyCase cases[] = {
      // Before duplex is turned on below.
      {64, 1, [](DriverContext*, Record& r) { Put32(r, 4, 2), Put32(r, 8, 4); },
       [](DriverContext*, Record& r) { Put32(r, 4, 3), Put32(r, 8, 4); }, kStatErrCombination, true,
       raw(opt::kdmBackCoverType, 2)},
      {7, 2, value(a5), value(4444), kStatErrRules, true, raw(opt::dmPaperSize, a5)},
      {8, 3, value(1024), value(4444), kStatErrRules, true, raw(opt::kdmOutPaperSize, 1024)},
      {11, 2, [](DriverContext*, Record& r) { Put32(r, 4, 1), Put32(r, 8, 150), Put32(r, 28, 1); },
       value(9, 1), kStatErrRules, true, raw(opt::kdmScaleH, 150)},
      {12, 1,
       [&](DriverContext*, Record& r) { Put32(r, 4, coverType), Put32(r, 8, coverTray), Put32(r, 28, 1); },
       value(4444, 1), kStatErrRules, true, raw(opt::kdmCoverType, coverType)},
      {13, 1, [](DriverContext*, Record& r) { Put32(r, 4, 2), Put32(r, 8, 3), Put32(r, 28, 1); }, value(7, 1),
       kStatErrRules, true, raw(opt::kdmMPInputTray, 3)},
      {14, 2, value(nup, 1), value(4444, 1), kStatErrRules, true, raw(opt::kdmNUPType, nup)},
      {18, 1, [](DriverContext*, Record& r) { Put32(r, 4, 1), Put32(r, 8, 50), Put32(r, 12, 20); }, value(9),
       kStatErrRules, true, raw(opt::kdmFuncSelectMargin, 1)},
      // Sorting goes on past a hidden main option while the sort type stays
      // usable: it is never locked this way.
      {19, 2, value(sort, 1), value(4444, 1), kStatErrRules, false, raw(opt::kdmSortType, sort)},
      {15, 1, value(duplex, 1), value(4444, 1), kStatErrRules, true, raw(opt::kdmDuplexType, duplex)},
      // Rotation by its switch (revision 2, mode 2); it goes on past a hidden
      // main option (like sorting).
      {28, 2, [](DriverContext*, Record& r) { Put32(r, 4, 1), Put32(r, 8, 2); },
       [](DriverContext*, Record& r) { Put32(r, 4, 1), Put32(r, 8, 5); }, kStatErrRules, false,
       [](DriverContext* x) {
         return OptGetRaw(x, opt::kdmExtOutputPaperRotation) == 1 && OptGetRaw(x, opt::kdmRotationMode) == 2;
       }},
      {66, 1, value(media), value(4444), kStatErrRules, false, raw(opt::kdmBackCoverMediaType, media)},
      {79, 1, [](DriverContext*, Record& r) { Put32(r, 4, 3), Put32(r, 12, 1); }, value(6), kStatErrRules,
       true, raw(opt::kdmFunc2SelectFoldingPunch, 1)},
      {10, 3,
       [](DriverContext*, Record& r) {
         Put32(r, 4, 0), Put32(r, 8, 1);
         std::memcpy(r.data() + 12, "abc123", 7);
       },
       value(4), kStatErrRules, true, raw(opt::kdmPrnMethod, 0)},
      {26, 1, [](DriverContext*, Record& r) { std::memcpy(r.data() + 12, "user01", 7); },
       [](DriverContext*, Record& r) { std::memcpy(r.data() + 12, "bad id", 7); }, kStatErrRules, true,
       [](DriverContext* x) {
         char id[16];
         StatGetOptionText(x, opt::kdmUserID, id, sizeof id);
         return std::string(id) == "user01";
       }},
      {17, 1, value(2, 1), value(3, 1), kStatErrRules, true, raw(opt::kdmWmID, 1)},
      {55, 1, value(1), value(5), kStatErrRules, true, raw(opt::kdmCopyProtectFuncSelectCopyGuard, 1)},
      {67, 2,
       [](DriverContext*, Record& r) {
         Put32(r, 4, 1), Put32(r, 8, 1), Put32(r, 20, 12), Put32(r, 24, 0), Put32(r, 28, 3), Put32(r, 32, 0);
       },
       [](DriverContext*, Record& r) { Put32(r, 4, 1), Put32(r, 8, 1), Put32(r, 20, 30001); }, kStatErrRules,
       true,
       [](DriverContext* x) {
         return OptGetRaw(x, opt::kdmFuncSelectChapter) == 1 && UcfChapterCount(x) == 1 &&
                UcfChapterEntryAt(x, 0)->page == 12;
       }},
  };
  for (const FamilyCase& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.id));
    const DWORD size = StatRecordSizeOf(c.id, c.revision);
    // Get: the size of the revision and the revision word.
    Record now(size, 0);
    LONG got = KELPDrvGetStatus(h, static_cast<int>(c.id), now.data(), static_cast<int>(c.revision));
    EXPECT_EQ(got, static_cast<LONG>(size)) << KELPDrvGetLastError(h);
    EXPECT_EQ(Get32(now, 0), c.revision);

    auto refused = [&](Record r, LONG code, const char* what, DWORD level = kQryNewestLevel) {
      SCOPED_TRACE(what);
      QrySetCurrentLevel(static_cast<int>(level));
      const std::vector<BYTE> block = Block(h);
      BYTE changed[64];
      std::memset(changed, 0xFF, sizeof(changed));
      EXPECT_EQ(Set(h, c.id, r, changed), -1);
      if (level > 8) {
        EXPECT_EQ(KELPDrvGetLastError(h), code);
      }
      EXPECT_TRUE(Block(h) == block);
      EXPECT_TRUE(Marked(changed).empty());
      QrySetCurrentLevel(kQryNewestLevel);
    };
    Record good = MakeRecord(c.revision, 0, size);
    c.good(ctx, good);
    Record bad = MakeRecord(c.revision, 0, size);
    c.forbidden(ctx, bad);
    refused(bad, c.forbiddenError, "forbidden");
    if (c.lockable) {
      // The main option locked by its rules (the node of the staple switch,
      // which the sample model disables).
      auto findNode = StatServices().findNode;
      static DWORD lockedItem;
      lockedItem = c.id;
      StatServices().findNode = [](DriverContext* x, WORD option) -> const DescOptionNode* {
        const StatItemRow* row = StatRowOf(lockedItem);
        return DescFindOptionNode(row && option == row->mainOption ? WORD{opt::kdmFuncSelectStaple} : option,
                                  x);
      };
      // Items that need their option usable stop there (2), the others at
      // the rule test (7).
      refused(good, c.id == 79 ? kStatErrUnsupported : kStatErrRules, "locked");
      StatServices().findNode = findNode;
    }
    Record shortRecord = good;
    shortRecord.resize(size - 1);
    refused(shortRecord, kStatErrNoRecord, "short record");
    if (c.revision > 1) {
      // A revision newer than the API level offers.
      refused(good, kStatErrRules, "old level", StatRevisionLevel(c.id, c.revision) - 1);
    }
    EXPECT_EQ(Set(h, c.id, good), 0) << KELPDrvGetLastError(h);
    EXPECT_TRUE(c.holds(ctx));
    // A get newer than the item's revision is refused.
    Record newer(StatRecordSizeOf(c.id, StatRowOf(c.id)->revision) + 16, 0);
    EXPECT_EQ(KELPDrvGetStatus(h, static_cast<int>(c.id), newer.data(),
                               static_cast<int>(StatRowOf(c.id)->revision + 1)),
              -1);
    EXPECT_EQ(KELPDrvGetLastError(h), kStatErrRevision);
  }
}

TEST_F(StatusFamiliesTest, ChangedBitmapAfterSetsThatMoveOtherItems) {
  const int h = Open();
  ASSERT_NE(h, 0);
  BYTE changed[64];
  auto set = [&](DWORD id, Record r) {
    std::memset(changed, 0xFF, sizeof changed);
    EXPECT_EQ(Set(h, id, r, changed), 0) << KELPDrvGetLastError(h);
    return Marked(changed);
  };
  // A6 is a card paper: the rules move the tray to the bypass (item 2).
  EXPECT_EQ(set(7, MakeRecord(1, 70)), std::vector<DWORD>{2});
  EXPECT_EQ(OptGetRaw(Ctx(h), opt::dmDefaultSource), 4u);
  // Back to A4 nothing else moves.
  EXPECT_TRUE(set(7, MakeRecord(1, 9)).empty());
  // The chapter switch asked on without chapter pages stays off: item 67
  // itself reads differently from what was asked.
  Record chapter = MakeRecord(2, 1, 40);
  EXPECT_EQ(set(67, chapter), std::vector<DWORD>{67});
  EXPECT_EQ(OptGetRaw(Ctx(h), opt::kdmFuncSelectChapter), 0u);
}

// The bytes of every file of the sandbox machine.
std::string AllFiles(const std::string& root) {
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    all += std::string(std::istreambuf_iterator<char>(in), {});
  }
  return all;
}
bool Holds(const std::string& bytes, const std::string& text) {
  std::string wide;
  for (char ch : text) wide += std::string{ch, '\0'};
  return bytes.find(text) != std::string::npos || bytes.find(wide) != std::string::npos;
}

TEST_F(StatusFamiliesTest, SecretsAreNeitherReturnedNorStored) {
  const int h = Open();
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  Caps()[83] = 8;  // passwords of up to eight digits
  Caps()[82] = 2;  // authentication with secure mode
  Caps()[89] = 1;
  Caps()[90] = 32;
  Caps()[91] = 32;
  // A locked print with its eight-digit password, a login and a network key.
  Record method = MakeRecord(3, 1, 484);
  Put32(method, 8, 0x1 | 0x80);
  Text(method, 12, "agent7");
  Text(method, 390, "86421357");
  ASSERT_EQ(Set(h, 10, method), 0) << KELPDrvGetLastError(h);
  char stored[16];
  StatGetOptionText(ctx, opt::kdmJOBPassword, stored, sizeof stored);
  EXPECT_STREQ(stored, "86421357");  // the job carries it
  Record login = MakeRecord(1, 0, 524);
  Text(login, 8, "alice");
  Text(login, 265, "s3cretPW");
  ASSERT_EQ(Set(h, 59, login), 0) << KELPDrvGetLastError(h);
  Record mode = MakeRecord(1, 2, 44);
  Text(mode, 8, "NetKey42");
  ASSERT_EQ(Set(h, 60, mode), 0) << KELPDrvGetLastError(h);

  // Gets give the names and modes, never the secrets.
  Record got(484, 0xCC);
  ASSERT_EQ(KELPDrvGetStatus(h, 10, got.data(), 3), 484);
  EXPECT_EQ(Get32(got, 4), 1u);
  EXPECT_EQ(Get32(got, 8) & (0x2 | 0x4 | 0x80 | 0x100 | 0x800 | 0x2000), 0u);
  EXPECT_STREQ(reinterpret_cast<char*>(got.data() + 12), "agent7");
  const std::string record(got.begin(), got.end());
  EXPECT_FALSE(Holds(record, "86421357"));
  Record gotLogin(524, 0xCC);
  ASSERT_EQ(KELPDrvGetStatus(h, 59, gotLogin.data(), 1), 524);
  EXPECT_EQ(Get32(gotLogin, 4), 2u);
  EXPECT_FALSE(Holds(std::string(gotLogin.begin(), gotLogin.end()), "s3cretPW"));

  // Every store of the settings leaves them out.
  {
    QryPrinterScope printer(ctx);
    ASSERT_TRUE(printer.ok());
    StoreSaveDocumentSections(printer.printer(), ctx);
    StoreSavePrinterSection(printer.printer(), ctx);
  }
  const std::string files = AllFiles(root_);
  for (const char* secret : {"86421357", "s3cretPW", "NetKey42"})
    EXPECT_FALSE(Holds(files, secret)) << secret;
}

TEST_F(StatusFamiliesTest, ItemsOwnRules) {
  const int h = Open();
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  auto refusedWith = [&](DWORD id, Record r, LONG code) {
    SCOPED_TRACE("item " + std::to_string(id));
    EXPECT_EQ(Set(h, id, r), -1);
    EXPECT_EQ(KELPDrvGetLastError(h), code);
  };
  // Custom paper: the length below the width is swapped in the record; a
  // size over the short limit reaches the free-size options.
  CapLists()[124] = {3000, 6000};  // the largest width and length (0.1 mm)
  CapLists()[125] = {500, 500};
  OptSetRaw(ctx, opt::kdmDspUnit, 0);
  Record paper = MakeRecord(1, 256);
  Put32(paper, 8, 2970);
  Put32(paper, 12, 2100);
  EXPECT_EQ(QrySetStatusSized(h, 7, paper.data(), 32, nullptr, 1), 0) << KELPDrvGetLastError(h);
  EXPECT_EQ(Get32(paper, 8), 2100u);
  EXPECT_EQ(Get32(paper, 12), 2970u);
  EXPECT_EQ(OptGetRaw(ctx, opt::dmPaperWidth), 2100u);
  Put32(paper, 8, 32761);
  Put32(paper, 12, 32761);
  CapLists()[124] = {40000, 40000};
  EXPECT_EQ(Set(h, 7, paper), 0) << KELPDrvGetLastError(h);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmPaperFreeSizeWidth),
            OptSetInUserUnit(ctx, opt::kdmPaperFreeSizeWidth, 32761));
  Put32(paper, 8, 0);
  refusedWith(7, paper, kStatErrRules);  // no width

  // Output paper 448 cannot be read in the first revision.
  OptSetRaw(ctx, opt::kdmOutPaperSize, 448);
  Record out(32, 0);
  EXPECT_EQ(KELPDrvGetStatus(h, 8, out.data(), 1), -1);
  EXPECT_EQ(KELPDrvGetLastError(h), kStatErrRevision);
  OptSetRaw(ctx, opt::kdmOutPaperSize, 1024);

  // Index printing needs index paper.
  refusedWith(62, MakeRecord(1, 1), kStatErrCombination);

  // N-up: types of the later levels, and type 0 under the N-up lock.
  Record nup = MakeRecord(1, 129);
  Put32(nup, 28, 1);
  QrySetCurrentLevel(14);
  refusedWith(14, nup, kStatErrRules);
  QrySetCurrentLevel(kQryNewestLevel);
  auto lockNup = [&](DWORD on) {
    OptSetRaw(ctx, opt::kdmLock000InfoBitNupKind, on);
    QryPrinterScope printer(ctx);
    StoreSaveDocumentSections(printer.printer(), ctx);
    StoreSavePrinterSection(printer.printer(), ctx);
  };
  lockNup(1);
  refusedWith(14, MakeRecord(1, 0), kStatErrRules);
  lockNup(0);

  // Header and footer: only bits 0-2 count, written back into the record.
  Record header = MakeRecord(2, 0x08, 108);
  EXPECT_EQ(Set(h, 47, header), 0) << KELPDrvGetLastError(h);
  EXPECT_EQ(Get32(header, 4), 0u);

  // Page separation exists only with function flag 512 of the driver INI.
  Record separation = MakeRecord(1, 1);
  refusedWith(73, separation, kStatErrRules);
  EXPECT_EQ(KELPDrvGetStatus(h, 73, separation.data(), 1), -1);
  SetApi(u"16", u"512");
  EXPECT_EQ(Set(h, 73, separation), 0) << KELPDrvGetLastError(h);

  // Chapter pages: pages out of range; deleting the only entry turns the
  // switch off (the validation pass is left out: it resets the switch).
  StatServices().mergeDevmode = nullptr;
  Record chapter = MakeRecord(2, 1, 40);
  Put32(chapter, 8, 1), Put32(chapter, 20, 0), Put32(chapter, 28, 3);  // tray 2
  refusedWith(67, chapter, kStatErrRules);
  Put32(chapter, 20, 7);
  ASSERT_EQ(Set(h, 67, chapter), 0) << KELPDrvGetLastError(h);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmFuncSelectChapter), 1u);
  Record read = MakeRecord(0, 0, 40);
  Put32(read, 16, 1);
  ASSERT_EQ(KELPDrvGetStatus(h, 67, read.data(), 2), 40);
  EXPECT_EQ(Get32(read, 12), 1u);
  EXPECT_EQ(Get32(read, 20), 7u);
  EXPECT_EQ(Get32(read, 28), 3u);
  // The chapter-list operations of the session: the entry as the model INI
  // holds it (the get stored it), a range added and an entry deleted.
  QryProfileChapterBlock op = {};
  op.b[0] = 0;
  ASSERT_EQ(QryProfileChapterOp(ctx, 5, &op), 1);
  EXPECT_EQ(op.b[1], 7);
  EXPECT_EQ(op.b[3], 3);
  EXPECT_EQ(op.b[5], 7);
  op = {};
  op.b[0] = 9, op.b[2] = 11;
  if (QryProfileChapterOp(ctx, 2, &op) == 1) {  // the query context may carry the chapter dialog
    EXPECT_EQ(op.b[3], 0);
    EXPECT_EQ(UcfChapterCount(ctx), 2);
    op.b[0] = 1;
    ASSERT_EQ(QryProfileChapterOp(ctx, 3, &op), 1);
    EXPECT_EQ(op.b[1], 0);
  }
  EXPECT_EQ(UcfChapterCount(ctx), 1);
  Put32(chapter, 8, 2), Put32(chapter, 16, 1);
  ASSERT_EQ(Set(h, 67, chapter), 0) << KELPDrvGetLastError(h);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmFuncSelectChapter), 0u);
  EXPECT_EQ(UcfChapterCount(ctx), 0);

  // A settings file by a relative path.
  Record file = MakeRecord(1, 0, 824);
  Text(file, 4, "settings.kst");
  refusedWith(1, file, kStatErrFile);

  // Print method: a stored job's seven-digit password with eight-digit
  // passwords, refused with four; a letter in method 9's password; method 4.
  Record method = MakeRecord(3, 3, 484);
  Put32(method, 8, 0x100);
  Text(method, 399, "1234567");
  refusedWith(10, method, kStatErrRules);
  Caps()[83] = 8;
  EXPECT_EQ(Set(h, 10, method), 0) << KELPDrvGetLastError(h);
  char stored[16];
  StatGetOptionText(ctx, opt::kdmStoredPassword, stored, sizeof stored);
  EXPECT_STREQ(stored, "1234567");
  Record nine = MakeRecord(3, 9, 484);
  Put32(nine, 8, 0x1 | 0x800);
  Text(nine, 12, "agent7");
  Text(nine, 399, "12a4");
  refusedWith(10, nine, kStatErrChar);
  refusedWith(10, MakeRecord(3, 4, 484), kStatErrRules);

  // Authentication: secure mode needs capability 82 of 2; a tab in the key.
  Caps()[82] = 1;
  Record mode = MakeRecord(1, 2, 44);
  refusedWith(60, mode, kStatErrRules);
  Caps()[82] = 2;
  Text(mode, 8, "Net\tKey");
  refusedWith(60, mode, kStatErrChar);

  // Stamps: a text stamp of size 5 is refused, of size 6 stored as the
  // working entry only; a bitmap that is no 40-byte-header bitmap.
  Record stamp = MakeRecord(1, 1, 372);
  Put32(stamp, 36, 5);
  Text(stamp, 44, "DRAFT");
  Text(stamp, 77, "Serif");
  refusedWith(16, stamp, kStatErrRules);
  Put32(stamp, 36, 6);
  const std::vector<BYTE> before = Block(h);
  EXPECT_EQ(Set(h, 16, stamp), 0) << KELPDrvGetLastError(h);
  EXPECT_EQ(QryWorkingStampPresent(ctx), 1);
  Record back = MakeRecord(1, 0, 372);
  ASSERT_EQ(KELPDrvGetStatus(h, 16, back.data(), 1), 372);
  EXPECT_STREQ(reinterpret_cast<char*>(back.data() + 44), "DRAFT");
  EXPECT_EQ(Get32(back, 36), 6u);
  PutFile(u"C:\\logo.bmp", std::string("BM") + std::string(12, '\0') + std::string("\x0c\0\0\0", 4));
  Record bitmap = MakeRecord(1, 2, 372);
  Put32(bitmap, 36, 100);
  Text(bitmap, 109, "C:\\logo.bmp");
  refusedWith(16, bitmap, kStatErrFile);
  StatFontCheck() = [](const char*) { return 0; };
  refusedWith(16, stamp, kStatErrFont);

  // Copy guard: a text of 65 characters; mode 1 clears the text.
  Caps()[84] = 1;
  Record guard = MakeRecord(1, 2, 172);
  Text(guard, 24, std::string(65, 'x').c_str());
  refusedWith(55, guard, kStatErrRules);

  // Tray information for a tray the printer does not have.
  CapLists()[2] = {1, 2, 3};
  Record tray = MakeRecord(1, 4, 56);
  EXPECT_EQ(KELPDrvGetStatus(h, 63, tray.data(), 1), -1);
  EXPECT_EQ(KELPDrvGetLastError(h), kStatErrRules);
  Put32(tray, 4, 2);
  EXPECT_EQ(KELPDrvGetStatus(h, 63, tray.data(), 1), 56);
}

}  // namespace
}  // namespace kelptest
