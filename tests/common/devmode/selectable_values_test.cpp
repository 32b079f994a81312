// Which values the options of the PJL vocabulary offer under a printer
// configuration: the reading of a condition list, the values per
// configuration, the setting locks, the buffer protocol and the trial that
// applies a value and resolves the rules.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "common/devmode/selectable_values.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/rules/cond_list.h"
#include "platform/sandbox.h"
#include "tests/support/option_context.h"

namespace {

using Config = std::map<WORD, UINT64>;

std::vector<DWORD> Selectable(DriverContext* ctx, WORD id) {
  UINT n = 0;
  EXPECT_GE(ValGetSelectableValues(ctx, id, 0, nullptr, &n), 0);
  std::vector<DWORD> values(n);
  UINT got = 0;
  if (n) {
    EXPECT_EQ(ValGetSelectableValues(ctx, id, n, values.data(), &got), 0);
  }
  EXPECT_EQ(got, n);
  return values;
}

// --- The reading of a condition list ------------------------------------------

// Terms over three options A, B, C; flags 2 joins a term to the next by "and",
// flags 0 ends an alternative (another of the same clause follows: "or"),
// any other flags without 2 end the clause (clauses are joined by "and").
TEST(CondList, ReadingOfTheFlags) {
  constexpr WORD A = opt::kdmSortType, B = opt::kdmPunchType, C = opt::kdmNUPLine;
  struct Case {
    const char* what;
    std::vector<CondTerm> terms;  // linked in order
    int a, b, c;
    int holds;
  };
  auto t = [](DWORD flags, WORD id, INT64 v) { return CondTerm{nullptr, flags, id, v}; };
  const Case cases[] = {
      {"empty list", {}, 0, 0, 0, 1},
      // (A and B) or C
      {"A and B", {t(2, A, 1), t(0, B, 2), t(1, C, 3)}, 1, 2, 0, 1},
      {"C alone", {t(2, A, 1), t(0, B, 2), t(1, C, 3)}, 0, 0, 3, 1},
      {"A without B", {t(2, A, 1), t(0, B, 2), t(1, C, 3)}, 1, 0, 0, 0},
      {"B without A", {t(2, A, 1), t(0, B, 2), t(1, C, 3)}, 0, 2, 0, 0},
      // A and (B or C): two clauses
      {"A, then B", {t(1, A, 1), t(0, B, 2), t(1, C, 3)}, 1, 2, 0, 1},
      {"A, then C", {t(1, A, 1), t(0, B, 2), t(1, C, 3)}, 1, 0, 3, 1},
      {"not A", {t(1, A, 1), t(0, B, 2), t(1, C, 3)}, 0, 2, 3, 0},
      {"A, neither B nor C", {t(1, A, 1), t(0, B, 2), t(1, C, 3)}, 1, 0, 0, 0},
      // Bit 2 (value 0x2) is what joins: 3 joins as well, 1 does not.
      {"flags 3 join", {t(3, A, 1), t(1, B, 2)}, 1, 0, 0, 0},
      {"flags 3 join, both", {t(3, A, 1), t(1, B, 2)}, 1, 2, 0, 1},
      // An alternative ending the list without closing its clause.
      {"open end holds", {t(0, A, 1)}, 1, 0, 0, 1},
      {"open end fails", {t(0, A, 1)}, 0, 0, 0, 0},
      {"or of three", {t(0, A, 1), t(0, B, 2), t(1, C, 3)}, 0, 2, 0, 1},
  };
  kelptest::OptionContext oc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CondTerm> terms = c.terms;
    for (size_t i = 0; i + 1 < terms.size(); ++i) terms[i].next = &terms[i + 1];
    OptSetRaw(oc, A, c.a);
    OptSetRaw(oc, B, c.b);
    OptSetRaw(oc, C, c.c);
    EXPECT_EQ(RuleEvalCondList(oc, terms.empty() ? nullptr : terms.data()), c.holds);
  }
}

