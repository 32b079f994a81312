// Dialogs and items by symbolic name and by index, in the static table and in
// a context's own copy.
#include <gtest/gtest.h>

#include "common/assembly/context_tables.h"
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/tables/dialog_names.h"
#include "common/tables/dialog_table.h"

namespace {

class DialogNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CtxCopyRootImage(&ctx_);
    ASSERT_TRUE(CtxCloneDialogRecords(&ctx_));
  }
  void TearDown() override { CtxFreeDialogRecords(&ctx_); }
  // Whether the item lies in the items of `d`.
  static bool In(const DialogItem* item, const DialogDesc* d) {
    return item && d && item >= d->items && item < d->items + d->itemCount;
  }
  DriverContext ctx_{};
};

TEST_F(DialogNamesTest, DialogsByName) {
  const DialogDesc* statics = TblFindDialogByName(nullptr, "KPD_IDD_DIALOG_PRINTTYPE");
  ASSERT_NE(statics, nullptr);
  EXPECT_EQ(statics->id, 1019);
  EXPECT_EQ(statics, TblStaticDialog(1019));
  const DialogDesc* mine = TblFindDialogByName(&ctx_, "KPD_IDD_DIALOG_PRINTTYPE");
  EXPECT_EQ(mine, TblFindDialog(&ctx_, 1019)) << "a context finds its own record";
  EXPECT_NE(mine, statics);
  EXPECT_EQ(TblFindDialogByName(&ctx_, "KPD_FILESAVE")->id, 4009);
  for (const char* name : {"", "KPD_IDD_DIALOG_printtype", "KPD_IDD_DIALOG_PRINTTYP", "KPD_dmCopies"})
    EXPECT_EQ(TblFindDialogByName(&ctx_, name), nullptr) << name;
  EXPECT_EQ(TblFindDialogByName(&ctx_, nullptr), nullptr);
  EXPECT_EQ(TblStaticDialog(9999), nullptr);
}

TEST_F(DialogNamesTest, ItemsByNameAndByIndex) {
  // Its own name finds an item even where other items share its UI id: the
  // basic page's paper combo is not the preset page's, which comes first.
  const DialogItem* basicPaper = TblFindDialogItemByName(&ctx_, nullptr, "KPD_IDC_PRESET_CHOICE_PAPERSIZE2");
  EXPECT_TRUE(In(basicPaper, TblFindDialog(&ctx_, 1002)));
  EXPECT_EQ(basicPaper->controlId, 2017);
  const DialogItem* copies = TblFindDialogItemByName(nullptr, nullptr, "KPD_IDC_BASIC_EDIT_COPIES");
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(copies->controlId, 2059) << "not the preset page's copies edit 2029";
  // In one dialog only; a name of another dialog is not found there.
  const DialogDesc* printType = TblFindDialog(&ctx_, 1019);
  const DialogItem* password = TblFindDialogItemByName(&ctx_, printType, "KPD_IDC_PRINTTYPE_EDIT_PASSWORD");
  EXPECT_TRUE(In(password, printType));
  EXPECT_EQ(password->controlId, 2245);
  EXPECT_EQ(TblFindDialogItemByName(&ctx_, printType, "KPD_IDC_PASSWORD_INPUT_EDIT_PASSWORD"), nullptr);
  // Another NAME-table name finds the first item that shows its option.
  const DialogItem* presets = TblFindDialogItemByName(&ctx_, nullptr, "KPD_kdmPresetNo");
  ASSERT_NE(presets, nullptr);
  EXPECT_EQ(presets->controlId, 2001);
  EXPECT_EQ(TblFindDialogItemByName(&ctx_, nullptr, "KPD_NoSuchControl"), nullptr);
  EXPECT_EQ(TblFindDialogItemByName(&ctx_, nullptr, ""), nullptr);
  // The shared OK buttons: each dialog's own.
  const DialogItem* ok = TblFindDialogItemByName(&ctx_, nullptr, "KPD_IDD_DIALOG_PRINTTYPE_OK");
  EXPECT_TRUE(In(ok, printType));

  const DialogDesc* preset = TblFindDialog(&ctx_, 1001);
  EXPECT_EQ(TblGetDialogItem(preset, 0), &preset->items[0]);
  EXPECT_EQ(TblGetDialogItem(preset, preset->itemCount - 1)->controlId, 2018);
  EXPECT_EQ(TblGetDialogItem(preset, preset->itemCount), nullptr);
  EXPECT_EQ(TblGetDialogItem(preset, -1), nullptr);
  EXPECT_EQ(TblGetDialogItem(nullptr, 0), nullptr);
  EXPECT_EQ(TblDialogFirstItemIndex(1001), 0u);
  EXPECT_EQ(TblDialogFirstItemIndex(1002), 42u);
  EXPECT_EQ(TblDialogFirstItemIndex(9999), kDialogItemCount);
}

}  // namespace
