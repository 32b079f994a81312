// Values, texts, ranges and locks of an option read and written through the
// dialog item that shows it, on the sample printer.
#include <gtest/gtest.h>

#include <string>

#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/modules/item_limits.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/rules/item_lock.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "common/valuemap/user_units.h"
#include "tests/support/settings_engine_fixture.h"
#include "tests/support/wide_text.h"

namespace {

class ItemValuesTest : public kelptest::SettingsEngineTest {
 protected:
  void SetUp() override {
    SettingsEngineTest::SetUp();
    ctx_ = Open();
    ASSERT_NE(ctx_, nullptr);
  }
  DialogItem* Item(WORD dialog, WORD control) {
    return TblFindDialogItem(ctx_, TblFindDialog(ctx_, dialog), control);
  }
  DriverContext* ctx_ = nullptr;
};

TEST_F(ItemValuesTest, AnItemReadsAndWritesItsOptionAsAChoice) {
  // The orientation buttons of the preset page, not bound yet: their UI id
  // names dmOrientation, and a button stands for its control id.
  DialogItem* portrait = Item(1001, 2026);
  DialogItem* landscape = Item(1001, 2027);
  ASSERT_TRUE(portrait && landscape);
  ASSERT_EQ(portrait->key, nullptr);
  EXPECT_EQ(OptItemKey(ctx_, portrait), OptFindKey(ctx_, opt::dmOrientation));
  OptSetRaw(ctx_, opt::dmOrientation, 1);
  EXPECT_EQ(OptGetItemValue(ctx_, portrait), 2026u);
  OptClearChangeMarks(ctx_);
  OptSetItemValue(ctx_, landscape, landscape->controlId);
  EXPECT_EQ(OptGetRaw(ctx_, opt::dmOrientation), 2u);
  EXPECT_EQ(OptFindKey(ctx_, opt::dmOrientation)->state & kStateChangeMask, kStateChanged);
  EXPECT_EQ(OptGetItemValue(ctx_, portrait), 2027u) << "both buttons show the one option";
  // A bound key wins over the UI id; an item that shows no option reads 0
  // and stores nothing.
  DialogItem copy = *portrait;
  copy.key = OptFindKey(ctx_, opt::dmCopies);
  OptSetRaw(ctx_, opt::dmCopies, 7);
  EXPECT_EQ(OptGetItemValue(ctx_, &copy), 7u);
  DialogItem* label = Item(1001, 2016);  // a label
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(OptItemKey(ctx_, label), nullptr);
  EXPECT_EQ(OptGetItemValue(ctx_, label), 0u);
  OptSetItemValue(ctx_, label, 5);
  EXPECT_EQ(OptGetItemValue(ctx_, nullptr), 0u);
}

TEST_F(ItemValuesTest, TextsByControlId) {
  // 2145 is the preset name of the maintenance dialog (wdmPresetName): the
  // text goes in cut to the field (36 bytes and the terminator).
  const std::u16string longName(50, u'n');
  ASSERT_NE(OptSetItemString(ctx_, 2145, kelptest::Wide(u"Office A")), nullptr);
  WCHAR out[64] = {};
  ASSERT_NE(OptGetItemString(ctx_, 2145, out, 64), nullptr);
  EXPECT_EQ(kelptest::U16(out), u"Office A");
  ASSERT_NE(OptGetItemString(ctx_, 2388, out, 64), nullptr) << "the basic page's name edit shows the same";
  EXPECT_EQ(kelptest::U16(out), u"Office A");
  OptSetItemString(ctx_, 2145, kelptest::Wide(longName.c_str()));
  OptGetItemString(ctx_, 2145, out, 64);
  EXPECT_EQ(kelptest::U16(out), std::u16string(36, u'n'));
  // A small buffer is cut and terminated; a numeric option gives "wrong";
  // no item or no buffer: null.
  WCHAR small[4] = {1, 1, 1, 1};
  OptGetItemString(ctx_, 2145, small, 4);
  EXPECT_EQ(kelptest::U16(small), u"nnn");
  OptGetItemString(ctx_, 2029, out, 64);
  EXPECT_EQ(kelptest::U16(out), u"wrong");
  out[0] = 'x';
  EXPECT_EQ(OptGetItemString(ctx_, 9999, out, 64), nullptr);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(OptGetItemString(ctx_, 2145, nullptr, 64), nullptr);
  EXPECT_EQ(OptSetItemString(ctx_, 9999, kelptest::Wide(u"x")), nullptr);
}

TEST_F(ItemValuesTest, LimitsOfALengthInTheDisplayUnit) {
  // The custom width of the input dialog: 4,250 to 14,412 in 1/1200 inch.
  ctx_->dialogId = 1041;
  DialogItem* width = Item(1041, 2689);
  ASSERT_NE(width, nullptr);
  struct Case {
    DWORD unit;
    LONG least, greatest;
  } const cases[] = {{1, 355, 1201}, {0, 900, 3050}};
  for (const Case& c : cases) {
    OptSetRaw(ctx_, opt::kdmDspUnit, c.unit);
    LONG lo = -1, hi = -1;
    ASSERT_TRUE(OptGetItemLimits(ctx_, width, &lo, &hi)) << c.unit;
    EXPECT_EQ(lo, c.least) << c.unit;
    EXPECT_EQ(hi, c.greatest) << c.unit;
    // Every value inside converts into the option's range.
    EXPECT_GE(OptSetInUserUnit(ctx_, 0, lo), 4250u);
    EXPECT_LE(OptSetInUserUnit(ctx_, 0, hi), 14412u);
  }
  // The binding margin: 0 to 2,362, which 50.0 mm stores as.
  OptSetRaw(ctx_, opt::kdmDspUnit, 0);
  LONG lo = -1, hi = -1;
  ASSERT_TRUE(OptGetItemLimits(ctx_, Item(1003, 2468), &lo, &hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 500);
  // No range: a picture, and an option the model does not describe.
  EXPECT_FALSE(OptGetItemLimits(ctx_, Item(1001, 2025), &lo, &hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  EXPECT_FALSE(OptGetItemLimits(ctx_, Item(4016, 2909), &lo, &hi));  // the skip count
  EXPECT_FALSE(OptGetItemLimits(ctx_, nullptr, &lo, &hi));
}

TEST_F(ItemValuesTest, AnItemIsLockedOnlyWithALockNotice) {
  DialogItem item = *Item(1002, 2064);  // the media combo; the sample has no lock judge for it
  item.lockOption = opt::kdmLock000InfoBitMedia;
  OptSetRaw(ctx_, opt::kdmLock000InfoBitMedia, 1);
  EXPECT_FALSE(OptIsItemLocked(ctx_, &item)) << "no lock notice";
  item.lockNotice = 12000;
  EXPECT_TRUE(OptIsItemLocked(ctx_, &item)) << "the lock option decides without a lock judge";
  OptSetRaw(ctx_, opt::kdmLock000InfoBitMedia, 0);
  EXPECT_FALSE(OptIsItemLocked(ctx_, &item));
  item.lockOption = 0;
  EXPECT_FALSE(OptIsItemLocked(ctx_, &item));
  EXPECT_FALSE(OptIsItemLocked(ctx_, nullptr));
}

}  // namespace
