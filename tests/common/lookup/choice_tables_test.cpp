/*
 * Checks three lookups against literal ids: choice to string id, membership in the tray-key list,
 * and Windows charset or ANSI code page to device code. The table walks also fix row counts,
 * terminators and uniqueness or order, so adding a choice or tray key means changing the numbers
 * here. The code-page test runs in a sandbox fixture because it sets the system code page before
 * each call.
 */
#include <gtest/gtest.h>

#include <set>

#include "common/lookup/charset_codes.h"
#include "common/lookup/choice_text.h"
#include "common/lookup/input_tray_keys.h"
#include "tests/support/sandbox_test.h"

namespace {

TEST(ChoiceText, RowsAndLookups) {
  const ChoiceTextRow* rows = LkpGetChoiceTextTable();
  int n = 0;
  while (rows[n].choice != 0) ++n;
  // The walk stops at the first zero choice, so rows[n] is the terminator and not a 58th choice.
  EXPECT_EQ(n, 57);
  EXPECT_EQ(rows[n].stringId, 0);
  EXPECT_EQ(rows[0].choice, 2284);
  EXPECT_EQ(rows[56].choice, 3228);
  std::set<uint16_t> choices;
  for (int i = 0; i < n; ++i) EXPECT_TRUE(choices.insert(rows[i].choice).second) << rows[i].choice;

  struct Case {
    uint32_t choice, stringId;
  } const cases[] = {
      {2026, 13479}, {2027, 13480}, {2669, 92}, {2672, 92}, {2132, 60405}, {2565, 60405},
      {2001, 13376}, {3228, 13652}, {62, 62},   {370, 370}, {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LkpChoiceTextStringId(c.choice), c.stringId) << c.choice;
}

TEST(InputTrayKeys, Membership) {
  int count = 0;
  const uint16_t* keys = LkpGetTrayKeys(&count);
  EXPECT_EQ(count, 34);
  for (int i = 1; i < count; ++i) EXPECT_LT(keys[i - 1], keys[i]);
  for (uint16_t id : {13, 123, 125, 127, 342, 346, 408, 918, 923, 997, 999, 1003, 1005, 1009, 1120, 1156,
                      10276, 10280, 10288}) {
    EXPECT_TRUE(OptIsTrayKey(id)) << id;
  }
  // 124 lies between the keys 123 and 125, so membership must be exact and not a range.
  for (uint16_t id : {0, 8, 124, 1004, 1121, 10281, 10287, 10289}) EXPECT_FALSE(OptIsTrayKey(id)) << id;
}

TEST(CharsetCodes, WindowsCharsetToDeviceCode) {
  struct Case {
    uint32_t charset, code;
  } const cases[] = {{128, 1}, {0, 2},    {238, 3},  {161, 4},  {204, 5},  {162, 6},  {186, 7}, {134, 8},
                     {136, 9}, {177, 10}, {178, 11}, {222, 12}, {130, 13}, {129, 13}, {1, 0},   {255, 0}};
  for (const Case& c : cases) EXPECT_EQ(LkpCharsetDeviceCode(c.charset), c.code) << c.charset;
}

class AnsiCharsetCode : public kelptest::SandboxTest {};

TEST_F(AnsiCharsetCode, FollowsTheSystemCodePage) {
  struct Case {
    UINT codePage;
    DWORD code;
  } const cases[] = {{1252, 2}, {932, 1}, {1250, 3}, {950, 9}};
  for (const Case& c : cases) {
    if (!kelp::sandbox::SetAnsiCodePage(c.codePage)) {
      ADD_FAILURE() << "code page " << c.codePage << " is not available";
      // Without this the code would be compared under whichever page was active before.
      continue;
    }
    EXPECT_EQ(StrGetAnsiCharsetCode(), c.code) << c.codePage;
  }
}

}  // namespace
