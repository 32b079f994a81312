// The status-item table and the record helpers, without a session: rows by
// level, record sizes and levels by revision, and reads and writes that stay
// inside the bytes the caller gave.
#include <gtest/gtest.h>

#include <cstring>

#include "exclude/status/status_session.h"

namespace {

TEST(StatusTable, RowsByLevelAndRevisions) {
  // Level 5: ids 1-36, nothing from 257; level 6 adds 37-45 and 257-264.
  EXPECT_NE(QryFindStatusItem(36, 5), nullptr);
  EXPECT_EQ(QryFindStatusItem(37, 5), nullptr);
  EXPECT_EQ(QryFindStatusItem(257, 5), nullptr);
  EXPECT_NE(QryFindStatusItem(264, 6), nullptr);
  EXPECT_EQ(QryFindStatusItem(265, 6), nullptr);
  // Level 16: the low limit 126 lies past the last row (79).
  EXPECT_NE(QryFindStatusItem(79, 16), nullptr);
  EXPECT_EQ(QryFindStatusItem(80, 16), nullptr);
  EXPECT_EQ(QryFindStatusItem(0, 16), nullptr);
  EXPECT_EQ(QryFindStatusItem(270, 16), nullptr);
  // Levels outside 0-16 read as 0 and 16.
  EXPECT_EQ(QryFindStatusItem(1, static_cast<DWORD>(-3)), nullptr);
  EXPECT_NE(QryFindStatusItem(269, 40), nullptr);
  // Every row sits at its id; 37 and 44 are the only disabled rows.
  for (DWORD id = 1; id <= 269; ++id) {
    const StatItemRow* row = StatRowOf(id);
    if (id > 79 && id < 257) {
      EXPECT_EQ(row, nullptr);
      continue;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->id, id);
    EXPECT_EQ(row->enabled, id == 37 || id == 44 ? 0u : 1u);
  }
  struct {
    DWORD id, revision, size, level;
  } const cases[] = {
      {10, 1, 392, 1}, {10, 2, 408, 10}, {10, 3, 484, 14}, {10, 9, 484, 14},  // newer: the newest
      {16, 2, 412, 3}, {47, 1, 104, 8},  {56, 2, 824, 11}, {67, 2, 40, 15},
      {3, 1, 32, 1},   {63, 1, 56, 1},   {1, 1, 824, 1},   {36, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " rev " + std::to_string(c.revision));
    EXPECT_EQ(StatRecordSizeOf(c.id, c.revision), c.size);
    EXPECT_EQ(StatRevisionLevel(c.id, c.revision), c.level);
  }
  EXPECT_EQ(StatRevisionAllowed(10, 3, 13), 0);
  EXPECT_EQ(StatRevisionAllowed(10, 3, 14), 1);
  DWORD flags = 0;
  EXPECT_NE(StatFindSelectOption(12, &flags), 0);
  EXPECT_EQ(flags, 3u);
  EXPECT_EQ(StatFindSelectOption(3), 0);
}

TEST(StatusRecords, HelpersStayInsideTheCallersBytes) {
  BYTE bytes[20];
  std::memset(bytes, 0x41, sizeof(bytes));
  StatusCall call{};
  call.record = bytes;
  call.size = 12;  // the caller gave 12 of the 20 bytes
  StatPutU32(call, 8, 0x01020304);
  EXPECT_EQ(StatGetU32(call, 8), 0x01020304u);
  StatPutU32(call, 10, 7);  // would end past 12: dropped
  StatPutU32(call, 0xFFFFFFFE, 7);
  EXPECT_EQ(bytes[12], 0x41);
  EXPECT_EQ(StatGetU32(call, 10), 0u);
  EXPECT_EQ(StatGetI16(call, 11), 0);
  StatPutI16(call, 4, -2);
  EXPECT_EQ(StatGetI16(call, 4), -2);
  // Text slots: a slot past the size is neither read nor written; a text
  // without terminator is cut to slot - 1 bytes.
  char text[16];
  StatGetText(call, 8, 8, text);
  EXPECT_STREQ(text, "");
  std::memset(bytes, 'x', sizeof(bytes));
  call.size = sizeof(bytes);
  StatGetText(call, 0, 6, text);
  EXPECT_STREQ(text, "xxxxx");
  StatPutText(call, 0, 6, "abcdefgh");
  EXPECT_EQ(std::memcmp(bytes, "abcde\0x", 7), 0);
  StatPutText(call, 0, 6, "ab");
  EXPECT_EQ(std::memcmp(bytes, "ab\0\0\0\0x", 7), 0);
  // No record: reads give 0, writes nothing.
  StatusCall none{};
  EXPECT_EQ(StatGetU32(none, 0), 0u);
  StatPutU32(none, 0, 1);
}

TEST(StatusRecords, ChangedBitmapLayout) {
  BYTE bitmap[64] = {};
  StatMark(bitmap, 64, 1);
  StatMark(bitmap, 64, 10);
  StatMark(bitmap, 64, 262);
  StatMark(bitmap, 32, 262);  // beyond a 32-byte bitmap: not marked
  StatMark(bitmap, 64, 513);
  EXPECT_EQ(bitmap[0], 0x80);
  EXPECT_EQ(bitmap[1], 0x40);
  EXPECT_EQ(bitmap[32], 0x04);  // id 262: byte 32, bit 7 - 5
  EXPECT_TRUE(StatMarked(bitmap, 64, 262));
  EXPECT_FALSE(StatMarked(bitmap, 32, 262));
  EXPECT_EQ(StatChangedBytes(5), 32u);
  EXPECT_EQ(StatChangedBytes(6), 64u);
}

}  // namespace
