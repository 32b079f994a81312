// The static item table of the dialogs: every item's UI id is the symbol of
// its name, each context holds its own copy, and the lookups by control id
// and by UI id take the first match.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/assembly/context_tables.h"
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/tables/dialog_table.h"
#include "common/tables/symbol_tables.h"
#include "common/tables/table_root.h"

namespace {

// A context with the root's tables and its own copy of the dialog records.
class DialogItemsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Clone(&ctx_)); }
  void TearDown() override { CtxFreeDialogRecords(&ctx_); }
  static bool Clone(DriverContext* ctx) {
    CtxCopyRootImage(ctx);
    return CtxCloneDialogRecords(ctx) && ctx->dialogs && ctx->dialogs->count == kDialogCount;
  }
  // The dialog whose items hold the item.
  const DialogDesc* Owner(const DialogItem* item) const {
    for (WORD i = 0; item && i < ctx_.dialogs->count; ++i) {
      const DialogDesc& d = ctx_.dialogs->records[i];
      if (item >= d.items && item < d.items + d.itemCount) return &d;
    }
    return nullptr;
  }
  WORD Symbol(const char* name) const {
    const NameRecord* r = TblFindNameByText(&ctx_, name);
    return r ? r->symbol : 0;
  }
  DriverContext ctx_{};
};

TEST_F(DialogItemsTest, EveryItemCarriesTheSymbolOfItsName) {
  UINT index = 0;
  std::map<WORD, std::string> nameOfId;
  for (WORD i = 0; i < ctx_.dialogs->count; ++i) {
    const DialogDesc& d = ctx_.dialogs->records[i];
    ASSERT_GT(d.itemCount, 0) << d.name;
    for (SHORT j = 0; j < d.itemCount; ++j, ++index) {
      const DialogItem& item = d.items[j];
      const char* name = TblDialogItemSymbol(index);
      ASSERT_NE(name, nullptr) << index;
      ASSERT_NE(item.uiId, 0) << name;
      EXPECT_EQ(item.uiId, Symbol(name)) << d.name << " " << name;
      // Distinct names never share a UI id.
      auto [it, added] = nameOfId.emplace(item.uiId, name);
      EXPECT_TRUE(added || it->second == name) << name << " and " << it->second << " share " << item.uiId;
      // Nothing of the run time comes with the static table.
      EXPECT_TRUE(item.window == nullptr && item.key == nullptr && item.node == nullptr &&
                  item.savedWindowProc == nullptr && item.secondId == 0)
          << name;
    }
  }
  EXPECT_EQ(index, kDialogItemCount);
  EXPECT_EQ(TblDialogItemSymbol(kDialogItemCount), nullptr);
  struct Count {
    WORD dialog;
    SHORT items;
  } counts[] = {{1001, 42}, {1002, 54}, {1011, 27}, {4006, 1}, {4033, 2}, {4009, 12}};
  for (const Count& c : counts) EXPECT_EQ(TblFindDialog(&ctx_, c.dialog)->itemCount, c.items) << c.dialog;
}

