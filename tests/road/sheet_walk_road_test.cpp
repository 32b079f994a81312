// Every value the sample printer's sheets offer, under several installed-
// option sets and in both orientations, set through its control and the
// sheet closed with OK: the page shows what the device mode handed back
// holds, the print-time merge changes nothing in it, every option holds one
// of its values, and the job says what the device mode holds
// (tests/support/sheet_walk.h walks the sheets and checks). Then a table of
// settings that act on each other, set one after another on one sheet.
//
// One machine (the main job's, kept) for the suite, every sheet and print in
// this process through the installed libraries.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/option_sets.h"
#include "tests/support/sample_machine.h"
#include "tests/support/sheet_walk.h"

namespace kelptest {
namespace {

// Faults the walk finds in settings other work mends (an entry: a text the
// fault holds, and where that work stands); the walk reports them apart and
// does not fail on them. None today.
struct Known {
  const char* text;
  const char* where;
  const char* pick = "";  // where given: a text the pick's description holds
};
const std::vector<Known>& KnownFaults() {
  static const std::vector<Known> known;
  return known;
}
const Known* KnownFault(const std::string& fault, const std::string& pick) {
  for (const Known& k : KnownFaults())
    if (fault.find(k.text) != std::string::npos && pick.find(k.pick) != std::string::npos) return &k;
  return nullptr;
}

// The installed-option sets the walk runs under (tests/support/option_sets.h),
// with the names of their tests.
struct WalkSet {
  const char* set;
  const char* test;
};
constexpr WalkSet kWalkSets[] = {{"none", "None"},
                                 {"finisher with punch", "FinisherWithPunch"},
                                 {"paper feed unit", "FeedUnit"},
                                 {"duplex unit removed", "NoDuplexUnit"}};

class SheetWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new std::string(StartSampleMachine("kelp-sheet-walk"));
    ASSERT_FALSE(root_->empty());
  }
  static void TearDownTestSuite() {
    if (root_) {
      InstallOptionSet(walk::kPrinter, "none");
      EndSampleMachine(*root_);
    }
    delete root_;
    root_ = nullptr;
  }
  void TearDown() override { InstallOptionSet(walk::kPrinter, "none"); }

  // The job of a device mode, printed once.
  const walk::Job& JobOf(const std::vector<BYTE>& devmode) {
    const std::string key(devmode.begin(), devmode.end());
    auto it = jobs_.find(key);
    if (it == jobs_.end()) it = jobs_.emplace(key, walk::PrintJob(devmode)).first;
    return it->second;
  }

  // The checks of an outcome; known faults go to `known`.
  // `where`: the option set, orientation and pick, as the messages name them.
  std::vector<std::string> Faults(const walk::Outcome& out, const std::string& where,
                                  std::vector<std::string>* known) {
    std::vector<std::string> faults;
    for (const std::string& f : walk::Check(out, out.devmode.empty() ? walk::Job{} : JobOf(out.devmode))) {
      if (const Known* k = KnownFault(f, where))
        known->push_back(f + " [" + k->where + "]");
      else
        faults.push_back(f);
    }
    return faults;
  }

  // Where the roads after the sheet print other than the sheet's own
  // print of `devmode` (the printer's defaults: other than `defaultsJob`);
  // `process`: with the road of a second process.
  std::vector<std::string> RoadFaults(const std::vector<BYTE>& devmode, const walk::Job& defaultsJob,
                                      bool process) {
    const walk::Job& own = JobOf(devmode);
    std::vector<std::string> faults;
    auto add = [&faults](const std::vector<std::string>& more) {
      faults.insert(faults.end(), more.begin(), more.end());
    };
    const std::vector<BYTE> viaProperties = walk::MergedByDocumentProperties(devmode);
    if (viaProperties.empty())
      faults.push_back("(f) DocumentPropertiesW did not merge the device mode");
    else
      add(walk::RoadDifferences("DocumentPropertiesW", own, walk::PrintJob(viaProperties)));
    std::string why;
    const std::vector<BYTE> viaQuery = walk::MergedByQueryLibrary(devmode, &why);
    if (viaQuery.empty())
      faults.push_back("(f) the query library did not merge the device mode: " + why);
    else
      add(walk::RoadDifferences("query library", own, walk::PrintJob(viaQuery)));
    add(walk::RoadDifferences("other user", own, walk::PrintJobAsOtherUser(devmode), true));
    add(walk::RoadDifferences("printer's defaults", defaultsJob, walk::PrintJob({})));
    if (process)
      add(walk::RoadDifferences("second process", own, walk::PrintJobInSecondProcess(*root_, devmode)));
    return faults;
  }

