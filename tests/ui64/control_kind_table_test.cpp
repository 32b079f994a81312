// The kind table of the controls: a row with its handlers for every kind the
// dialog items use, dispatch of each step to the kind's handler, the feature
// modules' hook chain before the kind (and able to stop it), and a kind
// without a row refused with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"
#include "platform/sandbox.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/controls/control_kinds.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;

class ControlKindTableTest : public SheetPageTest {};

// The handlers each kind has: activate, init, refresh, command, message.
struct Slots {
  WORD kind;
  bool activate, init, refresh, command, message;
};
constexpr bool o = true, _ = false;
constexpr Slots kExpected[] = {
    {1, _, _, o, _, _},   {2, o, _, o, _, _},   {3, o, _, o, _, _},   {4, _, _, o, _, _},
    {5, _, _, o, _, _},   {6, _, _, o, _, _},   {21, _, o, o, o, o},  {24, _, o, o, o, o},
    {22, o, _, o, o, _},  {41, o, _, o, o, _},  {42, _, o, o, o, _},  {43, _, o, o, o, _},
    {44, _, _, o, _, _},  {45, _, _, o, _, _},  {46, _, _, o, _, _},  {47, _, o, _, o, o},
    {48, _, o, o, o, o},  {49, _, o, _, o, o},  {50, _, o, _, o, o},  {61, _, o, o, o, _},
    {62, _, o, o, o, _},  {63, _, o, o, o, o},  {23, _, o, o, _, o},  {64, _, _, o, _, _},
    {65, _, _, o, _, _},  {81, _, o, o, _, o},  {82, _, o, o, _, o},  {83, _, _, o, _, _},
    {84, _, o, o, _, o},  {85, _, o, o, _, o},  {101, _, _, o, _, _}, {102, _, _, o, _, _},
    {104, _, o, _, _, o}, {105, _, o, _, _, o},
};

TEST_F(ControlKindTableTest, EveryKindHasItsRowAndHandlers) {
  size_t count = 0;
  const ControlKind* table = CtlKindTable(&count);
  ASSERT_EQ(count, std::size(kExpected));
  for (size_t i = 0; i < count; ++i) {
    const Slots& e = kExpected[i];
    const ControlKind& row = table[i];
    SCOPED_TRACE(e.kind);
    EXPECT_EQ(row.kind, e.kind) << "table order";
    EXPECT_EQ(CtlFindKind(e.kind), &row);
    EXPECT_EQ(row.activate != nullptr, e.activate);
    EXPECT_EQ(row.init != nullptr, e.init);
    EXPECT_EQ(row.refresh != nullptr, e.refresh);
    EXPECT_EQ(row.command != nullptr, e.command);
    EXPECT_EQ(row.message != nullptr, e.message);
    EXPECT_NE(row.windowProc, nullptr);
  }
  // Every kind an item of the table names has its row.
  std::set<WORD> used;
  for (WORD d = 0; d < ctx_->dialogs->count; ++d) {
    const DialogDesc& dialog = ctx_->dialogs->records[d];
    for (SHORT i = 0; i < dialog.itemCount; ++i) used.insert(dialog.items[i].kind);
  }
  EXPECT_EQ(used.size(), 19u) << "the item table's 19 kinds";
  for (WORD kind : used) EXPECT_NE(CtlFindKind(kind), nullptr) << kind;
}