TEST(CondList, MappedIdsAndSkippedTerms) {
  kelptest::OptionContext oc;
  EXPECT_EQ(RuleRemapCondOptionId(10014), 244u);
  EXPECT_EQ(RuleRemapCondOptionId(10045), 275u);
  EXPECT_EQ(RuleRemapCondOptionId(10046), 276u);
  EXPECT_EQ(RuleRemapCondOptionId(10109), 339u);
  EXPECT_EQ(RuleRemapCondOptionId(10353), 510u);
  EXPECT_EQ(RuleRemapCondOptionId(10110), 0u);
  EXPECT_EQ(RuleRemapCondOptionId(244), 0u);
  // 10014 (the duplex unit) reads its device-mode copy 244; 10200 lies in no
  // row and is passed over.
  CondTerm unmapped{nullptr, kCondEndClause, 10200, 7};
  CondTerm duplex{&unmapped, kCondEndClause, opt::kdmSourceOptionTypeDuplex, 1};
  OptSetRaw(oc, 244, 0);
  OptSetRaw(oc, opt::kdmSourceOptionTypeDuplex, 1);
  EXPECT_EQ(RuleEvalCondListMapped(oc, &duplex), 0) << "the copy, not the configuration key, is read";
  EXPECT_EQ(RuleEvalCondList(oc, &duplex), 0) << "the plain walk reads 10200 too";
  OptSetRaw(oc, 244, 1);
  EXPECT_EQ(RuleEvalCondListMapped(oc, &duplex), 1);
}

// --- Values per printer configuration ----------------------------------------------

struct Row {
  const char* configuration;
  Config settings;
  WORD option;
  std::vector<DWORD> values;
};

const Config kNothing{};
const Config kF2000NA{{opt::kdmOutputOptionTypeFin2000NA, 1}, {opt::kdmPrinterMemory, 256}};
const Config kF2000EU{{opt::kdmOutputOptionTypeFin2000EU, 1}, {opt::kdmOutputOptionTypeHDD, 1}};
const Config kFin4EU{{opt::kdmOutputOption2TypeFIN4EU, 1}, {opt::kdmOutputOptionTypeHDD, 1}};
const Config kFin4NE{{opt::kdmOutputOption2TypeFIN4NE, 1}, {opt::kdmPrinterMemory, 320}};
const Config kFin2Dom{{opt::kdmOutputOption2TypeFin2Dom, 1}, {opt::kdmPrinterMemory, 128}};
const Config kMailbox{
    {opt::kdmOutputOptionTypeMailbox2, 1}, {opt::kdmOutputOptionTypeCFTray, 1}, {opt::kdmPrinterMemory, 128}};
const Config kTrays{{opt::kdmSourceOptionTypeBank, 1},
                    {opt::kdmSourceOptionTypeLCT1, 1},
                    {opt::kdmSourceOptionTypeManual, 1},
                    {opt::kdmSourceOptionTypeDuplex, 1}};