  std::map<std::string, walk::Job> jobs_;
  static std::string* root_;
};

std::string* SheetWalk::root_ = nullptr;

// One option set in one orientation a test (the printer sheet, which holds
// no orientation, with the portrait one), so that the runs share the cores.
class SheetWalkValues : public SheetWalk, public ::testing::WithParamInterface<std::tuple<int, short>> {};

TEST_P(SheetWalkValues, EveryValueOfBothSheets) {
  const auto start = std::chrono::steady_clock::now();
  const std::string set = kWalkSets[std::get<0>(GetParam())].set;
  const short orientation = std::get<1>(GetParam());
  ASSERT_TRUE(InstallOptionSet(walk::kPrinter, set)) << set;
  const std::vector<BYTE> in = walk::DefaultDevmode(orientation);
  ASSERT_FALSE(in.empty()) << set;
  std::vector<walk::Pick> picks = walk::DocumentPicks(in);
  ASSERT_GT(picks.size(), 50u) << set << ": the document sheet's values";
  if (orientation == walk::kPortrait) {
    const std::vector<walk::Pick> printer = walk::PrinterPicks(in);
    ASSERT_FALSE(printer.empty()) << set << ": the printer sheet's values";
    picks.insert(picks.end(), printer.begin(), printer.end());
  }
  std::vector<std::string> known;
  const walk::MachineState machine = walk::MachineFiles(*root_);
  for (const walk::Pick& pick : picks) {
    // Checked and printed on the machine the sheet left (its stored
    // settings count at print time), then put back.
    const walk::Outcome out = walk::RunPick(in, pick);
    const std::string where = set + (orientation == walk::kPortrait ? ", portrait, " : ", landscape, ") +
                              (pick.printerSheet ? "printer" : "document") + " sheet: " + pick.what;
    const std::vector<std::string> faults = Faults(out, where, &known);
    walk::PutBackMachineFiles(*root_, machine);
    if (faults.empty()) continue;
    std::string text;
    for (const std::string& f : faults) text += "\n  " + f;
    ADD_FAILURE() << where << text;
  }
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  std::string text;
  for (const std::string& k : known) text += "\n  " + k;
  std::printf("%zu values set, %zu jobs printed, %lld s; known faults of other work: %zu%s\n", picks.size(),
              jobs_.size(), static_cast<long long>(seconds), known.size(), text.c_str());
}

std::string OptionSetTestName(const ::testing::TestParamInfo<std::tuple<int, short>>& info) {
  return std::string(kWalkSets[std::get<0>(info.param)].test) +
         (std::get<1>(info.param) == walk::kPortrait ? "Portrait" : "Landscape");
}

INSTANTIATE_TEST_SUITE_P(OptionSets, SheetWalkValues,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kWalkSets))),
                                            ::testing::Values(walk::kPortrait, walk::kLandscape)),
                         OptionSetTestName);

