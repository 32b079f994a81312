/*
 * Pins down the maps that turn a device's numeric codes into the driver's keys and values.
 * LkpBidiChooseMap picks either an override array or the default one, and BidiMapLookup then
 * searches the chosen array for the code, giving 0 when no row matches. Wrappers such as
 * LkpBidiPaperValue add their own rules on top, so their results can differ from a plain lookup of
 * the same code. The last test covers ranking tray codes by a fixed priority list.
 */
#include "common/lookup/device_answer_maps.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

struct NamedMap {
  const char* name;
  const DeviceCodeRow* map;
  int rows;
};

TEST(DeviceAnswerMaps, RowCountsAndUniqueCodes) {
  const NamedMap maps[] = {
      {"tray field", TblBidiTrayFieldMap(), 13}, {"tray orient", TblBidiTrayOrientMap(), 13},
      {"tray paper", TblBidiTrayPaperMap(), 13}, {"tray media", TblBidiTrayMediaMap(), 13},
      {"tray lock", TblBidiTrayLockMap(), 13},   {"tray bin", TblBidiTrayBinMap(), 13},
      {"paper", TblBidiPaperSizeMap(), 62},      {"paper alt", TblBidiPaperSizeMapAlt(), 35},
      {"media", TblBidiMediaTypeMap(), 63},      {"option", TblGetBidiOptionCodeMap(149), 19},
  };
  for (const NamedMap& m : maps) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(LkpBidiMapRowCount(m.map), m.rows);
    EXPECT_EQ(m.map[m.rows].deviceCode, 0u);
    for (int i = 0; i < m.rows; ++i) EXPECT_EQ(m.map[i].reserved, 0);
  }
  // Only the media and option maps repeat a code; the tray and paper maps never do.
  for (int i = 0; i < 8; ++i) {
    // The bound 8 takes in the six tray maps and the two paper maps, so reordering the maps array
    // changes what is checked here.
    std::set<uint32_t> codes;
    for (int r = 0; r < maps[i].rows; ++r)
      EXPECT_TRUE(codes.insert(maps[i].map[r].deviceCode).second) << maps[i].name;
  }
  EXPECT_EQ(TblGetBidiOptionCodeMap(0), TblGetBidiOptionCodeMap(7)) << "the model number is ignored";
}

