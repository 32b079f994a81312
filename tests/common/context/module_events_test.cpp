// The feature modules' events are declared once, each number with one name
// and one block: the declaration table holds every number once, and no other
// source of the libraries gives an event number a name of its own.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/context/feature_modules.h"
#include "tests/support/build_paths.h"

namespace {

TEST(ModuleEvents, EachNumberHasOneNameAndOneBlock) {
  std::set<DWORD> numbers;
  std::set<std::string> names;
  DWORD previous = 0;
  for (const UcfEventInfo& e : kUcfEvents) {
    EXPECT_TRUE(numbers.insert(e.number).second) << "event " << e.number << " is declared twice";
    EXPECT_TRUE(names.insert(e.name).second) << e.name << " names two events";
    EXPECT_GT(e.number, previous) << e.name << ": the table runs in the order of the numbers";
    EXPECT_EQ(std::string(e.name).rfind("kEvent", 0), 0u) << e.name;
    previous = e.number;
  }
  // The blocks the numeric controls and the custom-size module share, with
  // the sizes both sides rely on.
  struct Row {
    DWORD number;
    size_t size;
  } const blocks[] = {
      {kEventEditShowValue, 16},   {kEventEditTypedValue, 16}, {kEventEditCompareValue, 16},
      {kEventEditStoreDevice, 16}, {kEventScrollValue, 16},    {kEventItemRange, 32},
      {kEventEditTwoDecimals, 16}, {kEventEditArrowStep, 16},  {kEventScrollReversed, 16},
      {kEventItemSecret, 16},      {kEventDialogClosing, 24},  {kEventPreviewDrawn, 48},
      {kEventDocumentApplied, 0},  {kEventAlertRefused, 0},
  };
  for (const Row& r : blocks) {
    const UcfEventInfo* found = nullptr;
    for (const UcfEventInfo& e : kUcfEvents)
      if (e.number == r.number) found = &e;
    ASSERT_NE(found, nullptr) << r.number;
    if (sizeof(void*) == 8) {
      EXPECT_EQ(found->blockSize, r.size) << found->name;
    }
  }
}

// Whether a line sets a name that starts with kEvent to a number.
bool NamesAnEventNumber(const std::string& line) {
  for (size_t at = line.find("kEvent"); at != std::string::npos; at = line.find("kEvent", at + 1)) {
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '_')) continue;
    size_t i = at + 6;
    while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) ++i;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size() || line[i] != '=' || (i + 1 < line.size() && line[i + 1] == '=')) continue;
    ++i;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) return true;
  }
  return false;
}

// Event numbers named anywhere else: a constant or enumerator kEvent... set
// to a number outside the declarations.
TEST(ModuleEvents, NoSourceNamesAnEventOfItsOwn) {
  namespace fs = std::filesystem;
  const fs::path root = kelptest::SourceDir();
  const fs::path declarations = root / "common" / "context" / "feature_modules.h";
  std::vector<std::string> found;
  for (const char* folder : {"common", "ui64", "gr64", "exclude", "statusdata", "tools", "tests"}) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path& p = entry.path();
      if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
      if (fs::equivalent(p, declarations)) continue;
      std::ifstream in(p);
      std::string line;
      for (int n = 1; std::getline(in, line); ++n)
        if (NamesAnEventNumber(line)) found.push_back(p.string() + ":" + std::to_string(n) + ": " + line);
    }
  }
  std::ostringstream all;
  for (const std::string& f : found) all << f << "\n";
  EXPECT_TRUE(found.empty()) << all.str();
}

}  // namespace
