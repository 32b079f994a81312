// The binding of a context's dialog items, once per context: keys and nodes,
// the attribute flags of keys and items, the preset number's map, the keys
// that share a field and the controls that share an option, and the preset
// name and comment of the selected preset.
#include <gtest/gtest.h>

#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/sheets/item_binding.h"

namespace kelptest {
namespace {

using namespace opt;

class ItemBindingTest : public SheetPageTest {};

TEST_F(ItemBindingTest, BindsOnceWithTheAttributes) {
  Open(1002);
  const DialogItem* paper = Item(1002, 2017);
  ASSERT_NE(paper->key, nullptr);
  EXPECT_EQ(paper->key->id, dmPaperSize);
  EXPECT_NE(paper->node, nullptr);
  EXPECT_EQ(paper->secondId, 2017);
  EXPECT_EQ(Item(1005, 2818)->secondId, 2818) << "every dialog is bound, open or not";
  // Keys whose stores make the refresh fill controls again; lengths in the
  // display unit; the remote and hard-disk output options.
  EXPECT_EQ(OptFindKey(ctx_, dmOrientation)->uiFlags, 0x1030000u);
  EXPECT_EQ(OptFindKey(ctx_, kdmFoldType)->uiFlags, 0x1030000u);
  EXPECT_EQ(OptFindKey(ctx_, 10150)->uiFlags, 0x1030000u);
  EXPECT_EQ(OptFindKey(ctx_, kdmMarginOdd)->uiFlags, 0x80000000u);
  EXPECT_EQ(OptFindKey(ctx_, 10062)->uiFlags, 0x1130000u);
  EXPECT_EQ(OptFindKey(ctx_, dmCopies)->uiFlags, 0u);
  // Item flags by control id.
  EXPECT_EQ(Item(1001, 2032)->flags, 0x100000u);
  EXPECT_TRUE(Item(1002, 2038)->flags & 0x2000000u) << "the preset save button";
  EXPECT_TRUE(Item(1003, 2085)->flags & 0x8000000u) << "a picture list";
  EXPECT_TRUE(Item(1002, 2036)->flags & 0x4000000u) << "the preset combo keeps its list";
  // The preset number: stored -1 is "no preset", 0-15 the presets.
  OptSetRaw(ctx_, kdmPresetNo, 0xFF);
  EXPECT_EQ(OptGet(ctx_, kdmPresetNo), 118u);
  OptSetRaw(ctx_, kdmPresetNo, 2);
  EXPECT_EQ(OptGet(ctx_, kdmPresetNo), 121u);
  // Keys that share one field, controls that share one option.
  const OptionKey* nup = OptFindKey(ctx_, kdmNUPType);
  const OptionKey* work = OptFindKey(ctx_, wdmNUPType);
  EXPECT_EQ(work->offset, nup->offset);
  EXPECT_EQ(work->typeCode, nup->typeCode);
  OptSetRaw(ctx_, kdmNUPType, 4);
  EXPECT_EQ(OptGetRaw(ctx_, wdmNUPType), 4u);
  for (auto [dialog, control] : {std::pair<WORD, WORD>{1003, 2078}, {1004, 2095}, {1005, 2109}, {1042, 2713}})
    EXPECT_EQ(Item(dialog, control)->uiId, Item(1002, 2036)->uiId) << control;
  // The sheet starts from a clean slate: nothing marked, the interface
  // started, a snapshot of the settings taken.
  EXPECT_EQ(OptGetRaw(ctx_, wdmUIStart), 1u);
  EXPECT_NE(ctx_->work->snapshot[0], nullptr);
  EXPECT_EQ(ctx_->work->binding.bound, 1);
  EXPECT_NE(ctx_->work->binding.noticeCursor, nullptr);
  EXPECT_NE(ctx_->work->drawing[0], nullptr);
  // Once per context: a second page binds nothing again.
  OptFindKey(ctx_, dmOrientation)->uiFlags = 0;
  Open(1003);
  DlgBindItems(ctx_, nullptr);
  EXPECT_EQ(OptFindKey(ctx_, dmOrientation)->uiFlags, 0u);
}

// The selected preset's name and comment come from the printer's list in
// the model INI.
TEST_F(ItemBindingTest, NameAndCommentOfTheSelectedPreset) {
  const WCHAR* ini = ctx_->work->modelIniPath;
  ASSERT_NE(ini[0], 0);
  std::u16string printer = u"P1";
  WritePrivateProfileStringW(printer.c_str(), TEXT("PresetList2Name"), TEXT("Travel"), ini);
  WritePrivateProfileStringW(printer.c_str(), TEXT("PresetList2Comment"), TEXT("Two up, duplex"), ini);
  OptSet(ctx_, kdmPresetNo, 121);
  DlgBindItems(ctx_, nullptr);
  WCHAR text[64] = {};
  OptGetString(ctx_, OptFindKey(ctx_, wdmPresetName), text, 64);
  EXPECT_EQ(std::u16string(text), u"Travel");
  OptGetString(ctx_, OptFindKey(ctx_, wdmPresetComment), text, 64);
  EXPECT_EQ(std::u16string(text), u"Two up, duplex");
}

}  // namespace
}  // namespace kelptest
