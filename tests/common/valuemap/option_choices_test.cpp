#include "common/valuemap/option_choices.h"

#include <gtest/gtest.h>

#include "common/optionkeys/option_keys.h"
#include "common/tables/static_key_table.h"
#include "common/valuemap/choice_mapping.h"
#include "common/valuemap/sheet_orientation.h"
#include "tests/support/option_context.h"

namespace {

// Every key with a value map, through a context: a stored value reads back as
// its choice, and storing the choice stores the value, in every list the key
// has (the landscape lists selected by the orientation of page or sheet).
TEST(OptionChoices, StoredValueChoiceStoredValueForEveryMappedKey) {
  kelptest::OptionContext ctx;
  int keys = 0;
  for (UINT u = 1; u <= kLastConfigKeyId; ++u) {
    if (!TblStaticKeyIdValid(u) || VmapStaticValueMap(static_cast<WORD>(u)) == nullptr) continue;
    const WORD id = static_cast<WORD>(u);
    ++keys;
    OptionKey* key = OptFindKey(ctx, id);
    ASSERT_NE(key, nullptr);
    const bool twoLists = id == opt::kdmNUPType || id == opt::kdmDuplexType || id == opt::kdmPunchType ||
                          id == opt::kdmStapleType;
    for (DWORD orientation : {1u, 2u}) {
      if (orientation == 2 && !twoLists) continue;
      OptSetRaw(ctx, opt::dmOrientation, orientation);
      const ValuePair* list = VmapSelectList(VmapStaticValueMap(id), orientation == 2);
      for (const ValuePair* p = list; p->choice != 0; ++p) {
        SCOPED_TRACE(testing::Message()
                     << "key " << id << " orientation " << orientation << " value " << p->value);
        if (id == opt::dmOrientation && p->value != orientation) continue;  // would change the list
        OptSetRaw(ctx, id, p->value);
        if (p->choice == kChoiceHidden) {
          EXPECT_EQ(OptGet(ctx, id), p->value);
          EXPECT_FALSE(OptHasChoiceForValue(ctx, key, p->value));
          continue;
        }
        EXPECT_EQ(OptGet(ctx, id), p->choice);
        EXPECT_TRUE(OptHasChoiceForValue(ctx, key, p->value));
        OptSetRaw(ctx, id, 0);
        OptSet(ctx, id, p->choice);
        EXPECT_EQ(OptGetRaw(ctx, id), p->value);
      }
    }
    OptSetRaw(ctx, opt::dmOrientation, 1);
  }
  EXPECT_EQ(keys, 114);
}

TEST(OptionChoices, FieldWidthsHoldEveryMappedValue) {
  kelptest::OptionContext ctx;
  for (UINT u = 1; u <= kLastConfigKeyId; ++u) {
    if (!TblStaticKeyIdValid(u) || VmapStaticValueMap(static_cast<WORD>(u)) == nullptr) continue;
    const WORD id = static_cast<WORD>(u);
    for (const ValuePair* p = VmapStaticValueMap(id); p->choice != 0; ++p) {
      OptSetRaw(ctx, id, p->value);
      EXPECT_EQ(OptGetRaw(ctx, id), p->value) << "key " << id << " value " << p->value;
    }
  }
}

TEST(OptionChoices, DuplexChoicesFollowThePageOrientation) {
  kelptest::OptionContext ctx;
  OptSetRaw(ctx, opt::kdmDuplexType, 1);
  OptSetRaw(ctx, opt::dmOrientation, 1);
  EXPECT_EQ(OptGet(ctx, opt::kdmDuplexType), 6329u);
  OptSetRaw(ctx, opt::dmOrientation, 2);
  EXPECT_EQ(OptGet(ctx, opt::kdmDuplexType), 6343u);
  OptSet(ctx, opt::kdmDuplexType, 6344);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmDuplexType), 2u);
  // A portrait choice (the description's and the rules' own) names its
  // stored value in landscape too.
  EXPECT_TRUE(OptSet(ctx, opt::kdmDuplexType, 6330));
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmDuplexType), 2u);
  EXPECT_TRUE(OptChoiceNamesStoredValue(ctx, OptFindKey(ctx, opt::kdmDuplexType), 6330));
  EXPECT_TRUE(OptChoiceNamesStoredValue(ctx, OptFindKey(ctx, opt::kdmDuplexType), 6344));
  EXPECT_FALSE(OptChoiceNamesStoredValue(ctx, OptFindKey(ctx, opt::kdmDuplexType), 6329));
}

