// The control kinds that show and store an option, on the sample printer's
// pages: check boxes, radio groups, combo and list boxes, text and numeric
// fields and spin controls; and the kind table's dispatch.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/edit_fields.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;

class ControlKindsTest : public SheetPageTest {};

std::u16string Text(HWND window) {
  WCHAR text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

LRESULT Count(HWND combo) { return SendMessageW(combo, CB_GETCOUNT, 0, 0); }
LRESULT Data(HWND combo, LRESULT i) { return SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0); }
LRESULT Selected(HWND combo) { return SendMessageW(combo, CB_GETCURSEL, 0, 0); }

TEST_F(ControlKindsTest, CheckBoxAndRadioGroupShowAndStore) {
  Show(1002, 2069, kdmFuncSelectScale);
  Show(1002, 2026, dmOrientation);
  Show(1002, 2027, dmOrientation);
  OptSet(ctx_, dmOrientation, 2027);
  HWND page = Open(1002);
  EXPECT_EQ(IsDlgButtonChecked(page, 2026), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, 2027), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, 2069),
            OptGetRaw(ctx_, kdmFuncSelectScale) ? BST_CHECKED : BST_UNCHECKED);

  ui::Click(Control(page, 2026));
  EXPECT_EQ(OptGet(ctx_, dmOrientation), 2026u);
  EXPECT_EQ(OptGetRaw(ctx_, dmOrientation), 1u);
  EXPECT_EQ(IsDlgButtonChecked(page, 2027), BST_UNCHECKED);
  const UINT64 scale = OptGetRaw(ctx_, kdmFuncSelectScale);
  ui::Click(Control(page, 2069));
  EXPECT_EQ(OptGetRaw(ctx_, kdmFuncSelectScale), scale ? 0u : 1u);
  // A store from elsewhere shows at the next refresh.
  OptSet(ctx_, dmOrientation, 2027);
  DlgPageJoinsInUse().refresh(ctx_, Dialog(1002), FALSE);
  EXPECT_EQ(IsDlgButtonChecked(page, 2027), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, 2026), BST_UNCHECKED);
}