TEST(DeviceAnswerMaps, TrayCodesSharingATray) {
  // For codes with a row, the five key columns lie 32 apart: code 3 gives 10111, 10143, 10175,
  // 10207 and 10239. Codes can share keys but not the bin, as 4 and 12 do with bins 3 and 5. Codes
  // 1 and 2 do the reverse, with separate keys and the one bin 4.
  struct Case {
    uint32_t code;
    uint16_t field, orient, paper, media, lock, bin;
  } const cases[] = {
      {3, 10111, 10143, 10175, 10207, 10239, 1},    {4, 10112, 10144, 10176, 10208, 10240, 3},
      {12, 10112, 10144, 10176, 10208, 10240, 5},   {5, 10113, 10145, 10177, 10209, 10241, 2},
      {6, 10114, 10146, 10178, 10210, 10242, 256},  {8, 10116, 10148, 10180, 10212, 10244, 262},
      {9, 10117, 10149, 10181, 10213, 10245, 263},  {7, 10136, 10168, 10200, 10232, 10264, 11},
      {11, 10136, 10168, 10200, 10232, 10264, 11},  {1, 10138, 10170, 10202, 10234, 10266, 4},
      {2, 10139, 10171, 10203, 10235, 10267, 4},    {101, 10140, 10172, 10204, 10236, 10268, 286},
      {70, 10124, 10156, 10188, 10220, 10252, 298}, {10, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Going through the choose step means the expected numbers hold while the overrides have no
    // rows; a filled override replaces the whole default map and is not merged with it.
    EXPECT_EQ(BidiMapLookup(LkpBidiChooseMap(TblBidiTrayFieldOverride(), TblBidiTrayFieldMap()), c.code),
              c.field);
    EXPECT_EQ(BidiMapLookup(LkpBidiChooseMap(LkpBidiTrayOrientOverride(), TblBidiTrayOrientMap()), c.code),
              c.orient);
    EXPECT_EQ(BidiMapLookup(LkpBidiChooseMap(LkpBidiTrayPaperOverride(), TblBidiTrayPaperMap()), c.code),
              c.paper);
    EXPECT_EQ(BidiMapLookup(LkpBidiChooseMap(LkpBidiTrayMediaOverride(), TblBidiTrayMediaMap()), c.code),
              c.media);
    EXPECT_EQ(BidiMapLookup(LkpBidiChooseMap(LkpBidiTrayLockOverride(), TblBidiTrayLockMap()), c.code),
              c.lock);
    EXPECT_EQ(BidiMapLookup(LkpBidiChooseMap(LkpBidiTrayBinOverride(), TblBidiTrayBinMap()), c.code), c.bin);
  }
  // The lookups above cannot show this order, since 7 and 11 both give bin 11, so the row is read
  // directly.
  EXPECT_EQ(TblBidiTrayBinMap()[7].deviceCode, 11u) << "the bin map lists 11 before 7";
  EXPECT_EQ(TblBidiTrayFieldMap()[7].deviceCode, 7u);
}

TEST(DeviceAnswerMaps, FirstMatchingRowWins) {
  struct Case {
    const char* map;
    const DeviceCodeRow* rows;
    uint32_t code;
    // A code without a row, such as 999, gives 0. Code 0 itself is looked up like the others and
    // gives 2048 in the paper map, so it must not be treated as a miss.
    uint16_t value;
  } const cases[] = {
      {"paper", TblBidiPaperSizeMap(), 0, 2048},
      {"paper", TblBidiPaperSizeMap(), 1, 2049},
      {"paper", TblBidiPaperSizeMap(), 9, 9},
      {"paper", TblBidiPaperSizeMap(), 284, 562},
      {"paper", TblBidiPaperSizeMap(), 22, 0},
      {"paper alt", TblBidiPaperSizeMapAlt(), 22, 1},
      {"paper alt", TblBidiPaperSizeMapAlt(), 109, 545},
      {"paper alt", TblBidiPaperSizeMapAlt(), 999, 0},
      {"media", TblBidiMediaTypeMap(), 4, 263},
      {"media", TblBidiMediaTypeMap(), 6, 257},
      {"media", TblBidiMediaTypeMap(), 46, 0},
      {"media", TblBidiMediaTypeMap(), 100, 1025},
      {"media", TblBidiMediaTypeMap(), 115, 1040},
      {"media", TblBidiMediaTypeMap(), 116, 0},
      {"option", TblGetBidiOptionCodeMap(0), 132, 10074},
      {"option", TblGetBidiOptionCodeMap(0), 134, 10076},
      {"option", TblGetBidiOptionCodeMap(0), 30, 10023},
      {"option", TblGetBidiOptionCodeMap(0), 12, 10099},
      {"option", TblGetBidiOptionCodeMap(0), 999, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(BidiMapLookup(c.rows, c.code), c.value) << c.map << " " << c.code;
  EXPECT_EQ(BidiMapLookup(nullptr, 1), 0);
}

TEST(DeviceAnswerMaps, OverrideTakesOverOnlyWhenItHasARow) {
  const DeviceCodeRow filled[] = {{10120, 0, 3}, {}};
  EXPECT_EQ(LkpBidiChooseMap(filled, TblBidiTrayFieldMap()), filled);
  EXPECT_EQ(BidiMapLookup(LkpBidiChooseMap(filled, TblBidiTrayFieldMap()), 3), 10120);
  EXPECT_EQ(LkpBidiChooseMap(TblBidiTrayFieldOverride(), TblBidiTrayFieldMap()), TblBidiTrayFieldMap());
  EXPECT_EQ(LkpBidiChooseMap(nullptr, TblBidiTrayFieldMap()), TblBidiTrayFieldMap());
}

TEST(DeviceAnswerMaps, FinisherVariantCodes) {
  for (uint32_t c : {132u, 133u, 134u, 142u, 137u, 138u, 12u, 145u})
    EXPECT_TRUE(TblIsFinisherVariantCode(c)) << c;
  for (uint32_t c : {0u, 1u, 33u, 135u, 143u, 146u}) EXPECT_FALSE(TblIsFinisherVariantCode(c)) << c;
}

TEST(DeviceAnswerMaps, PaperAndMediaValuesOfTheClient) {
  struct Case {
    uint32_t code;
    uint16_t paper;
    // Set to 1 when the first paper map has no row for the code, even if a value is still found:
    // 22 gets 1 from the alternate map, 999 gets 0. Codes 0 and 1, mapped to 2048 and 2049, come
    // out as 0 with the flag clear.
    int notInFirst;
  } const papers[] = {{0, 0, 0}, {1, 0, 0}, {9, 9, 0}, {22, 1, 1}, {88, 268, 1}, {999, 0, 1}};
  for (const Case& c : papers) {
    // Starts at -1 so that a call that leaves the flag unwritten fails.
    int flag = -1;
    EXPECT_EQ(LkpBidiPaperValue(c.code, &flag), c.paper) << c.code;
    EXPECT_EQ(flag, c.notInFirst) << c.code;
  }
  EXPECT_EQ(LkpBidiMediaValue(0), 0) << "2048 is no media";
  EXPECT_EQ(LkpBidiMediaValue(4), 263);
  EXPECT_EQ(LkpBidiMediaValue(6), 257);
  EXPECT_EQ(LkpBidiMediaValue(46), 0);
  EXPECT_EQ(LkpBidiOptionKey(132, 0), 10074);
  EXPECT_EQ(LkpBidiOptionKey(999, 0), 0);
  EXPECT_EQ(LkpBidiTrayFieldKey(11), 10136);
  EXPECT_EQ(BidiMapTrayCode(7), 11);
  EXPECT_EQ(BidiMapTrayCode(1), 4);
  EXPECT_EQ(BidiMapTrayCode(2), 4);
  EXPECT_EQ(BidiMapTrayCode(13), 0);
}

TEST(DeviceAnswerMaps, PreferredTray) {
  int count = 0;
  const uint32_t* order = TblBidiTrayPriority(&count);
  ASSERT_EQ(count, 19);
  EXPECT_EQ(order[0], 3u);
  EXPECT_EQ(order[18], 101u);
  struct Case {
    // Rank in the priority list decides, not position in the input: in {0, 101, 2} the 2 wins
    // because 101 is ranked last. A result of 0 means no tray was picked, as for {13} and the
    // empty vector.
    std::vector<uint32_t> codes;
    uint32_t best;
  } const cases[] = {
      {{0, 101, 2}, 2}, {{10, 0}, 10}, {{13}, 0}, {{11, 4}, 4}, {{}, 0}, {{61, 60, 61}, 60}, {{5, 5}, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BidiPickPreferredTray(c.codes.data(), static_cast<int>(c.codes.size())), c.best);
  EXPECT_EQ(BidiPickPreferredTray(nullptr, 3), 0u);
}

}  // namespace