// A seeded random walk of both sheets under one option set: walks of a few
// moves each (a sheet opened over the device mode in hand, one to three
// choices among its shown, enabled controls, the alerts answered and the
// dialogs a choice opens closed at random, OK), from the defaults of either
// orientation, from a preset chosen on them or from where the walk before
// ended. After every move the checks of the walk above; a choice the walk
// made that the device mode handed back no longer holds, with no message,
// greyed state or refusal to tell it (walk::ChoiceWatch); and the roads a
// print takes after the sheet: the device mode handed back merged through
// DocumentPropertiesW and through the query library, and printed by
// another user (the job items aside), each printing what the sheet's own
// print does, and the printer's defaults printing what the printer's
// default device mode does (after a document sheet, what they printed
// before it). The road of a second process (the host tool's print of the
// device mode handed back) is taken at the end of each walk, or after
// every move with KELP_SHEET_WALK_EVERY_PROCESS=1. A short walk by default;
// KELP_SHEET_WALK_STEPS asks for a longer one (the moves of each option
// set), KELP_SHEET_WALK_SEED for another seed. A fault ends its walk and is
// reported with the seed and every move of the walk.
constexpr uint64_t kWalkSeed = 82;
constexpr uint64_t kShortWalkMoves = 5;
constexpr int kMovesPerWalk = 4;

uint64_t WalkSetting(const char* name, uint64_t otherwise) {
  const char* text = std::getenv(name);
  if (!text || !*text) return otherwise;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 0);
  return end && *end == 0 ? static_cast<uint64_t>(n) : otherwise;
}

class SheetRandomWalk : public SheetWalk, public ::testing::WithParamInterface<int> {};

TEST_P(SheetRandomWalk, ChoicesInAnyOrder) {
  const auto started = std::chrono::steady_clock::now();
  const int setIndex = GetParam();
  const std::string set = kWalkSets[setIndex].set;
  const uint64_t seed = WalkSetting("KELP_SHEET_WALK_SEED", kWalkSeed);
  const uint64_t moves = WalkSetting("KELP_SHEET_WALK_STEPS", kShortWalkMoves);
  ASSERT_TRUE(InstallOptionSet(walk::kPrinter, set)) << set;
  const walk::MachineState machine = walk::MachineFiles(*root_);
  const std::vector<BYTE> defaults[] = {walk::DefaultDevmode(walk::kPortrait),
                                        walk::DefaultDevmode(walk::kLandscape)};
  ASSERT_FALSE(defaults[0].empty() || defaults[1].empty()) << set;
  walk::Dice dice(seed * 8 + static_cast<uint64_t>(setIndex));
  const std::string where =
      "KELP_SHEET_WALK_SEED=" + std::to_string(seed) + " KELP_SHEET_WALK_STEPS=" + std::to_string(moves) +
      " road_tests --gtest_filter='*" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
      "' (" + set + ")";
  const bool everyProcess = WalkSetting("KELP_SHEET_WALK_EVERY_PROCESS", 0) != 0;
  auto presetOnly = [](const walk::Pick& p) { return p.option == opt::kdmPresetNo; };
  std::vector<std::string> known;
  std::vector<BYTE> end;  // where the walk before ended
  uint64_t made = 0;
  int walks = 0, faulty = 0;
  while (made < moves) {
    // The start: the defaults (portrait first, then landscape), a preset
    // chosen on them, or where the walk before ended (the printer as that
    // walk left it).
    const size_t start = walks < 2 ? 0 : dice.Below(end.empty() ? 2 : 3);
    const size_t turn = walks < 2 ? static_cast<size_t>(walks) : dice.Below(2);
    if (start != 2) walk::PutBackMachineFiles(*root_, machine);
    std::vector<BYTE> in = start == 2 ? end : defaults[turn];
    walk::ChoiceWatch watch;
    // What the printer's defaults print as the walk starts: a document
    // sheet leaves it so.
    walk::Job defaultsJob = walk::PrintJob(walk::DefaultDevmode(walk::kPortrait));
    std::string story = "walk " + std::to_string(walks + 1) + " from " +
                        (start == 2   ? std::string("where the walk before ended")
                         : start == 1 ? std::string("a preset, ")
                                      : std::string("the defaults, ")) +
                        (start == 2 ? ""
                         : turn     ? "landscape"
                                    : "portrait");
    for (int m = start == 1 ? 0 : 1; m <= kMovesPerWalk && made < moves; ++m) {
      // Move 0 chooses the preset.
      const bool printerSheet = m > 0 && dice.OneIn(6);
      const int choices = m == 0 ? 1 : 1 + static_cast<int>(dice.Below(3));
      walk::Move move;
      walk::Outcome out = walk::RunMove(in, printerSheet, choices, &dice, &move,
                                        m == 0 ? std::function<bool(const walk::Pick&)>(presetOnly) : nullptr,
                                        &watch.Watched());
      ++made;
      story += "\n    " + std::to_string(m) + ". " + walk::MoveText(move);
      if (move.refusedAtOk) continue;  // cancelled: the device mode in hand stays
      if (printerSheet && !out.devmode.empty()) {
        // The printer's default device mode as a document sheet opened
        // over it hands it back (with what the user's stored settings add),
        // checked with the printer sheet's page.
        walk::Move look;
        out.devmode = walk::RunMove(out.devmode, false, 0, &dice, &look).devmode;
        if (!out.devmode.empty()) defaultsJob = JobOf(walk::DefaultDevmode(walk::kPortrait));
      }
      std::vector<std::string> faults = Faults(out, story, &known);
      for (const std::string& f : watch.After(move, out))
        if (const Known* k = KnownFault(f, story))
          known.push_back(f + " [" + k->where + "]");
        else
          faults.push_back(f);
      if (!out.devmode.empty()) {
        const bool process = everyProcess || m == kMovesPerWalk || made == moves;
        for (const std::string& f : RoadFaults(out.devmode, defaultsJob, process))
          if (const Known* k = KnownFault(f, story))
            known.push_back(f + " [" + k->where + "]");
          else
            faults.push_back(f);
      }
      if (!faults.empty()) {
        std::string text;
        for (const std::string& f : faults) text += "\n  " + f;
        ADD_FAILURE() << where << "\n  " << story << "\nfaults after the last move:" << text;
        ++faulty;
        in.clear();
        break;
      }
      if (!printerSheet) in = out.devmode;
    }
    end = in;
    ++walks;
  }
  walk::PutBackMachineFiles(*root_, machine);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
  std::string text;
  for (const std::string& k : known) text += "\n  " + k;
  std::printf("seed %llu: %d walks, %llu moves, %d with faults, %lld s; known faults of other work: %zu%s\n",
              static_cast<unsigned long long>(seed), walks, static_cast<unsigned long long>(made), faulty,
              static_cast<long long>(seconds), known.size(), text.c_str());
}