const std::vector<Row>& Rows() {
  using namespace opt;
  static const std::vector<Row> rows = {
      {"nothing installed", kNothing, kdmSortType, {0}},
      {"nothing installed", kNothing, kdmStapleType, {0}},
      {"nothing installed", kNothing, kdmPunchType, {0}},
      {"nothing installed", kNothing, kdmOutputTrayID, {2, 4, 0}},
      {"nothing installed", kNothing, dmDefaultSource, {7, 1, 3}},
      {"nothing installed", kNothing, kdmFuncSelectDuplex, {0}},
      {"nothing installed", kNothing, kdmMediaType, {300, 1, 260, 264, 258, 265, 266, 2, 257}},
      {"nothing installed", kNothing, 723, {}},
      {"nothing installed", kNothing, 724, {0}},
      {"finisher 2000 NA, 256 MB", kF2000NA, kdmSortType, {1, 4, 6, 0}},
      {"finisher 2000 NA, 256 MB", kF2000NA, kdmStapleType, {34, 33, 65, 67, 66, 50, 49, 0}},
      {"finisher 2000 NA, 256 MB", kF2000NA, kdmPunchType, {1, 2, 3, 17, 18, 19, 0}},
      {"finisher 2000 NA, 256 MB", kF2000NA, kdmOutputTrayID, {2, 4, 31, 32, 0}},
      {"finisher 2000 NA, 256 MB", kF2000NA, 723, {2, 3}},
      {"finisher 2000 EU, hard disk", kF2000EU, kdmPunchType, {1, 2, 3, 33, 34, 35, 0}},
      {"finisher 2000 EU, hard disk", kF2000EU, 723, {1, 4}},
      {"finisher 4 EU, hard disk", kFin4EU, kdmStapleType, {65, 67, 66, 50, 49, 68, 0}},
      {"finisher 4 EU, hard disk", kFin4EU, kdmPunchType, {1, 2, 3, 0}},
      {"finisher 4 EU, hard disk", kFin4EU, kdmOutputTrayID, {2, 4, 35, 33, 0}},
      {"finisher 4 EU, hard disk", kFin4EU, 723, {1}},
      {"finisher 4 NE, 320 MB", kFin4NE, kdmPunchType, {49, 50, 51, 0}},
      {"finisher 4 NE, 320 MB", kFin4NE, 723, {5}},
      {"finisher 2 dom., 128 MB", kFin2Dom, kdmSortType, {1, 4, 6, 0}},
      {"finisher 2 dom., 128 MB", kFin2Dom, kdmPunchType, {33, 34, 35, 0}},
      {"finisher 2 dom., 128 MB", kFin2Dom, 723, {4}},
      {"mailbox, card tray, 128 MB", kMailbox, kdmSortType, {0}},
      {"mailbox, card tray, 128 MB", kMailbox, kdmOutputTrayID, {2, 4, 15, 16, 17, 18, 128, 129, 0}},
      {"bank, LCT, manual, duplex", kTrays, dmDefaultSource, {7, 1, 3, 2, 256, 11, 4}},
      {"bank, LCT, manual, duplex", kTrays, kdmFuncSelectDuplex, {1, 0}},
      {"bank, LCT, manual, duplex",
       kTrays,
       kdmMediaType,
       {300, 1, 260, 264, 258, 265, 266, 2, 257, 513, 515}},
  };
  return rows;
}

TEST(SelectableValues, ValuesPerPrinterConfiguration) {
  for (const Row& r : Rows()) {
    SCOPED_TRACE(::testing::Message() << r.configuration << ", option " << r.option);
    kelptest::OptionContext oc;
    for (auto [id, v] : r.settings) OptSetRaw(oc, id, v);
    EXPECT_EQ(Selectable(oc, r.option), r.values);
    // Only shown values count for ValHasSelectableValue: the hidden 0 of the
    // function switches does not.
    const bool onlyHidden = r.values.size() == 1 && r.values[0] == 0 &&
                            r.option != opt::kdmFuncSelectDuplex && r.option != opt::kdmOutputTrayID &&
                            r.option != 724;
    EXPECT_EQ(ValHasSelectableValue(oc, r.option), r.values.empty() || onlyHidden ? 0 : 1);
  }
}

