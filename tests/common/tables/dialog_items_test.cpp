// The static item table of the dialogs: every item's UI id is the symbol of
// its name, each context holds its own copy, and the lookups by control id
// and by UI id take the first match.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "common/assembly/context_tables.h"
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/tables/control_options.h"
#include "common/tables/dialog_aux_lists.h"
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
      // Distinct names share a UI id only when they show one option.
      auto [it, added] = nameOfId.emplace(item.uiId, name);
      const bool sameOption =
          TblControlOptionId(name) != 0 && TblControlOptionId(name) == TblControlOptionId(it->second.c_str());
      EXPECT_TRUE(added || it->second == name || sameOption)
          << name << " and " << it->second << " share " << item.uiId;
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

namespace {

// The fields beyond name, control id and kind: links, action kinds, notices,
// flags, auxiliary lists and help ids, held to what the kinds read of them.
TEST_F(DialogItemsTest, FieldsOfTheItems) {
  std::map<WORD, int> tags;
  std::set<WORD> helpIds;
  int lockedCombos = 0, summaries = 0, lengths = 0;
  std::set<WORD> lockedControls;
  for (WORD i = 0; i < ctx_.dialogs->count; ++i) {
    const DialogDesc& d = ctx_.dialogs->records[i];
    for (SHORT j = 0; j < d.itemCount; ++j) {
      const DialogItem& item = d.items[j];
      SCOPED_TRACE(std::to_string(d.id) + "/" + std::to_string(item.controlId));
      // A spin takes its buddy field's node: the field is in its dialog and
      // shows the same option.
      if (item.kind == 23 || item.kind == 81) {
        const DialogItem* buddy = TblFindDialogItem(&ctx_, &d, item.linkedControl);
        ASSERT_NE(buddy, nullptr);
        EXPECT_TRUE(buddy->kind == 63 || buddy->kind == 61);
        if (buddy->kind == 63) {
          EXPECT_EQ(buddy->uiId, item.uiId);
        }
      }
      static const std::set<WORD> kActionKinds = {0, 1, 100, 104, 105, 106, 107, 108, 109, 110, 205, 250};
      EXPECT_EQ(kActionKinds.count(item.actionKind), 1u) << item.actionKind;
      if (item.helpId) {
        EXPECT_TRUE(helpIds.insert(item.helpId).second) << "help ids are the control's own";
      }
      if (item.flags & 0x80000000u) {
        ++lengths;
        EXPECT_TRUE(item.kind == 63 || item.kind == 23 || item.kind == 81);
      }
      EXPECT_EQ(item.flags & ~0x80000000u, 0u) << "the other flags are set when the items are bound";
      EXPECT_EQ(item.lockNotice, 0);
      EXPECT_EQ(item.lockOption, 0);
      if (!item.auxList) {
        EXPECT_EQ(item.disabledNotice, 0);
        continue;
      }
      const WORD tag = *static_cast<const WORD*>(item.auxList);
      if (item.kind == 49) {
        const auto* rows = static_cast<const AuxCheckRows*>(item.auxList);
        EXPECT_EQ(rows->options[0], opt::kdmHiddenFunc0);
        EXPECT_EQ(rows->options[63], opt::kdmHidden2Func31);
        EXPECT_EQ(rows->options[64], 0);
        ++tags[0];
        continue;
      }
      ++tags[tag];
      switch (tag) {
        case kAuxColourSample:
          EXPECT_EQ(item.controlId, 2249);
          for (int w = 3; w <= 8; ++w) {
            const DialogItem* slider =
                TblFindDialogItem(&ctx_, &d, static_cast<const AuxColourSample*>(item.auxList)->words[w]);
            ASSERT_NE(slider, nullptr) << w;
            EXPECT_EQ(slider->kind, 84);
          }
          break;
        case kAuxSliderSteps:
          EXPECT_EQ(item.kind, 84);
          break;
        case kAuxLockedValues:
          if (item.kind == 61) {
            const auto* list = static_cast<const AuxSummaryList*>(item.auxList);
            EXPECT_EQ(list->count, item.controlId == 2148 ? 77 : 69);
            ++summaries;
          } else {
            const auto* list = static_cast<const AuxLockedValues*>(item.auxList);
            EXPECT_EQ(list->refuseLocked, 1u);
            EXPECT_EQ(list->picture, 7005);
            EXPECT_NE(item.disabledNotice, 0) << "a refused value names its lock";
            EXPECT_EQ(d.id, 1001) << item.controlId;
            lockedControls.insert(item.controlId);
            ++lockedCombos;
          }
          break;
        case kAuxStepTargets: {
          const auto* list = static_cast<const AuxStepTargets*>(item.auxList);
          EXPECT_EQ(item.kind, 21);
          ASSERT_EQ(list->count, 3);
          for (int e = 0; e < list->count; ++e) {
            const DialogItem* target = TblFindDialogItem(&ctx_, &d, list->entries[e].control);
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->kind, 84);
            EXPECT_EQ(list->entries[e].step, item.controlId == 2502 ? -1 : 1);
          }
          break;
        }
        case kAuxPageOverview:
          EXPECT_EQ(item.controlId, 2039);
          EXPECT_EQ(static_cast<const AuxPageOverview*>(item.auxList)->words[2],
                    TblOptionSymbol(opt::wdmWmFontName));
          break;
        default:
          ADD_FAILURE() << "tag " << tag;
      }
    }
  }
  EXPECT_EQ(tags[kAuxColourSample], 1);
  EXPECT_EQ(tags[kAuxSliderSteps], 11);
  EXPECT_EQ(lockedCombos, 5);
  // The owner-drawn combos of the preset page: media type, paper source,
  // output tray, output paper size and job type.
  EXPECT_EQ(lockedControls, (std::set<WORD>{2007, 2009, 2011, 2023, 2032}));
  EXPECT_EQ(summaries, 2);
  EXPECT_EQ(tags[kAuxStepTargets], 2);
  int overviews = 0;  // every page-overview picture 2039
  for (WORD i = 0; i < ctx_.dialogs->count; ++i)
    overviews += TblFindDialogItem(&ctx_, &ctx_.dialogs->records[i], 2039) != nullptr;
  EXPECT_EQ(tags[kAuxPageOverview], overviews);
  EXPECT_EQ(tags[0], 1);
  EXPECT_GT(lengths, 0);
  // Links of the pictures and of the preset lists, and the action kinds the
  // pipeline and the modules read.
  auto item = [&](WORD dialog, WORD control) {
    return TblFindDialogItem(&ctx_, TblFindDialog(&ctx_, dialog), control);
  };
  EXPECT_EQ(item(1001, 2001)->linkedControl, 2039);
  EXPECT_EQ(item(1006, 2121)->linkedControl, 2122);
  EXPECT_EQ(item(1002, 2055)->linkedControl, TblOptionSymbol(opt::dmOrientation));
  EXPECT_EQ(item(1002, 2017)->actionKind, 1);
  EXPECT_EQ(item(1021, 2572)->actionKind, 110);
  EXPECT_EQ(item(1038, 2635)->actionKind, 104);
  EXPECT_EQ(item(1017, 2220)->actionKind, 205);
  EXPECT_EQ(item(1001, 3016)->actionKind, 250);
  EXPECT_EQ(item(1002, 2059)->flags, 0u) << "copies are no length";
  EXPECT_EQ(item(1003, 2468)->flags, 0x80000000u);
  EXPECT_EQ(item(1001, 2029)->helpId, 30000 + 23) << "the 24th item of the table";
  EXPECT_EQ(item(1001, 2016)->helpId, 0) << "a label";
  EXPECT_EQ(item(1020, 2248)->helpId, 0) << "a dialog without help";
}

}  // namespace