// A choice that names none of a mapped key's values is refused, never cut
// into the field (6329's low byte, 185, is no binding); a stored value given
// as its own choice stays.
TEST(OptionChoices, AChoiceOfNoValueIsRefused) {
  kelptest::OptionContext ctx;
  struct Case {
    WORD id;
    DWORD orientation;
    UINT64 choice;
    bool stored;
    UINT64 raw;  // afterwards
  } const cases[] = {
      {opt::kdmDuplexType, 1, 185, false, 1},  {opt::kdmDuplexType, 2, 7000, false, 1},
      {opt::kdmDuplexType, 2, 6346, true, 17}, {opt::kdmDuplexType, 1, 18, true, 18},
      {opt::dmPaperSize, 1, 7070, true, 70},   {opt::dmPaperSize, 1, 12345, false, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.id << " orientation " << c.orientation << " choice "
                                    << c.choice);
    OptSetRaw(ctx, opt::dmOrientation, c.orientation);
    if (c.id == opt::kdmDuplexType && c.choice == 185) OptSetRaw(ctx, c.id, 1);
    EXPECT_EQ(OptSet(ctx, c.id, c.choice) != FALSE, c.stored);
    EXPECT_EQ(OptGetRaw(ctx, c.id), c.raw);
  }
}

TEST(OptionChoices, StapleChoicesFollowTheSheetOrientation) {
  kelptest::OptionContext ctx;
  OptSetRaw(ctx, opt::kdmStapleType, 65);
  OptSetRaw(ctx, opt::dmOrientation, 1);
  const UINT64 portrait = OptGet(ctx, opt::kdmStapleType);
  // A two-up N-up layout turns a portrait page onto a landscape sheet.
  OptSetRaw(ctx, opt::kdmFuncSelectNup, 1);
  OptSetRaw(ctx, opt::kdmNUPType, 1);
  const UINT64 landscape = OptGet(ctx, opt::kdmStapleType);
  EXPECT_NE(portrait, landscape);
  EXPECT_EQ(OptMapChoiceToValue(ctx, OptFindKey(ctx, opt::kdmStapleType), static_cast<DWORD>(landscape)),
            65u);
  // The work copy keeps one list whatever the sheet.
  OptSetRaw(ctx, opt::wdmStapleType, 65);
  EXPECT_EQ(OptGet(ctx, opt::wdmStapleType), portrait);
}

TEST(OptionChoices, SheetOrientation) {
  struct Case {
    DWORD orientation, funcNup, nupType, funcDuplex, duplexType;
    bool landscape;
  } const cases[] = {
      {1, 0, 0, 0, 0, false},  {2, 0, 0, 0, 0, true},    // the page itself
      {1, 1, 1, 0, 0, true},   {2, 1, 18, 0, 0, false},  // two-up turns the sheet
      {1, 1, 33, 0, 0, false}, {1, 0, 1, 0, 0, false},   // four-up, or N-up off
      {1, 0, 0, 1, 17, true},  {2, 0, 0, 1, 22, false},  // booklet turns the sheet
      {1, 0, 0, 1, 3, false},  {1, 1, 40, 1, 17, true},  // plain duplex; N-up not two-up, booklet decides
  };
  kelptest::OptionContext ctx;
  for (const Case& c : cases) {
    OptSetRaw(ctx, opt::dmOrientation, c.orientation);
    OptSetRaw(ctx, opt::kdmFuncSelectNup, c.funcNup);
    OptSetRaw(ctx, opt::kdmNUPType, c.nupType);
    OptSetRaw(ctx, opt::kdmFuncSelectDuplex, c.funcDuplex);
    OptSetRaw(ctx, opt::kdmDuplexType, c.duplexType);
    EXPECT_EQ(CondIsSheetLandscape(ctx), c.landscape) << c.orientation << " " << c.funcNup << "/" << c.nupType
                                                      << " " << c.funcDuplex << "/" << c.duplexType;
  }
}

TEST(OptionChoices, KeysWithoutMapsAndUnknownIds) {
  kelptest::OptionContext ctx;
  OptSetRaw(ctx, opt::kdmScaleH, 250);
  EXPECT_EQ(OptGet(ctx, opt::kdmScaleH), 250u);
  OptSet(ctx, opt::kdmScaleH, 75);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmScaleH), 75u);
  OptSetRaw(ctx, opt::kdmPresetNo, 0xFF);  // a signed byte: -1, the edited state
  EXPECT_EQ(OptGet(ctx, opt::kdmPresetNo), 118u);
  OptSet(ctx, opt::kdmPresetNo, 255);  // not a choice: stored as it is
  EXPECT_EQ(OptGet(ctx, opt::kdmPresetNo), 118u);
  OptSet(ctx, opt::kdmPresetNo, 121);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmPresetNo), 2u);

  OptionKey* key = reinterpret_cast<OptionKey*>(1);
  EXPECT_EQ(OptGet(ctx, 0, &key), 0u);
  EXPECT_EQ(key, nullptr);
  OptSet(ctx, 5000, 1);  // no such key: nothing happens
  EXPECT_EQ(OptGetValue(ctx, nullptr), 0u);
  EXPECT_FALSE(OptHasChoiceForValue(ctx, nullptr, 1));
  EXPECT_EQ(OptMapValueToChoice(ctx, nullptr, 7), 7u);
  EXPECT_EQ(OptMapChoiceToValue(ctx, nullptr, 7), 7u);
}

}  // namespace