TEST(SelectableValues, FunctionSwitchesFollowTheirValues) {
  kelptest::OptionContext oc;
  // Duplex on: the binding and booklet values; off: the simplex binding.
  OptSetRaw(oc, opt::kdmFuncSelectDuplex, 1);
  EXPECT_EQ(Selectable(oc, opt::kdmDuplexType), (std::vector<DWORD>{3, 2, 1, 19, 18, 17, 22, 21, 20}));
  EXPECT_EQ(Selectable(oc, opt::kdmShiftDir), std::vector<DWORD>{});
  EXPECT_EQ(Selectable(oc, 724), (std::vector<DWORD>{2, 1, 0}));
  OptSetRaw(oc, opt::kdmFuncSelectDuplex, 0);
  EXPECT_EQ(Selectable(oc, opt::kdmDuplexType), std::vector<DWORD>{});
  EXPECT_EQ(Selectable(oc, opt::kdmShiftDir), (std::vector<DWORD>{3, 2, 1, 4}));
  // N-up enclosure lines only with N-up on.
  EXPECT_EQ(Selectable(oc, opt::kdmNUPLine), std::vector<DWORD>{});
  OptSetRaw(oc, opt::kdmFuncSelectNup, 1);
  EXPECT_EQ(Selectable(oc, opt::kdmNUPLine), (std::vector<DWORD>{1, 0}));
  // Options without a value list, and options of no job variable, offer nothing.
  for (WORD id : {WORD{opt::dmCopies}, WORD{opt::kdmScaleH}, WORD{opt::kdmPrinterMemory},
                  WORD{opt::kdmTray1Paper}, WORD{0}, WORD{999}}) {
    UINT n = 5;
    EXPECT_EQ(ValGetSelectableValues(oc, id, 0, nullptr, &n), 0) << id;
    EXPECT_EQ(n, 0u) << id;
  }
}

TEST(SelectableValues, SettingLocks) {
  // A locked paper source offers the locked value alone, even when its own
  // condition fails (tray 3 is not installed).
  kelptest::OptionContext oc;
  OptSetRaw(oc, opt::kdmLock000InfoBitTray, 1);
  OptSetRaw(oc, opt::wdmLock001Info, 2);
  EXPECT_EQ(Selectable(oc, opt::dmDefaultSource), std::vector<DWORD>{2});
  // A locked value that is not in the list leaves the rules to decide.
  OptSetRaw(oc, opt::wdmLock001Info, 99);
  EXPECT_EQ(Selectable(oc, opt::dmDefaultSource), (std::vector<DWORD>{7, 1, 3}));

  // The N-up kind: only the types of the locked kind, never 0; with the
  // "all kinds" lock every type but 0.
  kelptest::OptionContext nup;
  const std::vector<DWORD> all = {1, 2, 3, 33, 37, 34, 38, 65, 69, 66, 70, 97, 101, 98, 102, 0};
  EXPECT_EQ(Selectable(nup, opt::kdmNUPType), all);
  OptSetRaw(nup, opt::kdmLock000InfoBitNupKind, 1);
  OptSetRaw(nup, opt::wdmLock003Info, 2);
  EXPECT_EQ(Selectable(nup, opt::kdmNUPType), (std::vector<DWORD>{33, 37, 34, 38}));
  OptSetRaw(nup, opt::wdmLock003Info, 4);
  EXPECT_EQ(Selectable(nup, opt::kdmNUPType), (std::vector<DWORD>{97, 101, 98, 102}));
  OptSetRaw(nup, opt::kdmLock000InfoBitNupKindAll, 1);
  EXPECT_EQ(Selectable(nup, opt::kdmNUPType), std::vector<DWORD>(all.begin(), all.end() - 1));
  EXPECT_EQ(ValHasSelectableValue(nup, opt::kdmNUPType), 1);
}

