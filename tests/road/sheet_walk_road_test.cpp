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
#include <map>
#include <string>
#include <vector>

#include "tests/support/sample_machine.h"
#include "tests/support/sheet_walk.h"

namespace kelptest {
namespace {

// Faults the walk finds in settings other work mends (an entry: a text the
// fault holds, and where that work stands); the walk reports them apart and
// does not fail on them.
struct Known {
  const char* text;
  const char* where;
};
const std::vector<Known>& KnownFaults() {
  static const std::vector<Known> known = {};
  return known;
}
const Known* KnownFault(const std::string& fault) {
  for (const Known& k : KnownFaults())
    if (fault.find(k.text) != std::string::npos) return &k;
  return nullptr;
}

class SheetWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new std::string(StartSampleMachine("kelp-sheet-walk"));
    ASSERT_FALSE(root_->empty());
  }
  static void TearDownTestSuite() {
    if (root_) {
      walk::ApplyOptionSet(walk::OptionSets()[0]);
      EndSampleMachine(*root_);
    }
    delete root_;
    root_ = nullptr;
  }
  void TearDown() override { walk::ApplyOptionSet(walk::OptionSets()[0]); }

  // The job of a device mode, printed once.
  const walk::Job& JobOf(const std::vector<BYTE>& devmode) {
    const std::string key(devmode.begin(), devmode.end());
    auto it = jobs_.find(key);
    if (it == jobs_.end()) it = jobs_.emplace(key, walk::PrintJob(devmode)).first;
    return it->second;
  }

  // The checks of an outcome; known faults go to `known`.
  std::vector<std::string> Faults(const walk::Outcome& out, std::vector<std::string>* known) {
    std::vector<std::string> faults;
    for (const std::string& f : walk::Check(out, out.devmode.empty() ? walk::Job{} : JobOf(out.devmode))) {
      if (const Known* k = KnownFault(f))
        known->push_back(f + " [" + k->where + "]");
      else
        faults.push_back(f);
    }
    return faults;
  }

  std::map<std::string, walk::Job> jobs_;
  static std::string* root_;
};

std::string* SheetWalk::root_ = nullptr;

TEST_F(SheetWalk, EveryValueOfBothSheetsUnderEachOptionSet) {
  const auto start = std::chrono::steady_clock::now();
  size_t picked = 0;
  std::vector<std::string> known;
  for (const walk::OptionSet& set : walk::OptionSets()) {
    ASSERT_TRUE(walk::ApplyOptionSet(set)) << set.name;
    for (const short orientation : {walk::kPortrait, walk::kLandscape}) {
      const std::vector<BYTE> in = walk::DefaultDevmode(orientation);
      ASSERT_FALSE(in.empty()) << set.name;
      std::vector<walk::Pick> picks = walk::DocumentPicks(in);
      ASSERT_GT(picks.size(), 50u) << set.name << ": the document sheet's values";
      // The printer sheet holds no orientation: walked once a set.
      if (orientation == walk::kPortrait) {
        const std::vector<walk::Pick> printer = walk::PrinterPicks(in);
        ASSERT_FALSE(printer.empty()) << set.name << ": the printer sheet's values";
        picks.insert(picks.end(), printer.begin(), printer.end());
      }
      const std::map<std::string, std::string> machine = walk::MachineFiles(*root_);
      for (const walk::Pick& pick : picks) {
        const walk::Outcome out = walk::RunPick(in, pick);
        if (pick.printerSheet) walk::PutBackMachineFiles(*root_, machine);
        ++picked;
        const std::vector<std::string> faults = Faults(out, &known);
        if (faults.empty()) continue;
        std::string text;
        for (const std::string& f : faults) text += "\n  " + f;
        ADD_FAILURE() << set.name << (orientation == walk::kPortrait ? ", portrait" : ", landscape") << ", "
                      << (pick.printerSheet ? "printer" : "document") << " sheet: " << pick.what << text;
      }
    }
  }
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  std::string text;
  for (const std::string& k : known) text += "\n  " + k;
  std::printf("%zu values set, %zu jobs printed, %lld s; known faults of other work: %zu%s\n", picked,
              jobs_.size(), static_cast<long long>(seconds), known.size(), text.c_str());
}

}  // namespace
}  // namespace kelptest