// Each step reaches the kind's handler; a module of the hook chain is asked
// first and an answer of 1 keeps the kind away.
TEST_F(ControlKindTableTest, DispatchAndTheHookChain) {
  Show(1002, 2069, opt::kdmFuncSelectScale);
  Show(1002, 2044, opt::dmColor);
  HWND page = Open(1002);
  DialogDesc* dialog = Dialog(1002);
  DialogItem* box = Item(1002, 2069);
  DialogItem* colour = Item(1002, 2044);
  HWND boxWindow = Control(page, 2069), colourWindow = Control(page, 2044);

  // Refresh: the kind shows the value; a module that takes WM_PAINT for the
  // item keeps the old state.
  OptSetRaw(ctx_, opt::kdmFuncSelectScale, 1);
  CtlRefresh(ctx_, dialog, box);
  EXPECT_EQ(IsDlgButtonChecked(page, 2069), BST_CHECKED);
  std::vector<UINT> offered;
  bool take = true;
  // The steps of the kinds (the controls' own messages pass).
  auto step = [](DWORD m) { return m == WM_PAINT || m == WM_COMMAND || m == WM_INITDIALOG; };
  record_.onMessage = [&](DriverContext*, DialogDesc*, DialogItem* i, DWORD message, WPARAM) {
    if ((i == box || i == colour) && step(message)) offered.push_back(message);
    return take && (i == box || i == colour) && step(message) ? 1 : 0;
  };
  OptSetRaw(ctx_, opt::kdmFuncSelectScale, 0);
  CtlRefresh(ctx_, dialog, box);
  EXPECT_EQ(IsDlgButtonChecked(page, 2069), BST_CHECKED) << "the module took the refresh";
  EXPECT_EQ(offered, std::vector<UINT>{WM_PAINT});

  // Command: the module's answer is the result; the kind is not called.
  SendMessageW(boxWindow, BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_EQ(CtlOnCommand(ctx_, dialog, box, MAKEWPARAM(2069, BN_CLICKED), 0), 1);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmFuncSelectScale), 0u);
  take = false;
  SendMessageW(boxWindow, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(CtlOnCommand(ctx_, dialog, box, MAKEWPARAM(2069, BN_CLICKED), 0), 1);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmFuncSelectScale), 1u) << "the kind stored the checked box";

  // Init: a module that answers WM_INITDIALOG keeps the kind's fill away.
  take = true;
  SendMessageW(colourWindow, CB_RESETCONTENT, 0, 0);
  void* saved = colour->savedWindowProc;
  colour->savedWindowProc = nullptr;
  EXPECT_EQ(CtlInit(ctx_, dialog, colour), 0);
  EXPECT_EQ(SendMessageW(colourWindow, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(colour->savedWindowProc, nullptr) << "not subclassed";
  colour->savedWindowProc = saved;
  take = false;
  CtlInit(ctx_, dialog, colour);
  EXPECT_GT(SendMessageW(colourWindow, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(colour->savedWindowProc, saved) << "subclassed once";

  // Message: WM_DRAWITEM reaches the owner-drawn combo's handler, and no
  // paint is posted for it; a hidden item gets nothing.
  DialogItem* media = Item(1002, 2064);
  ASSERT_EQ(media->kind, kKindOwnerCombo);
  DRAWITEMSTRUCT d{
      ODT_COMBOBOX,        2064, 0, ODA_DRAWENTIRE, 0, Control(page, 2064), GetDC(Control(page, 2064)),
      RECT{0, 0, 100, 16}, 0};
  EXPECT_EQ(CtlOnMessage(ctx_, dialog, media, WM_DRAWITEM, 2064, reinterpret_cast<LPARAM>(&d)), 1);
  ReleaseDC(Control(page, 2064), d.hDC);
  const WORD state = media->state;
  media->state = 1;
  offered.clear();
  record_.onMessage = [&](DriverContext*, DialogDesc*, DialogItem* i, DWORD message, WPARAM) {
    if (i == media) offered.push_back(message);
    return 0;
  };
  EXPECT_EQ(CtlOnMessage(ctx_, dialog, media, WM_DRAWITEM, 2064, reinterpret_cast<LPARAM>(&d)), 0);
  EXPECT_TRUE(offered.empty()) << "a hidden item reaches neither the modules nor the kind";
  media->state = state;
  record_.onMessage = nullptr;
}

// A kind number without a row: nothing is handled, the control keeps its
// own window procedure, and the reason names the control and the kind.
TEST_F(ControlKindTableTest, UnknownKindIsRefusedWithItsReason) {
  EXPECT_EQ(CtlFindKind(7), nullptr);
  EXPECT_EQ(CtlFindKind(0), nullptr);
  HWND page = Open(1002);
  DialogItem odd = *Item(1002, 2069);
  odd.kind = 7;
  odd.savedWindowProc = nullptr;
  const LONG_PTR before = GetWindowLongPtrW(Control(page, 2069), GWLP_WNDPROC);
  kelp::sandbox::ClearDebugOutput();
  EXPECT_EQ(CtlInit(ctx_, Dialog(1002), &odd), 0);
  EXPECT_EQ(odd.savedWindowProc, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(Control(page, 2069), GWLP_WNDPROC), before);
  EXPECT_EQ(CtlCommand(ctx_, Dialog(1002), &odd, MAKEWPARAM(2069, BN_CLICKED), 0), 0);
  EXPECT_EQ(CtlMessage(ctx_, Dialog(1002), &odd, WM_DRAWITEM, 0, 0), 0);
  CtlRefresh(ctx_, Dialog(1002), &odd);
  WCHAR reason[160] = {};
  EXPECT_GT(CtlKindRefusal(Dialog(1002), &odd, reason, 160), 0u);
  EXPECT_EQ(
      std::u16string(reason),
      u"control 2069 of dialog 1002: kind 7 is no control kind; the control is left as its template made it");
  const auto lines = kelp::sandbox::DebugOutput();
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::u16string(reason)), lines.end());
  EXPECT_EQ(CtlKindRefusal(Dialog(1002), Item(1002, 2069), reason, 160), 0u) << "a known kind";
  // A short buffer gets the reason cut, never overrun.
  WCHAR shortReason[8];
  EXPECT_EQ(CtlKindRefusal(Dialog(1002), &odd, shortReason, 8), 7u);
  EXPECT_EQ(std::u16string(shortReason), u"control");
}

}  // namespace
}  // namespace kelptest