TEST_F(DialogItemsTest, LookupsTakeTheFirstMatch) {
  struct Case {
    WORD dialog;  // 0: every dialog
    WORD control;
    WORD foundIn;  // 0: no item
    const char* name;
  } cases[] = {
      {1003, 2039, 1003, "KPD_IDC_BASIC_STATIC_PREVIEW"},      // the dialog's own preview
      {0, 2039, 1002, "KPD_IDC_BASIC_STATIC_PREVIEW"},         // the first preview of the table
      {1001, 2017, 1001, "KPD_IDC_PRESET_CHOICE_PAPERSIZE"},   // one control id, two names
      {1002, 2017, 1002, "KPD_IDC_PRESET_CHOICE_PAPERSIZE2"},  //
      {0, IDOK, 1010, "KPD_IDD_DIALOG_INIT_OK"},               // the first dialog with an OK button
      {4006, IDOK, 0, nullptr},                                // no such control in that dialog
      {4002, 1152, 4002, "KPD_ITEM_11527"},                    // the file dialogs' edit field
      {4001, 1152, 4001, "KPD_ITEM_1152"},                     //
      {1001, 9999, 0, nullptr},
  };
  for (const Case& c : cases) {
    const DialogDesc* dialog = c.dialog ? TblFindDialog(&ctx_, c.dialog) : nullptr;
    ASSERT_TRUE(!c.dialog || dialog) << c.dialog;
    const DialogItem* item = TblFindDialogItem(&ctx_, dialog, c.control);
    SCOPED_TRACE(std::to_string(c.dialog) + "/" + std::to_string(c.control));
    if (!c.foundIn) {
      EXPECT_EQ(item, nullptr);
      continue;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Owner(item)->id, c.foundIn);
    EXPECT_EQ(item->controlId, c.control);
    EXPECT_EQ(item->uiId, Symbol(c.name));
    // The same item by its UI id in the same scope, unless an earlier item
    // shares the id.
    if (c.control != IDOK && c.control != 2039) {
      EXPECT_EQ(TblFindDialogItemByNumber(&ctx_, dialog, item->uiId), item);
    }
  }
  // Names shared by several items: the radio buttons of one group, the
  // preview of the main pages, OK of every dialog with one name per dialog.
  const DialogDesc* quality = TblFindDialog(&ctx_, 1006);
  const WORD group = Symbol("KPD_RADIOLIST_3");
  const DialogItem* first = TblFindDialogItemByNumber(&ctx_, quality, group);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->controlId, 2122);
  int buttons = 0;
  for (SHORT j = 0; j < quality->itemCount; ++j) buttons += quality->items[j].uiId == group;
  EXPECT_EQ(buttons, 8);
  const WORD preview = Symbol("KPD_IDC_BASIC_STATIC_PREVIEW");
  for (WORD id : {1002, 1003, 1004, 1042, 1005, 4030})
    EXPECT_EQ(TblFindDialogItem(&ctx_, TblFindDialog(&ctx_, id), 2039)->uiId, preview) << id;
  EXPECT_EQ(Owner(TblFindDialogItemByNumber(&ctx_, nullptr, preview))->id, 1002);
  EXPECT_NE(TblFindDialogItem(&ctx_, TblFindDialog(&ctx_, 1011), IDOK)->uiId,
            TblFindDialogItem(&ctx_, TblFindDialog(&ctx_, 1010), IDOK)->uiId);
  EXPECT_EQ(TblFindDialogItemByNumber(&ctx_, nullptr, 0), nullptr);
}

TEST_F(DialogItemsTest, EachContextWritesItsOwnItems) {
  DriverContext other{};
  ASSERT_TRUE(Clone(&other));
  const DialogDesc* statics = TblRecords<DialogDesc>(TblGetRoot()->dialogs);
  DialogItem* mine = TblFindDialogItem(&ctx_, TblFindDialog(&ctx_, 1002), 2064);
  DialogItem* theirs = TblFindDialogItem(&other, TblFindDialog(&other, 1002), 2064);
  ASSERT_TRUE(mine && theirs);
  EXPECT_NE(mine, theirs);
  EXPECT_NE(TblFindDialog(&ctx_, 1002)->items, statics[1].items);
  HWND window = reinterpret_cast<HWND>(0x1234);
  mine->window = window;
  mine->node = reinterpret_cast<const DescOptionNode*>(&other);
  EXPECT_EQ(theirs->window, nullptr);
  EXPECT_EQ(theirs->node, nullptr);
  EXPECT_EQ(statics[1].items[40].window, nullptr);
  EXPECT_EQ(TblFindDialogItemByHwnd(&ctx_, nullptr, window), mine);
  EXPECT_EQ(TblFindDialogItemByHwnd(&other, nullptr, window), nullptr);
  CtxFreeDialogRecords(&other);
  EXPECT_EQ(other.dialogs, nullptr);
}

}  // namespace
