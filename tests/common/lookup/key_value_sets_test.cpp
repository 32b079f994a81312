/*
 * Checks the set of values that each option key may take, and a second table of value lists
 * reached by index. TblFindKeyValueSet finds a key's record in a table sorted by id, and
 * TblKeyAllowsValue tells whether a value is in that key's set. The lists use the same record type
 * and are read through TblGetValueListByIndex or TblListHasValue. In both tables a record with id
 * 0 and null values closes the array and must not be handed out as a real set.
 */
#include "common/lookup/key_value_sets.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Each group of keys shares one set: its size and its first and last value.
struct SetGroup {
  std::vector<uint16_t> keys;
  int32_t count;
  int32_t first;
  int32_t last;
};

// A key added to the table must be added here as well, and a change to the size or bounds of a
// shared set changes the numbers of its whole group.
const SetGroup kGroups[] = {
    {{8}, 56, 256, 562},
    {{13}, 36, 256, 299},
    {{14, 17, 38, 39}, 7, 150, 2400},
    {{29}, 70, 257, 1040},
    {{36, 128, 171, 176, 229, 242, 243, 403, 600, 695, 936, 941, 1117}, 2, 0, 1},
    {{46}, 190, 1, 1028},
    {{53}, 52, 0, 129},
    {{54,   404,  405,  406,  407,  409,  1496, 1497, 1498, 1499, 1500,
      1501, 1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510, 1511},
     73,
     1,
     1040},
    {{87, 124, 126, 132, 182, 511, 526, 696, 951, 958, 959, 960, 1002, 1031, 1097}, 4, 0, 3},
    {{88}, 10, 0, 9},
    {{91}, 16, 1, 20},
    {{92, 954}, 43, 0, 32772},
    {{94, 955}, 10, 0, 22},
    {{95, 111, 181, 232, 398, 938}, 5, 0, 4},
    {{108, 112, 119}, 7, 0, 6},
    {{109}, 12, 0, 21},
    {{110}, 17, 0, 16},
    {{113, 122, 129, 131, 175, 200, 1004}, 3, 0, 2},
    {{117}, 5, 0, 128},
    {{120, 956}, 18, 0, 69},
    {{121, 957}, 13, 0, 68},
    {{123,   125,  127,  342,  346,  408,  10276, 10277, 10278, 10279, 10280,
      10288, 918,  923,  997,  998,  999,  1003,  1005,  1006,  1007,  1008,
      1009,  1120, 1124, 1128, 1132, 1136, 1140,  1144,  1148,  1152,  1156},
     49,
     1,
     299},
    {{133, 961, 962, 963}, 37, 0, 215},
    {{134}, 12, 0, 255},
    {{137}, 14, 257, 516},
    {{152, 444, 10434}, 16, 1, 37},
    {{169, 170}, 19, 0, 18},
    {{173}, 6, 0, 5},
    {{177}, 7, 0, 64},
    {{178}, 6, 16, 32},
    {{179}, 9, 32, 160},
    {{180}, 6, 1, 6},
    {{201}, 32, 0, 255},
    {{209, 522, 689, 1023, 1024, 1030, 1110}, 11, 0, 10},
    {{227}, 6, 0, 18},
    {{343,  347,  410,  602,  680,  919,  924,  1121, 1125, 1129, 1133, 1137,
      1141, 1145, 1149, 1153, 1157, 1162, 1163, 1164, 1165, 1166, 1167, 1168},
     2,
     1,
     2},
    {{512, 947, 1025, 1032}, 8, 0, 7},
    {{523, 939}, 14, 0, 96},
    {{603, 1158}, 6, 1, 256},
    {{611, 685, 687}, 4, 1, 4},
    {{612, 679, 688}, 3, 1, 3},
    {{690}, 20, 1, 20},
    {{693, 694}, 9, 0, 8},
    {{10175, 10176, 10177, 10178, 10179, 10180, 10181, 10182, 10183, 10184, 10185,
      10186, 10187, 10188, 10189, 10190, 10191, 10192, 10193, 10194, 10195, 10196,
      10197, 10198, 10199, 10200, 10201, 10202, 10203, 10204, 10205, 10206},
     186,
     0,
     1024},
    {{10207, 10208, 10209, 10210, 10211, 10212, 10213, 10214, 10215, 10216, 10217,
      10218, 10219, 10220, 10221, 10222, 10223, 10224, 10225, 10226, 10227, 10228,
      10229, 10230, 10231, 10232, 10233, 10234, 10235, 10236, 10237, 10238},
     74,
     0,
     1040},
    {{935}, 4, 0, 4},
    {{964, 965, 966}, 11, 0, 255},
    {{967, 968, 969}, 13, 257, 515},
    {{1018}, 2043, 1, 11976},
};

TEST(KeyValueSets, TableIsSortedUniqueAndEndsWithZeroRecord) {
  const KeyValueSet* sets = TblGetKeyValueSets();
  const int n = LkpKeyValueSetCount();
  EXPECT_EQ(n, 259);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(sets[i].optionId);
    if (i > 0) {
      EXPECT_LT(sets[i - 1].optionId, sets[i].optionId) << "sorted by id, no duplicates";
    }
    // A key without values has no record at all, so a record has at least one value and both
    // values[0] and values[count - 1] can be read.
    ASSERT_GT(sets[i].count, 0);
    for (int j = 1; j < sets[i].count; ++j) ASSERT_LT(sets[i].values[j - 1], sets[i].values[j]);
  }
  EXPECT_EQ(sets[n].optionId, 0);
  EXPECT_EQ(sets[n].count, 0);
  EXPECT_EQ(sets[n].values, nullptr);
}