INSTANTIATE_TEST_SUITE_P(OptionSets, SheetRandomWalk,
                         ::testing::Range(0, static_cast<int>(std::size(kWalkSets))),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return kWalkSets[info.param].test;
                         });

// Settings that act on each other, set one after another on one sheet of the
// sample printer under an option set: the checks of the walk, the job's
// lines each row names and the values the device mode must hold.
TEST_F(SheetWalk, SettingsThatActOnEachOther) {
  // Option sets (tests/support/option_sets.h).
  const char* const kNone = "none";
  const char* const kFinisher = "finisher with punch";
  const char* const kFeedUnit = "paper feed unit";
  const char* const kLargeTray = "large capacity tray";
  // Controls and their value ids.
  constexpr WORD kDuplex = 2086, kBinding = 2087, kStaple = 2099, kStapleType = 2100, kPunch = 2101,
                 kOutputTray = 2066, kPaper = 2017, kSource = 2007, kJobType = 2032, kOutputSize = 2023,
                 kPrintArea = 2152;
  constexpr UINT64 kLongEdge = 6329, kShortEdge = 6330, kBookletLeft = 6332, kBookletRight = 6333;
  constexpr UINT64 kSaddleStitch = 6511, kA4 = 7009, kA6 = 7070, kEnvelope = 7020, kManualTray = 9004,
                   kStored = 56, kStoredSizeOfTray3 = 7389, kA3 = 7008, kLargeTrayValue = 9011,
                   kSameAsPage = 8024, kWiderArea = 14101;
  struct Row {
    const char* set;
    short orientation;
    std::vector<std::pair<WORD, UINT64>> picks;  // value 0 of a list: only its page looked at
    std::vector<std::string> lines;              // the job holds these lines
    std::vector<std::pair<WORD, UINT64>> holds;  // raw values of the device mode
  };
  using namespace opt;
  const Row rows[] = {
      // Orientation x binding, with a finisher: each binding, each edge's words.
      {kFinisher,
       walk::kPortrait,
       {{kDuplex, 1}, {kBinding, kShortEdge}},
       {"@PJL SET BINDING = RIGHT ", "@PJL SET BOOKLET = OFF "},
       {{kdmDuplexType, 2}}},
      {kFinisher,
       walk::kLandscape,
       {{kDuplex, 1}, {kBinding, kShortEdge}},
       {"@PJL SET BINDING = RIGHT ", "@PJL SET BOOKLET = OFF "},
       {{kdmDuplexType, 2}}},
      {kFinisher,
       walk::kLandscape,
       {{kDuplex, 1}, {kBinding, kShortEdge}, {kBinding, kLongEdge}},
       {"@PJL SET BINDING = TOP "},
       {{kdmDuplexType, 1}}},
      {kFinisher,
       walk::kPortrait,
       {{kDuplex, 1}, {kBinding, kBookletLeft}},
       {"@PJL SET BINDING = TOP ", "@PJL SET BOOKLET = BOOKLETC "},
       {{kdmDuplexType, 17}}},
      {kFinisher,
       walk::kLandscape,
       {{kDuplex, 1}, {kBinding, kBookletRight}},
       {"@PJL SET BINDING = RIGHT ", "@PJL SET BOOKLET = BOOKLETC "},
       {{kdmDuplexType, 18}}},
      // No finisher, no booklet: the list does not offer it.
      {kNone,
       walk::kPortrait,
       {{kDuplex, 1}, {kBinding, kBookletLeft}},
       {"@PJL SET BINDING = TOP ", "@PJL SET BOOKLET = OFF "},
       {{kdmDuplexType, 1}}},
      // Finisher x booklet x staple x punch x output tray.
      // A booklet turns the sheet: the staple list's landscape names, the
      // job's words of the same staples.
      {kFinisher,
       walk::kPortrait,
       {{kDuplex, 1}, {kBinding, kBookletLeft}, {kStaple, 1}},
       {"@PJL SET STAPLE = LEFTTOPSLANT ", "@PJL SET BOOKLET = BOOKLETC ",
        "@PJL SET OUTBIN = FINISHERSHIFT "},
       {{kdmFuncSelectStaple, 1}, {kdmStapleType, 34}, {kdmOutputTrayID, 32}}},
      // The large finisher stitches a booklet in the middle.
      {kFinisher,
       walk::kPortrait,
       {{kDuplex, 1}, {kBinding, kBookletLeft}, {kStaple, 1}, {kStapleType, kSaddleStitch}},
       {"@PJL SET STAPLE = BOOKLET ", "@PJL SET BOOKLET = BOOKLETC ", "@PJL SET OUTBIN = FINISHERSHIFT "},
       {{kdmFuncSelectStaple, 1}, {kdmStapleType, 68}, {kdmOutputTrayID, 32}}},
      {kFinisher,
       walk::kLandscape,
       {{kDuplex, 1}, {kBinding, kBookletRight}, {kStaple, 1}, {kStapleType, kSaddleStitch}},
       {"@PJL SET STAPLE = BOOKLET ", "@PJL SET BOOKLET = BOOKLETC ", "@PJL SET BINDING = RIGHT "},
       {{kdmFuncSelectStaple, 1}, {kdmStapleType, 68}}},
      // A booklet given up takes the saddle stitch back to the default
      // staple position.
      {kFinisher,
       walk::kPortrait,
       {{kDuplex, 1},
        {kBinding, kBookletLeft},
        {kStaple, 1},
        {kStapleType, kSaddleStitch},
        {kBinding, kLongEdge}},
       {"@PJL SET STAPLE = LEFTTOPSLANT ", "@PJL SET BOOKLET = OFF "},
       {{kdmFuncSelectStaple, 1}, {kdmStapleType, 34}}},
      {kFinisher,
       walk::kPortrait,
       {{kDuplex, 1}, {kBinding, kBookletLeft}, {kStaple, 1}, {kStapleType, kSaddleStitch}, {kDuplex, 0}},
       {"@PJL SET STAPLE = LEFTTOPSLANT ", "@PJL SET DUPLEX = OFF "},
       {{kdmFuncSelectStaple, 1}, {kdmStapleType, 34}}},
      {kFinisher,
       walk::kPortrait,
       {{kPunch, 1}, {kOutputTray, 0}},
       {"@PJL SET PUNCH = LEFT ", "@PJL SET OUTBIN = FINISHERSHIFT "},
       {{kdmFuncSelectPunch, 1}, {kdmOutputTrayID, 32}}},
      {kFinisher,
       walk::kLandscape,
       {{kStaple, 1}, {kOutputTray, 0}},
       {"@PJL SET OUTBIN = FINISHERSHIFT "},
       {{kdmFuncSelectStaple, 1}, {kdmOutputTrayID, 32}}},
      // Staple, then a paper the bypass tray alone feeds.
      {kFinisher,
       walk::kPortrait,
       {{kStaple, 1}, {kPaper, kA6}},
       {"@PJL SET TRAY = MANUAL "},
       {{kdmFuncSelectStaple, 0}, {dmDefaultSource, 4}}},
      // Paper x source x duplex.
      {kNone,
       walk::kPortrait,
       {{kPaper, kEnvelope}, {kSource, 0}},
       {"@PJL SET TRAY = MANUAL "},
       {{dmDefaultSource, 4}}},
      {kNone,
       walk::kPortrait,
       {{kPaper, kEnvelope}, {kDuplex, 1}},
       {"@PJL SET DUPLEX = OFF "},
       {{kdmFuncSelectDuplex, 0}, {dmPaperSize, 20}}},
      // Both sides first, then a paper that takes one side only: the
      // other order's rules follow.
      {kNone,
       walk::kPortrait,
       {{kDuplex, 1}, {kPaper, kEnvelope}},
       {"@PJL SET DUPLEX = OFF ", "@PJL SET TRAY = MANUAL "},
       {{kdmFuncSelectDuplex, 0}, {dmPaperSize, 20}}},
      // An envelope printed on A4 takes both sides; printed as it is again,
      // it does not.
      {kNone,
       walk::kPortrait,
       {{kPaper, kEnvelope}, {kOutputSize, kA4}, {kDuplex, 1}, {kOutputSize, kSameAsPage}},
       {"@PJL SET DUPLEX = OFF "},
       {{kdmFuncSelectDuplex, 0}, {kdmOutPaperSize, 1024}}},
      // The wider print area is for A4 and Letter only.
      {kNone,
       walk::kPortrait,
       {{kPrintArea, kWiderArea}, {kPaper, kEnvelope}},
       {"@PJL SET EDGETOEDGE = NO "},
       {{kdmExtPrintArea, 0}}},
      {kNone,
       walk::kPortrait,
       {{kPaper, kA4}, {kDuplex, 1}},
       {"@PJL SET DUPLEX = ON "},
       {{kdmFuncSelectDuplex, 1}, {dmPaperSize, 9}}},
      // The bypass tray chosen for a paper no tray is loaded with stays: it
      // feeds every paper of its list.
      {kNone,
       walk::kPortrait,
       {{kPaper, kA4}, {kSource, kManualTray}, {kDuplex, 1}},
       {"@PJL SET DUPLEX = ON ", "@PJL SET TRAY = MANUAL "},
       {{kdmFuncSelectDuplex, 1}, {dmDefaultSource, 4}}},
      // A stored size takes its own tray where that is installed, else the
      // bypass tray.
      {kFeedUnit,
       walk::kPortrait,
       {{kPaper, kStoredSizeOfTray3}},
       {"@PJL SET TRAY = TRAY3 "},
       {{dmDefaultSource, 2}}},
      {kNone,
       walk::kPortrait,
       {{kPaper, kStoredSizeOfTray3}},
       {"@PJL SET TRAY = MANUAL "},
       {{dmDefaultSource, 4}}},
      // The large capacity tray feeds A4 and Letter only.
      {kLargeTray,
       walk::kPortrait,
       {{kSource, kLargeTrayValue}, {kPaper, kA3}},
       {"@PJL SET TRAY = ALL ", "@PJL SET APLPAGESIZE = A3 "},
       {{dmDefaultSource, 7}}},
      // A held print, its user ID typed in the job type's details (the sheet's
      // OK refuses it without one), prints held.
      {kNone, walk::kPortrait, {{kJobType, kStored}}, {"@PJL SET JOBTYPE = HOLD "}, {{kdmPrnMethod, 3}}},
  };
  const walk::MachineState machine = walk::MachineFiles(*root_);
  for (const Row& row : rows) {
    ASSERT_TRUE(InstallOptionSet(walk::kPrinter, row.set)) << row.set;
    const std::vector<BYTE> in = walk::DefaultDevmode(row.orientation);
    std::vector<walk::Pick> picks;
    std::string what =
        std::string(row.set) + (row.orientation == walk::kPortrait ? ", portrait:" : ", landscape:");
    for (const auto& [control, value] : row.picks) {
      walk::Pick p;
      ASSERT_TRUE(walk::PickOf(false, control, value, &p)) << control;
      if (p.kind == walk::kKindCheckBox) p.value = value == 1 ? 1 : 0;
      if (p.kind != walk::kKindCheckBox && value == 0) p.kind = 0;  // look only
      picks.push_back(p);
      what += " " + p.what;
    }
    SCOPED_TRACE(what);
    const walk::Outcome out = walk::RunPicks(in, picks);
    ASSERT_FALSE(out.devmode.empty());
    std::vector<std::string> known;
    for (const std::string& f : Faults(out, what, &known)) ADD_FAILURE() << f;
    const walk::Job& job = JobOf(out.devmode);
    walk::PutBackMachineFiles(*root_, machine);
    std::string text;
    for (const std::string& line : job.lines) text += "\n  " + line;
    for (const std::string& line : row.lines)
      EXPECT_NE(std::find(job.lines.begin(), job.lines.end(), line), job.lines.end())
          << line << ", the job:" << text;
    walk::Context c;
    for (const auto& [id, value] : row.holds)
      EXPECT_EQ(c.With(out.devmode, [&] { return OptGetRaw(c.ctx, id); }), value)
          << walk::SymbolOf(c.ctx, id);
  }
}

