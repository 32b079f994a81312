#include "common/valuemap/choice_mapping.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "common/tables/static_key_table.h"

namespace {

auto NoRaw() {
  return [](uint16_t) -> uint64_t { return 0; };
}

// Every pair of every static map survives value -> choice -> value, in each of its lists.
TEST(ChoiceMapping, EveryMappedValueRoundTrips) {
  int keys = 0, checked = 0;
  for (UINT u = 1; u <= kLastConfigKeyId; ++u) {
    const uint16_t id = static_cast<uint16_t>(u);
    const ValuePair* map = TblStaticKeyIdValid(u) ? VmapStaticValueMap(id) : nullptr;
    if (map == nullptr) continue;
    ++keys;
    const bool twoLists = id == 92 || id == 94 || id == 120 || id == 121;
    for (bool second : {false, true}) {
      if (second && !twoLists) continue;
      const ValuePair* list = VmapSelectList(map, second);
      for (const ValuePair* p = list; p->choice != 0; ++p) {
        SCOPED_TRACE(testing::Message() << id << (second ? " landscape " : " ") << p->value);
        if (p->choice == kChoiceHidden) {
          EXPECT_EQ(VmapToChoice(list, id, p->value, nullptr, NoRaw()), p->value);
          EXPECT_FALSE(VmapHasChoice(list, p->value));
          continue;
        }
        const uint32_t c = VmapToChoice(list, id, p->value, nullptr, NoRaw());
        EXPECT_EQ(c, p->choice);
        EXPECT_EQ(VmapToValue(list, id, c, nullptr), p->value);
        EXPECT_TRUE(VmapHasChoice(list, p->value));
        ++checked;
      }
    }
  }
  EXPECT_EQ(keys, 114);
  EXPECT_GT(checked, 1500);
}

// The index of the static maps answers as a walk of the list: the first pair
// of the value whose choice is not hidden, for every stored value of every
// list and for values no list holds; a list of no static map is walked.
TEST(ChoiceMapping, IndexedListsAnswerAsTheWalk) {
  const auto walk = [](const ValuePair* list, uint32_t value) -> const ValuePair* {
    for (const ValuePair* p = list; p->choice != 0; ++p)
      if (p->value == value && p->choice != kChoiceHidden) return p;
    return nullptr;
  };
  for (UINT u = 1; u <= kLastConfigKeyId; ++u) {
    const uint16_t id = static_cast<uint16_t>(u);
    const ValuePair* map = TblStaticKeyIdValid(u) ? VmapStaticValueMap(id) : nullptr;
    if (map == nullptr) continue;
    const bool twoLists = id == 92 || id == 94 || id == 120 || id == 121;
    for (bool second : {false, true}) {
      if (second && !twoLists) continue;
      const ValuePair* list = VmapSelectList(map, second);
      std::vector<uint32_t> values{0, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
      for (const ValuePair* p = list; p->choice != 0; ++p)
        values.insert(values.end(), {p->value, p->value + 1});
      for (uint32_t v : values) EXPECT_EQ(VmapFindVisiblePair(list, v), walk(list, v)) << id << " " << v;
    }
  }
  // Hidden pairs before a visible one of the same value, in a list of no key.
  const ValuePair own[] = {
      {5, kChoiceHidden}, {5, 7}, {6, kChoiceHidden}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {8, 9}, {9, 10},
      {10, 11},           {0, 0}};
  EXPECT_EQ(VmapFindVisiblePair(own, 5), &own[1]);
  EXPECT_EQ(VmapFindVisiblePair(own, 6), nullptr);
  EXPECT_EQ(VmapFindVisiblePair(own, 11), nullptr);
  EXPECT_EQ(VmapFindVisiblePair(nullptr, 1), nullptr);
}

TEST(ChoiceMapping, UnmappedValuesAndChoicesPassThrough) {
  const ValuePair* duplex = VmapStaticValueMap(94);
  struct Case {
    const ValuePair* list;
    uint16_t id;
    uint32_t in;
    uint32_t choice;  // VmapToChoice(in)
    uint32_t value;   // VmapToValue(in)
  } const cases[] = {
      {nullptr, 7, 2, 2, 2},                            // no map
      {duplex, 94, 0, 0, 0},                            // listed without a choice
      {duplex, 94, 4, 4, 4},                            // not listed
      {duplex, 94, 0xFFFF, 0xFFFF, 0xFFFF},             // the no-choice mark is not a choice
      {VmapStaticValueMap(7), 7, 0x107EA, 0x107EA, 1},  // choices compare as 16-bit numbers (2026)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VmapToChoice(c.list, c.id, c.in, nullptr, NoRaw()), c.choice) << c.id << " " << c.in;
    EXPECT_EQ(VmapToValue(c.list, c.id, c.in, nullptr), c.value) << c.id << " " << c.in;
  }
  EXPECT_FALSE(VmapHasChoice(nullptr, 1));
}

TEST(ChoiceMapping, SecondListIsTheLandscapeOne) {
  const ValuePair* map = VmapStaticValueMap(94);
  EXPECT_EQ(VmapSelectList(map, false), map);
  EXPECT_EQ(VmapToChoice(VmapSelectList(map, false), 94, 1, nullptr, NoRaw()), 6329u);
  EXPECT_EQ(VmapToChoice(VmapSelectList(map, true), 94, 1, nullptr, NoRaw()), 6343u);
  EXPECT_EQ(VmapToValue(VmapSelectList(map, true), 94, 6343, nullptr), 1u);
  EXPECT_EQ(VmapToValue(VmapSelectList(map, true), 94, 6329, nullptr), 6329u)
      << "portrait choice in landscape";
  EXPECT_EQ(VmapSelectList(nullptr, true), nullptr);
}

// The shipped alternative-choice table is empty; the rules hold for any rows.
TEST(ChoiceMapping, AlternativeChoicesOfTrayKeys) {
  const AltChoiceRow alt[] = {{9001, 9901, 0}, {9001, 9902, 10500}, {9003, 9903, 10501}, {0, 0, 0}};
  std::map<uint16_t, uint64_t> raw;
  auto read = [&](uint16_t id) -> uint64_t { return raw.count(id) ? raw[id] : 0; };
  const ValuePair* sources = VmapStaticValueMap(13);
  const ValuePair* covers = VmapStaticValueMap(125);

  struct Case {
    const char* what;
    const ValuePair* list;
    uint16_t id;
    std::map<uint16_t, uint64_t> raw;
    uint32_t choice;
  } const cases[] = {
      {"gate off", covers, 125, {}, 9001},
      {"gate on; the row without a gate is skipped", covers, 125, {{10500, 1}}, 9902},
      {"another choice's gate", covers, 125, {{10501, 1}}, 9001},
      {"tray lock on, small-paper lock off: the choice itself", sources, 13, {{10419, 1}, {10500, 1}}, 9001},
      {"tray lock on, small-paper lock on", sources, 13, {{10419, 1}, {10417, 1}}, 9902},
      {"tray lock off: the gate decides", sources, 13, {{10500, 1}}, 9902},
      {"tray lock only counts for the four keys", covers, 125, {{10419, 1}, {10417, 1}}, 9001},
      {"not a tray key", VmapStaticValueMap(54), 54, {{10500, 1}}, 11001},
  };
  for (const Case& c : cases) {
    raw = c.raw;
    // Stored value 1: tray 1, or plain paper for the media key.
    EXPECT_EQ(VmapToChoice(c.list, c.id, 1, alt, read), c.choice) << c.what;
  }
  EXPECT_EQ(VmapToValue(covers, 125, 9902, alt), 1u) << "an alternative leads back to the tray";
  EXPECT_EQ(VmapToValue(covers, 125, 9903, alt), 3u) << "tray 2";
  EXPECT_EQ(VmapToValue(VmapStaticValueMap(54), 54, 9902, alt), 9902u) << "only tray keys know alternatives";
}

}  // namespace
