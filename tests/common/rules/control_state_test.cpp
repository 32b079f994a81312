// The state dialog controls take from the sample model's rules: disabled by
// the option or by the value, the enable state a feature module may decide,
// and the refresh a change of a governing option calls for.
#include <gtest/gtest.h>

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/rules/control_state.h"
#include "common/tables/symbol_tables.h"
#include "tests/support/settings_engine_fixture.h"

namespace {

// A feature module that decides the enable state of one control id.
struct Decider {
  static inline WORD control = 0;
  static int Event(DriverContext*, DWORD event, void* params, void*) {
    if (event != kEventItemEnableState) return 0;
    auto* block = UcfEventParams<kEventItemEnableState>(params);
    if (block->item->controlId != control) return 0;
    block->item->state =
        static_cast<WORD>((block->item->state & ~kItemEnableStateMask) | (2 << kItemEnableStateShift));
    block->answer = 1;
    return 1;
  }
  static const UcfModule* Table(int* count) {
    static const UcfModule table[] = {{0, nullptr, nullptr, nullptr, Event}};
    *count = 1;
    return table;
  }
};

class ControlStateTest : public kelptest::SettingsEngineTest {
 protected:
  void SetUp() override {
    SettingsEngineTest::SetUp();
    CtxSeams().modules.table = Decider::Table;
    ctx_ = Open();
    ASSERT_NE(ctx_, nullptr);
  }

  // The value id of the n-th value of a Pick option.
  WORD ValueId(WORD optionId, int n) {
    const DescOptionNode* node = DescFindOptionNode(optionId, ctx_);
    auto* e = static_cast<const DescValueEntry*>(DescGetValueList(optionId, ctx_, nullptr));
    for (int i = 0; e && i < n; ++i) e = OptNextValueEntry(node, e);
    return e ? OptGetEntryValueId(node, e, nullptr) : 0;
  }
  DialogItem Item(WORD optionId, WORD uiId, WORD control = 1) {
    DialogItem item{};
    item.uiId = uiId;
    item.controlId = control;
    item.node = DescFindOptionNode(optionId, ctx_);
    item.key = OptFindKey(ctx_, optionId);
    return item;
  }

