// The status items of paper and covers, layout and finishing, job and user,
// stamps and copy guard on a session of the sample printer: a table over the
// items (get; set with a good value, a value the rules forbid, a locked
// value, a short record, an old revision), the items' own rules, and the
// changed-items bitmap after sets that move other items.
#include <functional>

#include "common/lists/stamps.h"
#include "common/modules/chapter_list.h"
#include "common/paths/ini_profile.h"
#include "exclude/status/items_support.h"
#include "tests/exclude/status_items_fixture.h"

namespace kelptest {
namespace {

// Options the sample model leaves out, described as numbers so that any
// value in range is allowed.
constexpr char kLayoutOptions[] =
    "*OpenUI *KPD_kdmScaleType: Numeric\n*NumericValue ScaleType: 1 \"1 0 0 3 1 0\"\n"
    "*CloseUI: *KPD_kdmScaleType\n"
    "*OpenUI *KPD_kdmNUPPOSTKind: Numeric\n*NumericValue NupKind: 1 \"1 0 0 11 1 0\"\n"
    "*CloseUI: *KPD_kdmNUPPOSTKind\n"
    "*OpenUI *KPD_kdmScaleCentering: Numeric\n*NumericValue Centre: 1 \"1 0 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmScaleCentering\n"
    "*OpenUI *KPD_kdmNUPLine: Numeric\n*NumericValue NupLine: 1 \"1 0 0 1 1 0\"\n*CloseUI: *KPD_kdmNUPLine\n"
    "*OpenUI *KPD_kdmRotationMode: Numeric\n*NumericValue RotMode: 1 \"1 0 0 3 1 0\"\n"
    "*CloseUI: *KPD_kdmRotationMode\n"
    "*OpenUI *KPD_kdmExtOutputPaperRotation: Numeric\n*NumericValue Rot: 1 \"1 0 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmExtOutputPaperRotation\n"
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
    "*OpenUI *KPD_kdmFuncSelectCopyProtect: Numeric\n*NumericValue Guard: 1 \"1 0 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmFuncSelectCopyProtect\n"
    "*OpenUI *KPD_kdmCopyProtectFuncSelectCopyGuard: Numeric\n*NumericValue GuardOn: 1 \"1 0 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmCopyProtectFuncSelectCopyGuard\n"
    "*OpenUI *KPD_kdmFuncSelectChapter: Numeric\n*NumericValue Chapter: 1 \"1 0 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmFuncSelectChapter\n"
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
    StatFontCheck() = nullptr;
    StatusItemsTest::TearDown();
  }
  // A session whose model INI gives the chapter limits and whose
  // description has the layout options.
  int Open() {
    // Without the rules that disable a switch's values while it is off (a set
    // checks its values before it turns the switch on) or the finishing
    // switches of a printer without finisher.
    DescribeWith(kLayoutOptions, {{"KPD_kdmCoverInputTray CoverOff", "KPD_kdmCoverInputTray NULL"},
                                  {"KPD_kdmCoverType CoverOff", "KPD_kdmCoverType NULL"},
                                  {"KPD_kdmNUPType NupOff", "KPD_kdmNUPType NULL"},
                                  {"KPD_kdmScaleH ScaleOff", "KPD_kdmScaleH NULL"},
                                  {"KPD_kdmSortType SortOff", "KPD_kdmSortType NULL"},
                                  {"KPD_kdmFuncSelectDuplex NoDuplexUnit NULL NULL DuplexAlert DuplexFollows",
                                   "KPD_kdmFuncSelectDuplex NULL NULL NULL NULL NULL"},
                                  {"KPD_kdmDuplexType DuplexOff", "KPD_kdmDuplexType NULL"}});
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
  // The session's validation pass resets the switch the item sets (a key no
  // description can name): the set is tested without that pass.
  bool withoutValidation = false;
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
  const DWORD a6 = 70, a4 = 9;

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
  const DWORD media = FirstAllowedOtherThan(ctx, opt::kdmCoverMediaType,
                                            static_cast<DWORD>(OptGetRaw(ctx, opt::kdmCoverMediaType)));

  const FamilyCase cases[] = {
      // Before duplex is turned on below.
      {64, 1, [](DriverContext*, Record& r) { Put32(r, 4, 2), Put32(r, 8, 4); },
       [](DriverContext*, Record& r) { Put32(r, 4, 3), Put32(r, 8, 4); }, kStatErrCombination, true,
       raw(opt::kdmBackCoverType, 2)},
      {7, 2, value(a6), value(4444), kStatErrRules, true, raw(opt::dmPaperSize, a6)},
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
      // The rotation mode of the later revisions has no symbol in the key
      // table, so no description can allow it: the first revision.
      // Rotation goes on past a hidden main option (like sorting).
      {28, 1, value(1), value(5), kStatErrRules, false, raw(opt::kdmExtOutputPaperRotation, 1)},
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
      {55, 1, value(1), value(5), kStatErrRules, true, raw(opt::kdmCopyProtectFuncSelectCopyGuard, 1), true},
      {67, 2,
       [](DriverContext*, Record& r) {
         Put32(r, 4, 1), Put32(r, 8, 1), Put32(r, 20, 12), Put32(r, 24, 0), Put32(r, 28, 2), Put32(r, 32, 0);
       },
       [](DriverContext*, Record& r) { Put32(r, 4, 1), Put32(r, 8, 1), Put32(r, 20, 30001); }, kStatErrRules,
       true, [](DriverContext* x) { return UcfChapterCount(x) == 1 && UcfChapterEntryAt(x, 0)->page == 12; },
       true},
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
      if (level > 8) EXPECT_EQ(KELPDrvGetLastError(h), code);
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
    auto merge = StatServices().mergeDevmode;
    if (c.withoutValidation) StatServices().mergeDevmode = nullptr;
    EXPECT_EQ(Set(h, c.id, good), 0) << KELPDrvGetLastError(h);
    EXPECT_TRUE(c.holds(ctx));
    StatServices().mergeDevmode = merge;
    // A get newer than the item's revision is refused.
    Record newer(StatRecordSizeOf(c.id, StatRowOf(c.id)->revision) + 16, 0);
    EXPECT_EQ(KELPDrvGetStatus(h, static_cast<int>(c.id), newer.data(),
                               static_cast<int>(StatRowOf(c.id)->revision + 1)),
              -1);
    EXPECT_EQ(KELPDrvGetLastError(h), kStatErrRevision);
  }
}

}  // namespace
}  // namespace kelptest
