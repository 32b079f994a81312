// The dialog procedure's own cases on the sample printer's pages and
// sub-dialogs: the options dialog's closing buttons and the tray combos of
// the open pages, the help button of a sub-dialog, and the hidden-function
// trigger (event 14).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/optionkeys/option_keys.h"
#include "common/storage/help_file.h"
#include "common/tables/option_ids.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/sheets/sub_dialogs.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;

class DialogProcTest : public SheetPageTest {
 protected:
  // The dialog run modal over `parent` with the user's steps.
  int Run(WORD dialog, HWND parent, const std::string& script) {
    std::string error;
    EXPECT_TRUE(ui::SetScriptText(script, &error)) << error;
    const int command = DlgOpenSubDialog(ctx_, kSubDialogMask, dialog, parent);
    EXPECT_FALSE(ui::ScriptRanDry()) << "every step found its control";
    return command;
  }
  static LRESULT Count(HWND combo) { return SendMessageW(combo, CB_GETCOUNT, 0, 0); }
};

// The installed options decide which trays and bins the pages offer: when
// the options dialog closes accepted (OK, or any button while the printer
// answers queries), the paper-source and output-tray combos of the open
// pages are filled again; a plain Cancel leaves them.
TEST_F(DialogProcTest, OptionDialogAcceptedRefillsTheTrayCombos) {
  HWND basic = Open(1002);
  ASSERT_NE(basic, nullptr);
  HWND source = Control(basic, 2007), output = Control(basic, 2066);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(output, nullptr);
  ASSERT_GT(Count(source), 0);
  ASSERT_GT(Count(output), 0);
  struct Case {
    const char* what;
    const char* script;
    UINT64 queries;  // kdmBiDirect
    bool refilled;
  } const cases[] = {
      {"ok", "ok\n", 0, true},
      {"cancel", "cancel\n", 0, false},
      {"cancel while the printer answers queries", "cancel\n", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OptSetRaw(ctx_, kdmBiDirect, c.queries);
    SendMessageW(source, CB_RESETCONTENT, 0, 0);
    SendMessageW(output, CB_RESETCONTENT, 0, 0);
    Run(1011, basic, c.script);
    EXPECT_EQ(Count(source) > 0, c.refilled);
    EXPECT_EQ(Count(output) > 0, c.refilled);
    EXPECT_EQ(ctx_->work->sheet.applied, c.refilled ? 1 : 0);
  }
  OptSetRaw(ctx_, kdmBiDirect, 0);
}

// The help button of a sub-dialog opens the help at the dialog's own topic.
TEST_F(DialogProcTest, HelpButtonOfASubDialogShowsItsTopic) {
  HWND basic = Open(1002);
  ASSERT_NE(basic, nullptr);
  const size_t before = ui::HelpCalls().size();
  Run(1012, basic, "help\ncancel\n");
  const auto calls = ui::HelpCalls();
  ASSERT_EQ(calls.size(), before + 1);
  EXPECT_EQ(calls.back().command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(calls.back().data, Dialog(1012)->helpId);
  EXPECT_NE(Dialog(1012)->helpId, 0);
  EXPECT_EQ(calls.back().file, std::u16string(reinterpret_cast<const char16_t*>(CtxGetHelpFilePath(ctx_))));
}

// A right double click with Ctrl and Shift on an item flagged as the
// hidden-function trigger sends event 14 with the dialog and the item; a
// click without both keys, or on another item, sends nothing.
TEST_F(DialogProcTest, SecretDoubleClickSendsEvent14) {
  OptSetRaw(ctx_, kdmPropertyType, 0);
  HWND version = Open(1025);
  ASSERT_NE(version, nullptr);
  DialogItem* trigger = Item(1025, 2361);
  ASSERT_NE(trigger, nullptr);
  ASSERT_NE(trigger->flags & 0x20000000u, 0u);
  DialogDesc* seenDialog = nullptr;
  DialogItem* seenItem = nullptr;
  int sent = 0;
  record_.onEvent = [&](DriverContext*, DWORD event, void* params) {
    if (event != kEventItemSecret) return 0;
    ++sent;
    const UcfDialogItemEvent* e = UcfEventParams<kEventItemSecret>(params);
    seenDialog = e->dialog;
    seenItem = e->item;
    return 0;
  };
  auto doubleClick = [&](WORD control, WPARAM keys) {
    HWND window = Control(version, control);
    RECT r{};
    GetWindowRect(window, &r);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(version, &at);
    SendMessageW(version, WM_RBUTTONDBLCLK, keys | MK_RBUTTON, MAKELPARAM(at.x, at.y));
  };
  struct Case {
    const char* what;
    WORD control;
    WPARAM keys;
    int sent;
  } const cases[] = {
      {"Ctrl and Shift", 2361, MK_CONTROL | MK_SHIFT, 1},
      {"Ctrl alone", 2361, MK_CONTROL, 0},
      {"Shift alone", 2361, MK_SHIFT, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sent = 0;
    doubleClick(c.control, c.keys);
    EXPECT_EQ(sent, c.sent);
  }
  EXPECT_EQ(seenDialog, Dialog(1025));
  EXPECT_EQ(seenItem, trigger);
  // Another item of the dialog carries no flag.
  for (SHORT i = 0; i < Dialog(1025)->itemCount; ++i) {
    DialogItem* other = &Dialog(1025)->items[i];
    if (other == trigger || !other->window || !IsWindowVisible(other->window)) continue;
    ASSERT_EQ(other->flags & 0x20000000u, 0u);
    sent = 0;
    doubleClick(other->controlId, MK_CONTROL | MK_SHIFT);
    EXPECT_EQ(sent, 0) << other->controlId;
    break;
  }
  record_.onEvent = nullptr;
}

}  // namespace
}  // namespace kelptest