  DriverContext* ctx_ = nullptr;
};

TEST_F(ControlStateTest, DisabledStateByOptionAndValue) {
  const DescOptionNode* type = DescFindOptionNode(opt::kdmDuplexType, ctx_);
  const DescOptionNode* duplex = DescFindOptionNode(opt::kdmFuncSelectDuplex, ctx_);
  ASSERT_TRUE(type && duplex);
  const WORD longEdge = ValueId(opt::kdmDuplexType, 0);
  const WORD booklet = ValueId(opt::kdmDuplexType, 2);  // governed by SaddleNotPossible
  ASSERT_NE(booklet, 0);
  struct Case {
    const char* what;
    DWORD duplexOn, duplexUnit;
    const DescOptionNode* node;
    WORD value;
    LONG disabled;
  };
  const Case cases[] = {
      {"PickOne value, option disabled (duplex off)", 0, 1, type, longEdge, 1},
      {"PickOne value whose own judge holds, option disabled", 0, 1, type, booklet, 1},
      {"PickOne value, option enabled", 1, 1, type, longEdge, 0},
      {"PickOne value whose own judge holds", 1, 1, type, booklet, 1},
      {"Boolean: the option's judge only", 1, 0, duplex, longEdge, 1},
      {"Boolean, enabled whatever the value", 1, 1, duplex, booklet, 0},
      {"item 2478 without any rule", 1, 1, duplex, kItemAlwaysDisabled, 1},
      {"no node", 1, 1, nullptr, longEdge, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OptSetRaw(ctx_, opt::kdmFuncSelectDuplex, c.duplexOn);
    OptSetRaw(ctx_, opt::kdmSourceOptionTypeDuplex, c.duplexUnit);
    EXPECT_EQ(OptIsValueDisabled(ctx_, c.node, c.value) != 0, c.disabled != 0);
  }
  EXPECT_EQ(OptIsOptionDisabled(ctx_, 0), 0);
  OptSetRaw(ctx_, opt::kdmSourceOptionTypeDuplex, 0);
  EXPECT_NE(OptIsOptionDisabled(ctx_, static_cast<WORD>(DescNodeSymbol(duplex))), 0);
}

// The buttons of one radio group share the group's UI id; each stands for
// its control id, which is the value whose judges decide its state.
TEST_F(ControlStateTest, ARadioButtonIsJudgedByItsControlId) {
  const WORD longEdge = ValueId(opt::kdmDuplexType, 0);
  const WORD booklet = ValueId(opt::kdmDuplexType, 2);  // governed by SaddleNotPossible
  const WORD group = TblOptionSymbol(opt::kdmDuplexType);
  DialogItem first = Item(opt::kdmDuplexType, group, longEdge);
  DialogItem third = Item(opt::kdmDuplexType, group, booklet);
  OptSetRaw(ctx_, opt::kdmFuncSelectDuplex, 1);
  OptSetRaw(ctx_, opt::kdmSourceOptionTypeDuplex, 1);
  first.state = third.state = 0;  // both shown as enabled
  OptClearChangeMarks(ctx_);
  EXPECT_EQ(OptItemValueStateChanged(ctx_, &first), 0) << "the long-edge button is enabled";
  EXPECT_EQ(OptItemValueStateChanged(ctx_, &third), 1) << "the booklet button is disabled by its own judge";
  third.state = static_cast<WORD>(OptIsValueDisabled(ctx_, third.node, third.controlId) & kItemDisabledMask);
  EXPECT_NE(third.state, 0);
  EXPECT_EQ(OptItemValueStateChanged(ctx_, &third), 0);
}

TEST_F(ControlStateTest, EnableStateFromRulesOrAModule) {
  // The staple switch is shown greyed while no finisher is installed.
  DialogItem staple = Item(opt::kdmFuncSelectStaple, 0, 2099);
  OptSetRaw(ctx_, opt::kdmOutputOptionTypeFin1000, 0);
  OptSetRaw(ctx_, opt::kdmOutputOptionTypeFin2000, 0);
  staple.state = 0x3;  // the disabled bits are not the enable state's business
  EXPECT_NE(OptEvalItemState(ctx_, nullptr, &staple), 0);
  EXPECT_EQ(staple.state, 0x3) << "bits 2-3 are written back as they were";
  OptSetRaw(ctx_, opt::kdmOutputOptionTypeFin2000, 1);
  EXPECT_EQ(OptEvalItemState(ctx_, nullptr, &staple), 0);
  // A module that answers decides; the rules are not asked.
  Decider::control = 2099;
  staple.state = 0;
  EXPECT_EQ(OptEvalItemState(ctx_, nullptr, &staple), 2);
  EXPECT_EQ(staple.state, 0) << "the module's bits are taken, then put back";
  Decider::control = 0;
  // An item without a node keeps its stored state.
  DialogItem bare{};
  bare.controlId = 7;
  bare.state = 1 << kItemEnableStateShift;
  EXPECT_EQ(OptEvalItemState(ctx_, nullptr, &bare), 1);
}

TEST_F(ControlStateTest, RefreshWhenAGoverningOptionChanged) {
  DialogItem staple = Item(opt::kdmFuncSelectStaple, 0, 2099);
  OptSetRaw(ctx_, opt::kdmOutputOptionTypeFin2000, 0);
  staple.state = static_cast<WORD>((OptEvalItemState(ctx_, nullptr, &staple) << kItemEnableStateShift) |
                                   OptIsValueDisabled(ctx_, staple.node, 0));
  OptClearChangeMarks(ctx_);
  EXPECT_EQ(OptItemStateChanged(ctx_, nullptr, &staple), 0) << "stored states current, nothing changed";
  EXPECT_EQ(OptItemValueStateChanged(ctx_, &staple), 0);
  // The option the display and disable judges read has changed (to the same value).
  OptSetRaw(ctx_, opt::kdmOutputOptionTypeFin1000, 0);
  EXPECT_EQ(OptItemStateChanged(ctx_, nullptr, &staple), 1);
  EXPECT_EQ(OptItemValueStateChanged(ctx_, &staple), 1);
  // A change the rules do not read calls for nothing.
  OptClearChangeMarks(ctx_);
  OptSetRaw(ctx_, opt::dmCopies, 3);
  EXPECT_EQ(OptItemStateChanged(ctx_, nullptr, &staple), 0);
  // A stored state that is out of date is refreshed.
  staple.state ^= 1 << kItemEnableStateShift;
  EXPECT_EQ(OptItemStateChanged(ctx_, nullptr, &staple), 1);
  EXPECT_EQ(OptExprTouchesChangedKey(ctx_, nullptr), 0);
}

}  // namespace
