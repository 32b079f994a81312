// The options page of the sample printer's printer sheet: the lines of its
// tray list.
#include <gtest/gtest.h>

#include <string>

#include "common/description/desc_lookups.h"
#include "common/tables/option_ids.h"
#include "tests/support/wide_text.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/modules/ui_module_handlers.h"

namespace kelptest {
namespace {

using OptionPagesTest = SheetPageTest;

constexpr WORD kOptionDialog = 1011, kTrayList = 2166;

// Every line of the tray list is named: a tray of the tray table by its row's
// string, a tray value the table has no row for by the value's own caption
// (a line of its own, not a blank one).
TEST_F(OptionPagesTest, EveryTrayLineIsNamed) {
  DestroyWindow(Open(kOptionDialog));  // the items bound
  // The paper sources' node: values the tray table has no row for (the
  // sample's own tray list, whose trays all have one, is the road test's).
  const DescOptionNode* sources = DescFindOptionNode(opt::dmDefaultSource, ctx_);
  ASSERT_NE(sources, nullptr);
  Item(kOptionDialog, kTrayList)->node = sources;
  HWND tree = Control(Open(kOptionDialog), kTrayList);
  ASSERT_NE(tree, nullptr);
  int withoutRow = 0;
  for (auto line = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); line;
       line = reinterpret_cast<HTREEITEM>(
           SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(line)))) {
    WCHAR text[256] = {};
    TVITEMW read{};
    read.mask = TVIF_TEXT | TVIF_PARAM;
    read.hItem = line;
    read.pszText = text;
    read.cchTextMax = 256;
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));
    const auto value = static_cast<WORD>(read.lParam);
    const UcfTrayRow* row = UcfTrayRowOfValue(value);
    if (!row->valueId) ++withoutRow;
    WCHAR expected[256] = {};
    UiResLoadLibraryString(ctx_, row->valueId ? row->nameString : value, expected, 256, TRUE);
    SCOPED_TRACE(value);
    EXPECT_FALSE(U16(text).empty());
    EXPECT_EQ(U16(text), U16(expected));
  }
  EXPECT_GT(withoutRow, 0) << "the node lists a value the tray table has no row for";
}

}  // namespace
}  // namespace kelptest