TEST(SelectableValues, BufferProtocol) {
  kelptest::OptionContext oc;
  for (auto [id, v] : kF2000NA) OptSetRaw(oc, id, v);
  UINT n = 0;
  EXPECT_EQ(ValGetSelectableValues(oc, opt::kdmSortType, 0, nullptr, &n), 1);
  EXPECT_EQ(n, 4u);
  DWORD small[3] = {7, 7, 7};
  n = 0;
  EXPECT_EQ(ValGetSelectableValues(oc, opt::kdmSortType, 3, small, &n), 1);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(small[0], 7u) << "nothing is copied into a buffer that is too small";
  DWORD exact[4] = {};
  EXPECT_EQ(ValGetSelectableValues(oc, opt::kdmSortType, 4, exact, &n), 0);
  EXPECT_EQ(exact[3], 0u);
  EXPECT_EQ(exact[1], 4u);
  // No memory for the value slots: -1 and count 0.
  kelp::sandbox::FailAllocations(0);
  n = 9;
  EXPECT_EQ(ValGetSelectableValues(oc, opt::kdmSortType, 4, exact, &n), -1);
  EXPECT_EQ(n, 0u);
  kelp::sandbox::StopFailingAllocations();
  EXPECT_EQ(ValHasSelectableValue(oc, opt::kdmSortType), 1);
}

// --- The trial of a value -----------------------------------------------------------

// A variable whose values are tested by applying them: linked settings of the
// resolution items, of which the resolver keeps what follows dmPrintQuality.
struct TrialVariable {
  CondTerm keep{nullptr, kCondEndClause, opt::kdmDstResolutionH, 600};
  CondTerm lose{nullptr, kCondEndClause, opt::kdmDstResolutionH, 1200};
  CondTerm work{nullptr, kCondEndClause, opt::wdmUIStart, 5};               // a work-section item
  CondTerm printer{&work, kCondAnd, opt::kdmPrnFuncAuthenticationMode, 1};  // a printer-section item
  PjlValue values[3] = {
      {0, 600, "A", nullptr, &keep, nullptr, nullptr},
      {0, 1200, "B", nullptr, &lose, nullptr, nullptr},
      {0, 600, "C", nullptr, &printer, nullptr, nullptr},
  };
  PjlValueList list{3, values};
  PjlVariable v{opt::kdmDstResolutionW,
                0,
                kPjlFromList | kPjlByTrial,
                kPjlJobCommand,
                kPjlEnumerated,
                "T",
                nullptr,
                &list,
                nullptr};
};

TEST(SelectableValues, TrialAppliesResolvesAndPutsEverythingBack) {
  kelptest::OptionContext oc;
  OptSetRaw(oc, opt::dmPrintQuality, 600);
  OptSetRaw(oc, opt::kdmDstResolutionW, 600);
  OptSetRaw(oc, opt::kdmDstResolutionH, 600);
  OptClearChangeMarks(oc);
  oc.work()->changeWord = 0x1234;
  oc.work()->dirty = 0;
  const std::vector<BYTE> before(oc.settings(), oc.settings() + kSettingsBlockSize);
  TrialVariable t;
  // 600 stays with the quality; 1200 of the variable's own option is undone
  // by the resolver (the destination resolution follows dmPrintQuality).
  EXPECT_EQ(ValTrySelectValue(oc, &t.v, &t.values[0]), 1);
  EXPECT_EQ(ValTrySelectValue(oc, &t.v, &t.values[1]), 0);
  // Settings of the printer and work sections stay as they were after a trial.
  EXPECT_EQ(ValTrySelectValue(oc, &t.v, &t.values[2]), 1);
  EXPECT_EQ(std::memcmp(before.data(), oc.settings(), kSettingsBlockSize), 0)
      << "the whole block is put back";
  EXPECT_EQ(OptFindKey(oc, opt::kdmDstResolutionH)->state & kStateChangeMask, 0u) << "no change mark stays";
  EXPECT_EQ(oc.work()->changeWord, 0x1234u);
  EXPECT_EQ(oc.work()->dirty, 0);
  // Without the memory to keep the settings nothing is tried: not selectable.
  for (int after : {0, 1, 2}) {
    kelp::sandbox::FailAllocations(after);
    EXPECT_EQ(ValTrySelectValue(oc, &t.v, &t.values[0]), 0) << after;
    kelp::sandbox::StopFailingAllocations();
    EXPECT_EQ(std::memcmp(before.data(), oc.settings(), kSettingsBlockSize), 0) << after;
  }
}

}  // namespace
