// Pages of the sample printer's sheets opened one at a time with the sheets'
// dialog procedure, on a context of the printer, headless: the page's
// controls bound, initialised and refreshed as in a sheet. A recorder module
// before the library's feature modules notes the events, actions and window
// messages they are offered, and answers when a test asks it to (else the
// library's modules answer as they do).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/rules/rule_ui_seams.h"
#include "common/tables/symbol_tables.h"
#include "platform/sandbox_ui.h"
#include "tests/ui64/ui_fixture.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/ucf_module_table.h"

namespace kelptest {

// What the modules were offered.
struct ModuleRecord {
  std::vector<DWORD> events;
  std::vector<WORD> actions;
  std::vector<std::pair<DWORD, WPARAM>> messages;  // window messages with their wParam
  // A test's own answers: to an event (0: none), to an action.
  std::function<int(DriverContext*, DWORD, void*)> onEvent;
  std::function<int(DriverContext*, WORD)> onAction;
  std::function<int(DriverContext*, DialogDesc*, DialogItem*, DWORD, WPARAM)> onMessage;
};
inline ModuleRecord* g_moduleRecord = nullptr;

inline int RecordEvent(DriverContext* ctx, DWORD event, void* params, void*) {
  if (!g_moduleRecord) return 0;
  g_moduleRecord->events.push_back(event);
  return g_moduleRecord->onEvent ? g_moduleRecord->onEvent(ctx, event, params) : 0;
}
inline int RecordAction(DriverContext* ctx, WORD action, void*) {
  if (!g_moduleRecord) return 0;
  g_moduleRecord->actions.push_back(action);
  return g_moduleRecord->onAction ? g_moduleRecord->onAction(ctx, action) : 0;
}
inline int RecordMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                         LPARAM, void*) {
  if (!g_moduleRecord) return 0;
  if (message >= 0x8000) g_moduleRecord->messages.emplace_back(message, wp);
  return g_moduleRecord->onMessage ? g_moduleRecord->onMessage(ctx, dialog, item, message, wp) : 0;
}

// The recorder, then the library's modules.
inline const UcfModule* ModulesWithRecorder(int* count) {
  static std::vector<UcfModule> table;
  if (table.empty()) {
    int n = 0;
    const UcfModule* own = UcfModuleTable(&n);
    table.push_back(UcfModule{0, nullptr, RecordAction, RecordMessage, RecordEvent});
    table.insert(table.end(), own, own + n);
  }
  *count = static_cast<int>(table.size());
  return table.data();
}

class SheetPageTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    kelp::sandbox::ui::Reset();
    kelp::sandbox::SetTickCount(100000);
    g_moduleRecord = &record_;
    CtxSeams().modules.table = ModulesWithRecorder;
    // The strings of the resource library, as the library's attach puts them in.
    UiResInstallSeams(CtxSeams());
    Add(u"P1");
    printer_ = OpenUse(u"P1");
    ctx_ = Build(printer_);
    ASSERT_NE(ctx_, nullptr);
    library_ = UiResLoad(ctx_);
    ASSERT_NE(library_, nullptr);
    host_ = CreateWindowExW(0, TEXT("STATIC"), TEXT("host"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    for (HWND page : pages_)
      if (IsWindow(page)) DestroyWindow(page);
    DestroyWindow(host_);
    DlgPageJoinsInUse() = DlgDefaultPageJoins();
    RuleUiSeamsInUse() = RuleDefaultUiSeams();
    g_moduleRecord = nullptr;
    ClosePrinter(printer_);
    kelp::sandbox::ui::Reset();
    UiTest::TearDown();
  }

  DialogDesc* Dialog(WORD id) { return TblFindDialog(ctx_, id); }
  DialogItem* Item(WORD dialog, WORD control) { return TblFindDialogItem(ctx_, Dialog(dialog), control); }
  // Before the first page opens: the item shows the option (as the
  // control-to-option table has it).
  void Show(WORD dialog, WORD control, WORD optionId) {
    DialogItem* item = Item(dialog, control);
    ASSERT_NE(item, nullptr) << control;
    item->uiId = TblOptionSymbol(optionId);
  }
  // The page made from its template over the host window, initialised,
  // laid out and refreshed.
  HWND Open(WORD dialogId) {
    ctx_->dialogId = dialogId;
    HWND page = CreateDialogParamW(library_, MAKEINTRESOURCEW(dialogId), host_, DlgProc,
                                   reinterpret_cast<LPARAM>(ctx_));
    EXPECT_NE(page, nullptr) << dialogId << " error " << GetLastError() << " library " << library_;
    if (page) {
      pages_.push_back(page);
      ShowWindow(page, SW_SHOW);
      kelp::sandbox::ui::Pump();
    }
    return page;
  }
  HWND Control(HWND page, int id) { return GetDlgItem(page, id); }

  ModuleRecord record_;
  HANDLE printer_ = nullptr;
  DriverContext* ctx_ = nullptr;
  HMODULE library_ = nullptr;
  HWND host_ = nullptr;
  std::vector<HWND> pages_;
};

}  // namespace kelptest