// Stapling and punching the installed finisher cannot make for the paper
// as its source feeds it: the switch is greyed before it is ticked, a
// position it cannot make is refused with the reason, and a later change
// that takes it away says so. Each row: its choices one after another on one
// sheet, whether the finisher's message came, the switch's control usable
// then, and the values the device mode handed back holds.
TEST_F(SheetWalk, FinishingIsNeverUndoneWithoutAWord) {
  const char* const kFinisher = "finisher with punch";
  constexpr WORD kDuplex = 2086, kBinding = 2087, kStaple = 2099, kStapleType = 2100, kPunch = 2101,
                 kPunchType = 2102, kPaper = 2017, kSource = 2007, kLandscapeButton = 2027;
  constexpr UINT64 kBookletLeft = 6332, kA3 = 7008, kA4 = 7009, kTray1 = 9001;
  constexpr UINT64 kTopRightSlant = 6504, kThreeHolesTop = 6403, kThreeHolesLeft = 6405;
  // The finisher's message: the text of its string in the English library.
  const std::u16string kSaid = u"The finisher cannot staple or punch in that position";
  struct Row {
    const char* what;
    short orientation;
    std::vector<std::pair<WORD, UINT64>> picks;
    bool said;                                   // the finisher's message came
    std::pair<WORD, bool> usable;                // a control, and whether it is usable then
    std::vector<std::pair<WORD, UINT64>> holds;  // raw values of the device mode
  };
  using namespace opt;
  const Row rows[] = {
      // A3 is loaded in no tray of the machine.
      {"A3: Staple greyed before it is ticked",
       walk::kPortrait,
       {{kPaper, kA3}},
       false,
       {kStaple, false},
       {{kdmFuncSelectStaple, 0}}},
      // Tray 1 holds Letter short edge first: the top-left staple of a
      // booklet (a landscape sheet) can be made, of a landscape page's
      // booklet (a portrait sheet) not.
      {"booklet stapled from tray 1, then a landscape page: said",
       walk::kPortrait,
       {{kSource, kTray1},
        {kDuplex, 1},
        {kBinding, kBookletLeft},
        {kStaple, 1},
        {kLandscapeButton, kLandscapeButton}},
       true,
       {kStaple, false},
       {{kdmFuncSelectStaple, 0}, {dmOrientation, 2}, {kdmFuncSelectDuplex, 1}}},
      {"landscape page stapled from tray 1, a corner it cannot make: refused, Staple stays",
       walk::kLandscape,
       {{kSource, kTray1}, {kStaple, 1}, {kStapleType, kTopRightSlant}},
       true,
       {kStaple, true},
       {{kdmFuncSelectStaple, 1}, {kdmStapleType, 34}}},
      {"Letter punched, three holes at the top: refused, Punch stays",
       walk::kPortrait,
       {{kPunch, 1}, {kPunchType, kThreeHolesTop}},
       true,
       {kPunch, true},
       {{kdmFuncSelectPunch, 1}, {kdmPunchType, 3}, {kdmOutputTrayID, 32}}},
      {"Letter punched with three holes at the left, then A4: said",
       walk::kPortrait,
       {{kPunch, 1}, {kPunchType, kThreeHolesLeft}, {kPaper, kA4}},
       true,
       {kPunch, false},
       {{kdmFuncSelectPunch, 0}, {dmPaperSize, 9}}},
  };
  ASSERT_TRUE(InstallOptionSet(walk::kPrinter, kFinisher));
  const walk::MachineState machine = walk::MachineFiles(*root_);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<BYTE> in = walk::DefaultDevmode(row.orientation);
    std::vector<walk::Pick> picks;
    for (const auto& [control, value] : row.picks) {
      walk::Pick p;
      ASSERT_TRUE(walk::PickOf(false, control, value, &p)) << control;
      if (p.kind == walk::kKindCheckBox) p.value = value;
      picks.push_back(p);
    }
    walk::Pick look;
    ASSERT_TRUE(walk::PickOf(false, row.usable.first, 0, &look));
    std::vector<walk::Pick> watch = picks;
    watch.push_back(look);
    walk::Move move;
    const walk::Outcome out = walk::RunPicks(in, picks, &watch, &move);
    ASSERT_FALSE(out.devmode.empty());
    std::string boxes;
    bool said = false;
    for (const std::u16string& text : out.alerts) {
      boxes += "\n  " + walk::Narrow(text);
      said = said || text.find(kSaid) != std::u16string::npos;
    }
    EXPECT_EQ(said, row.said) << "the boxes:" << boxes;
    const auto st = out.standing.find(look.option);
    ASSERT_NE(st, out.standing.end());
    EXPECT_EQ(st->second.found && st->second.usable, row.usable.second) << "control " << row.usable.first;
    walk::Context c;
    for (const auto& [id, value] : row.holds)
      EXPECT_EQ(c.With(out.devmode, [&] { return OptGetRaw(c.ctx, id); }), value)
          << walk::SymbolOf(c.ctx, id);
    std::vector<std::string> known;
    for (const std::string& f : Faults(out, row.what, &known)) ADD_FAILURE() << f;
    // The random walk's watch finds no choice undone without a word.
    walk::ChoiceWatch choices;
    for (const std::string& f : choices.After(move, out)) ADD_FAILURE() << f;
    walk::PutBackMachineFiles(*root_, machine);
  }
}

}  // namespace
}  // namespace kelptest
