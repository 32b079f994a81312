/*
 * Checks the static value maps, which pair a key's stored values with choice numbers. A map is a
 * bare array ended by a pair whose choice is 0, and the helpers walk it up to that mark. The tests
 * compare the set of mapped keys with a fixed list, check the shape of each map, hold stored
 * values against the key's value set, and pin single pairs that other code depends on.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "common/lookup/key_value_sets.h"
#include "common/tables/static_key_table.h"
#include "common/valuemap/choice_mapping.h"

namespace {

// The keys that carry a value map.
const uint16_t kMappedKeys[] = {
    7,     8,     13,    15,    36,    37,    46,    53,    54,    87,    91,    92,    94,    95,    108,
    109,   110,   111,   112,   113,   119,   120,   121,   122,   123,   124,   125,   126,   127,   128,
    129,   131,   132,   133,   134,   137,   152,   171,   173,   177,   178,   179,   180,   181,   200,
    201,   209,   227,   229,   232,   342,   343,   346,   347,   403,   404,   405,   406,   410,   444,
    523,   526,   602,   688,   693,   918,   919,   928,   938,   939,   947,   951,   954,   955,   956,
    957,   958,   959,   960,   961,   962,   963,   964,   965,   966,   967,   968,   969,   1002,  1003,
    1004,  1162,  1163,  1164,  1165,  1166,  1167,  1168,  10012, 10175, 10176, 10177, 10178, 10200, 10202,
    10207, 10208, 10209, 10210, 10232, 10234, 10276, 10277, 10434,
};
// These keys have two lists back to back, each with its own end mark; the second holds the
// landscape choices.
const std::set<uint16_t> kLandscapeKeys = {92, 94, 120, 121};

// The end is judged by choice alone, so a pair with stored value 0 is kept. The end mark itself is
// not copied.
std::vector<ValuePair> List(const ValuePair* p) {
  std::vector<ValuePair> v;
  for (; p->choice != 0; ++p) v.push_back(*p);
  return v;
}

// The keys of the static table that carry a map, in id order.
std::vector<uint16_t> MappedKeys() {
  std::vector<uint16_t> ids;
  for (UINT id = 1; id <= kLastConfigKeyId; ++id) {
    if (TblStaticKeyIdValid(id) && VmapStaticValueMap(static_cast<uint16_t>(id)) != nullptr) {
      ids.push_back(static_cast<uint16_t>(id));
    }
  }
  return ids;
}

TEST(ValueMaps, KeysAndListShapes) {
  const std::vector<uint16_t> ids = MappedKeys();
  // The ids are gathered in ascending order, so a newly mapped key must be added to kMappedKeys at
  // its sorted place.
  EXPECT_EQ(ids, std::vector<uint16_t>(std::begin(kMappedKeys), std::end(kMappedKeys)));
  for (uint16_t id : ids) {
    SCOPED_TRACE(id);
    const ValuePair* map = VmapStaticValueMap(id);
    std::vector<std::vector<ValuePair>> lists = {List(map)};
    EXPECT_FALSE(lists[0].empty());
    if (kLandscapeKeys.count(id) == 1) {
      // The extra 1 steps over the first list's end mark.
      lists.push_back(List(map + lists[0].size() + 1));
      // Must stop the test on a mismatch, since the loop below indexes both lists by the first
      // one's size.
      ASSERT_EQ(lists[0].size(), lists[1].size());
      for (size_t j = 0; j < lists[0].size(); ++j)
        EXPECT_EQ(lists[0][j].value, lists[1][j].value) << "same stored values";
    }
    for (const auto& list : lists) {
      std::set<uint32_t> values, choices;
      for (const ValuePair& p : list) {
        EXPECT_TRUE(values.insert(p.value).second) << "value " << p.value << " stands once";
        EXPECT_LT(p.choice, 0x10000u);
        // Several stored values may share the hidden choice, so it is left out of the uniqueness
        // check.
        if (p.choice != kChoiceHidden) {
          EXPECT_TRUE(choices.insert(p.choice).second) << "choice " << p.choice << " stands once";
        }
      }
      // Choices and stored values of a key must not overlap, so that a number can belong to only
      // one of the two sides.
      for (uint32_t c : choices)
        EXPECT_EQ(values.count(c), 0u) << "choice " << c << " is also a stored value of the key";
    }
  }
  EXPECT_EQ(VmapStaticValueMap(1), nullptr);
  EXPECT_EQ(VmapStaticValueMap(10274), nullptr);
  EXPECT_EQ(VmapStaticValueMap(5000), nullptr);
}

TEST(ValueMaps, StoredValuesLieInTheKeysValueSets) {
  for (uint16_t id : MappedKeys()) {
    // The public paper size and source also take the standard Windows codes,
    // which their value sets leave to the public-field checks.
    if (id == 8 || id == 13 || TblFindKeyValueSet(id) == nullptr) continue;
    for (const ValuePair& p : List(VmapStaticValueMap(id))) {
      // The cast turns a stored 0xFFFFFFFF into -1 for the signed check.
      EXPECT_TRUE(TblKeyAllowsValue(id, static_cast<int32_t>(p.value))) << id << " " << p.value;
    }
  }
}

// Returns 0 when the value is not in the list, which no real pair can hold as its choice. Pass
// landscape only for a key with a second list, or the walk runs past the array. For key 94, value
// 1 gives 6329, and 6343 with landscape set.
uint32_t ChoiceOf(uint16_t id, uint32_t value, bool landscape = false) {
  const ValuePair* p = VmapStaticValueMap(id);
  if (landscape) {
    while (p->choice != 0) ++p;
    ++p;
  }
  for (; p->choice != 0; ++p) {
    if (p->value == value) return p->choice;
  }
  return 0;
}

TEST(ValueMaps, ChoicesTheRestOfTheDriverReliesOn) {
  struct Case {
    uint16_t id;
    uint32_t value;
    bool landscape;
    uint32_t choice;
  } const cases[] = {
      {7, 1, false, 2026},          {7, 2, false, 2027},      {171, 0, false, 2182},
      {171, 1, false, 2183},        {87, 1, false, 62},       {87, 2, false, 61},
      {87, 3, false, 63},           {94, 1, false, 6329},     {94, 1, true, 6343},
      {955, 1, false, 6329},        {37, 0, false, 119},      {37, 15, false, 134},
      {37, 0xFFFFFFFF, false, 118}, {133, 200, false, 565},   {133, 215, false, 580},
      {961, 203, false, 568},       {179, 32, false, 135},    {179, 39, false, 142},
      {54, 1025, false, 13708},     {54, 1040, false, 13723}, {10207, 1030, false, 13713},
      {209, 3, false, 56},          {209, 7, false, 13360},   {119, 1, false, 2184},
      {227, 16, false, 2672},       {128, 0, false, 2633},    {129, 2, false, 2637},
      {343, 2, false, 2702},
  };
  // Several rows pin two points of an evenly spaced run: key 133 maps 200 to 565 and 215 to 580,
  // both 365 higher.
  for (const Case& c : cases) {
    EXPECT_EQ(ChoiceOf(c.id, c.value, c.landscape), c.choice)
        << c.id << " " << c.value << (c.landscape ? " L" : "");
  }
}

}  // namespace