TEST(KeyValueSets, EveryKeyHasItsGroupsSet) {
  std::set<uint16_t> listed;
  for (const SetGroup& g : kGroups) {
    for (uint16_t id : g.keys) {
      SCOPED_TRACE(id);
      listed.insert(id);
      const KeyValueSet* s = TblFindKeyValueSet(id);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->optionId, id);
      EXPECT_EQ(s->count, g.count);
      EXPECT_EQ(s->values[0], g.first);
      EXPECT_EQ(s->values[s->count - 1], g.last);
    }
  }
  // Each listed id was found in the table and the std::set drops repeats, so equal sizes mean that
  // the table holds no id outside kGroups.
  EXPECT_EQ(listed.size(), static_cast<size_t>(LkpKeyValueSetCount()))
      << "no key in the table beyond the groups";
}

TEST(KeyValueSets, KeyAllowsValue) {
  struct Case {
    uint16_t id;
    int32_t value;
    // The sets have gaps, so the bounds alone do not decide: key 94 runs from 0 to 22 with ten
    // values, which include 17 and 20 but not 4. A key without a set, such as 1561, allows
    // nothing, not even 0, and id 0 must not match the closing record. Key 46 refuses 449 while
    // 10175 accepts it, so those two cannot share a set.
    bool allowed;
  } const cases[] = {
      {94, 20, true},      {94, 4, false},      {94, 17, true},       {94, 23, false},
      {10274, 0, false},   {10274, 1, false},  // kdmOther has no set
      {1018, 10000, true}, {1018, 11976, true}, {1018, 11977, false}, {1018, 5, false},
      {1018, 250, true},   {1018, 251, false},  {1018, 901, true},    {8, 9, false},
      {8, 256, true},      {8, 516, false},  // public paper size: driver codes only
      {46, 1024, true},    {46, 1029, false},   {46, 449, false},     {10175, 449, true},
      {10206, 0, true},    {10207, 1025, true}, {0, 0, false},        {1561, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TblKeyAllowsValue(c.id, c.value), c.allowed) << c.id << " " << c.value;
  }
  EXPECT_FALSE(TblValueSetHas(nullptr, 0));
}

TEST(ValueLists, ContentsByIndex) {
  int count = 0;
  const KeyValueSet* lists = TblGetValueLists(&count);
  // The 14 includes the closing record at index 13, so the usable lists are 0 to 12.
  EXPECT_EQ(count, 14);
  EXPECT_EQ(lists[13].optionId, 0);
  EXPECT_EQ(lists[13].values, nullptr);

  const std::vector<std::vector<int32_t>> expected = {
      {1, 17, 20},
      {2, 3, 18, 19, 21, 22},
      {10004, 10005, 10006, 10007, 10008, 10009},
      {1, 2, 3, 4, 5},
      {1, 2, 3, 4, 5},
      {10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 10009, 10010, 10011, 10354, 10355},
      {},  // 6-8 checked by size and bounds below
      {},
      {},
      {18, 19},
      {21, 22},
      {17},
      {20},
  };
  // The expected vector has 13 entries and is indexed by i, so a new list needs a new entry there
  // too.
  for (unsigned i = 0; i < kTblValueListCount; ++i) {
    SCOPED_TRACE(i);
    const KeyValueSet* l = TblGetValueListByIndex(i);
    ASSERT_EQ(l, &lists[i]);
    // These lists belong to no single key. They carry 0xFFFF because an id of 0 marks the closing
    // record.
    EXPECT_EQ(l->optionId, 0xFFFF);
    if (expected[i].empty()) continue;
    EXPECT_EQ(std::vector<int32_t>(l->values, l->values + l->count), expected[i]);
  }
  struct Wide {
    unsigned index;
    // For lists 6 and 8 the bounds leave room for exactly count values: 10014 to 10045 is 32
    // numbers. List 7 spans 308 numbers but holds 128 values, in two runs of 64: 10046 to 10109
    // and 10290 to 10353.
    int32_t count, first, last;
  } const wide[] = {{6, 32, 10014, 10045}, {7, 128, 10046, 10353}, {8, 64, 10111, 10174}};
  for (const Wide& w : wide) {
    const KeyValueSet* l = TblGetValueListByIndex(w.index);
    EXPECT_EQ(l->count, w.count);
    EXPECT_EQ(l->values[0], w.first);
    EXPECT_EQ(l->values[l->count - 1], w.last);
  }
  EXPECT_TRUE(TblListHasValue(7, 10109));
  EXPECT_TRUE(TblListHasValue(7, 10290));
  EXPECT_FALSE(TblListHasValue(7, 10110)) << "the gap between the two runs of output-option keys";
  EXPECT_EQ(TblGetValueListByIndex(13), nullptr);
  // An index past the last list gives no match, even for 0, and does not read through the null
  // that the line above expects.
  EXPECT_FALSE(TblListHasValue(13, 0));
}

}  // namespace