// A combo box holds the values the rules allow, each with its value id,
// selects the option's value and stores a new selection through the rules.
TEST_F(ControlKindsTest, ComboHoldsTheAllowedValuesAndStoresTheSelection) {
  Show(1002, 2044, dmColor);
  HWND page = Open(1002);
  HWND colour = Control(page, 2044);
  ASSERT_EQ(Count(colour), 2);
  EXPECT_EQ(Data(colour, 0), 9402);  // the description's order: colour, monochrome
  EXPECT_EQ(Data(colour, 1), 9401);
  EXPECT_EQ(Data(colour, Selected(colour)), static_cast<LRESULT>(OptGet(ctx_, dmColor)));
  WCHAR text[64] = {};
  SendMessageW(colour, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_NE(text[0], 0) << "the value's string of the resource library";

  ui::Pick(colour, 1);
  EXPECT_EQ(OptGet(ctx_, dmColor), 9401u);
  EXPECT_EQ(OptGetRaw(ctx_, dmColor), 1u);
  EXPECT_NE(std::find(record_.events.begin(), record_.events.end(), 67u), record_.events.end())
      << "a changed value is told to the modules";
  // Choosing the selected value again runs the rules without a store.
  OptClearChangeMarks(ctx_);
  record_.events.clear();
  ui::Pick(colour, 1);
  EXPECT_FALSE(OptFindKey(ctx_, dmColor)->state & kStateChangeMask);
  EXPECT_NE(std::find(record_.events.begin(), record_.events.end(), 47u), record_.events.end())
      << "the action rule ran";

  // On a monochrome model the rules take colour out of the list; a value the
  // list does not hold clears the selection.
  OptSetRaw(ctx_, kdmMachineTypeColor, 0);
  OptSetRaw(ctx_, dmColor, 2);
  CtlInit(ctx_, Dialog(1002), Item(1002, 2044));
  ASSERT_EQ(Count(colour), 1);
  EXPECT_EQ(Data(colour, 0), 9401);
  EXPECT_EQ(Selected(colour), -1);
}

// A numeric field stores what is typed at once, a spin steps the same option
// and the field shows it, and focus loss writes the value back formatted.
TEST_F(ControlKindsTest, NumericFieldAndSpin) {
  Show(1002, 2059, dmCopies);
  Show(1002, 2060, dmCopies);
  OptSet(ctx_, dmCopies, 3);
  HWND page = Open(1002);
  HWND field = Control(page, 2059), spin = Control(page, 2060);
  EXPECT_EQ(Text(field), u"3");
  INT low = 0, high = 0;
  SendMessageW(spin, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 999) << "the range of the description's option";
  EXPECT_EQ(SendMessageW(spin, SBM_GETPOS, 0, 0), 3);

  ui::TypeInto(field, u"7");
  EXPECT_EQ(OptGetRaw(ctx_, dmCopies), 7u);
  SendMessageW(page, WM_VSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(spin));
  ui::Pump();
  EXPECT_EQ(OptGetRaw(ctx_, dmCopies), 8u);
  EXPECT_EQ(Text(field), u"8");
  EXPECT_EQ(SendMessageW(spin, SBM_GETPOS, 0, 0), 8);
  // At the range's end a step keeps the maximum.
  OptSet(ctx_, dmCopies, 999);
  DlgPageJoinsInUse().refresh(ctx_, Dialog(1002), FALSE);
  EXPECT_EQ(SendMessageW(spin, SBM_GETPOS, 0, 0), 999);
  SendMessageW(page, WM_VSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(spin));
  EXPECT_EQ(OptGetRaw(ctx_, dmCopies), 999u);
  // Leaving the field stores what it shows and runs the rules.
  SetWindowTextW(field, TEXT("4"));
  record_.events.clear();
  SendMessageW(field, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(OptGetRaw(ctx_, dmCopies), 4u);
  EXPECT_NE(std::find(record_.events.begin(), record_.events.end(), 47u), record_.events.end());
}

// A number field whose option has no range record keeps to what the
// option's key holds: 150 typed for a signed byte is kept as 127, not
// wrapped to -106; a negative number is typed as such.
TEST_F(ControlKindsTest, NumericFieldWithoutARangeKeepsToItsKey) {
  ASSERT_EQ(OptGetDescNode(ctx_, TblOptionSymbol(kdmGammaC)), nullptr) << "the sample gives it no range";
  Show(1002, 2059, kdmGammaC);
  HWND page = Open(1002);
  HWND field = Control(page, 2059);
  for (const auto& [typed, kept] : {std::pair<const char16_t*, LONG>{u"150", 127}, {u"-20", -20}}) {
    ui::TypeInto(field, typed);
    SendMessageW(field, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(static_cast<LONG>(OptGetRaw(ctx_, kdmGammaC)), kept);
  }
}

TEST_F(ControlKindsTest, ParseNumber) {
  struct Case {
    const char16_t* text;
    LONG divisor;
    LONG value;
  };
  for (const Case& c : {Case{u"12.5", 100, 1250},
                        {u"12", 100, 1200},
                        {u"12.345", 100, 1234},
                        {u"-0.5", 100, -50},
                        {u"x 42 mm", 0, 42},
                        {u"7", 10, 70},
                        {u"", 10, 0},
                        {u"abc", 1, 0},
                        {u"99999999999", 1, 0},
                        {u"2147483647", 1, 2147483647}})
    EXPECT_EQ(CtlParseNumber(ctx_, c.text, c.divisor), c.value) << std::string(c.text, c.text + 12);
  // Languages that write a decimal comma.
  OptSetRaw(ctx_, kdmLanguageID, 4);
  EXPECT_EQ(CtlParseNumber(ctx_, u"12,5", 100), 1250);
  EXPECT_EQ(CtlParseNumber(ctx_, u"12.5", 100), 1200);
}

// A text field stores each change cut to the option's size and drops outer
// blanks when it loses the focus; a password option shows stars.
TEST_F(ControlKindsTest, TextFields) {
  Show(1010, 2241, kdmUserID);
  Show(1010, 2409, kdmJOBPassword);
  HWND page = Open(1010);
  HWND user = Control(page, 2241), password = Control(page, 2409);
  EXPECT_EQ(SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0), L'*');
  // The user code takes letters and digits only: typed blanks are refused.
  ui::TypeInto(user, u" a b");
  WCHAR stored[32] = {};
  OptGetString(ctx_, OptFindKey(ctx_, kdmUserID), stored, 32);
  EXPECT_EQ(std::u16string(stored), u"ab");
  SetWindowTextW(user, TEXT(" ab "));
  OptGetString(ctx_, OptFindKey(ctx_, kdmUserID), stored, 32);
  EXPECT_EQ(std::u16string(stored), u" ab ");
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(2241, EN_KILLFOCUS), reinterpret_cast<LPARAM>(user));
  OptGetString(ctx_, OptFindKey(ctx_, kdmUserID), stored, 32);
  EXPECT_EQ(std::u16string(stored), u"ab");
  EXPECT_EQ(Text(user), u"ab");
  // More than the option holds is cut to its size (8 characters and the end).
  SetWindowTextW(user, TEXT("abcdefghijkl"));
  OptGetString(ctx_, OptFindKey(ctx_, kdmUserID), stored, 32);
  EXPECT_EQ(std::u16string(stored), u"abcdefgh");
}

// The kind table: a kind without a row is not handled; a module that takes
// an item's initialisation keeps the kind away from it; an item is
// subclassed once.
TEST_F(ControlKindsTest, KindTableDispatch) {
  EXPECT_EQ(CtlFindKind(7), nullptr);
  EXPECT_NE(CtlFindKind(kKindCheckBox), nullptr);
  HWND page = Open(1002);
  DialogItem* item = Item(1002, 2069);
  const void* saved = item->savedWindowProc;
  ASSERT_NE(saved, nullptr);
  CtlInit(ctx_, Dialog(1002), item);
  EXPECT_EQ(item->savedWindowProc, saved) << "subclassed once";
  DialogItem odd = *item;
  odd.kind = 7;
  EXPECT_EQ(CtlOnCommand(ctx_, Dialog(1002), &odd, MAKEWPARAM(2069, BN_CLICKED), 0), 0);
  record_.onMessage = [](DriverContext*, DialogDesc*, DialogItem* i, DWORD message, WPARAM) {
    return message == WM_INITDIALOG && i && i->controlId == 2070 ? 1 : 0;
  };
  DialogItem* taken = Item(1002, 2070);
  taken->savedWindowProc = nullptr;
  SendMessageW(Control(page, 2070), CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(CtlInit(ctx_, Dialog(1002), taken), 0);
  EXPECT_EQ(taken->savedWindowProc, nullptr);
  EXPECT_EQ(Count(Control(page, 2070)), 0) << "the kind's init did not run";
}

}  // namespace
}  // namespace kelptest
