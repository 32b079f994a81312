// The sub-dialogs of the sample printer's sheets: every sub-dialog of the
// dialog table opened over a page, a change made in it kept by OK and dropped
// by Cancel to the last byte of the settings; the dialogs the rules, the
// feature modules and the install open; the nested custom-quality sheet; the
// closing work of single dialogs; the built-in page hook's texts; the control
// sizes of owner-drawn items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/context/sub_dialog_opener.h"
#include "common/description/desc_lookups.h"
#include "common/install/install_seams.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/rules/rule_transacts.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/tables/dialog_table.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/modules/module_dialogs.h"
#include "ui64/sheets/sub_dialogs.h"
#include "ui64/sheets/value_change.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;

class SubDialogTest : public SheetPageTest {
 protected:
  void SetUp() override {
    SheetPageTest::SetUp();
    installSeams_ = InstSeamsInUse();
    fileSeams_ = SetFileSeamsInUse();
    DlgInstallSubDialogSeams();
  }
  void TearDown() override {
    CtxSetSubDialogOpener(nullptr);
    CtxSeams().sheets.commonInitHook = nullptr;
    InstSeamsInUse() = installSeams_;
    SetFileSeamsInUse() = fileSeams_;
    SheetPageTest::TearDown();
  }

  InstSeams installSeams_{};
  SetFileSeams fileSeams_{};

  std::vector<BYTE> Settings() const { return {ctx_->settings, ctx_->settings + kSettingsBlockSize}; }

  // A change as a user makes it in the open dialog: a click on its first
  // usable check box, else on a radio button that is not set; what was done.
  std::string MakeChange(WORD id) {
    DialogDesc* d = Dialog(id);
    for (WORD kind : {22, 41}) {
      for (SHORT i = 0; d && d->items && i < d->itemCount; ++i) {
        DialogItem& item = d->items[i];
        if (item.kind != kind || !item.window || !item.key) continue;
        if (!IsWindowVisible(item.window) || !IsWindowEnabled(item.window)) continue;
        if (kind == 41 && IsDlgButtonChecked(d->window, item.controlId) == BST_CHECKED) continue;
        const std::vector<BYTE> before = Settings();
        ui::Click(item.window);
        if (Settings() != before) return "click " + std::to_string(item.controlId);
      }
    }
    // A dialog without a switch of its own: a setting stored while it runs.
    OptSetRaw(ctx_, dmCopies, OptGetRaw(ctx_, dmCopies) + 1);
    return "store";
  }

  // A button of the dialog pressed as a user presses it (a dialog without the
  // button gets its command).
  static void Press(HWND dialog, int command) {
    HWND button = GetDlgItem(dialog, command);
    if (button && IsWindowVisible(button) && IsWindowEnabled(button))
      ui::Click(button);
    else
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
  }

  struct Outcome {
    int result = 0;
    std::string change;
    bool settingsKept = false;  // the settings differ from before the dialog
    bool refused = false;       // the closing button left the dialog open
  };
  // Opens the dialog over `parent`, changes it and closes it with `command`
  // (a refused close is followed by Cancel).
  Outcome Run(WORD id, HWND parent, int command, WORD mask = kSubDialogMask) {
    Outcome o;
    const std::vector<BYTE> before = Settings();
    HWND dialog = nullptr;
    ui::SetScript({[&] {
                     dialog = Dialog(id)->window;
                     o.change = MakeChange(id);
                   },
                   [&] { Press(dialog, command); },
                   [&] {
                     if (!IsWindow(dialog)) return;
                     o.refused = true;
                     PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                   }});
    o.result = DlgOpenSubDialog(ctx_, mask, id, parent);
    ui::SetScript({});
    o.settingsKept = Settings() != before;
    return o;
  }

  bool Sent(DWORD event) const {
    return std::find(record_.events.begin(), record_.events.end(), event) != record_.events.end();
  }
};

// Every modal sub-dialog of the table over the basic page: OK keeps the change
// made in it (the page shows the settings again), Cancel puts every byte of
// the settings back and tells the modules.
TEST_F(SubDialogTest, EveryModalSubDialogKeepsOrDropsItsChange) {
  HWND page = Open(1002);
  ASSERT_NE(page, nullptr);
  // OK is refused while the file the dialog names cannot be used (the
  // settings files, the colour profiles) or the preset has no name; the user
  // code's OK depends on the code provider (its own tests hold it); the password
  // inputs end with No while the confirmation does not match. (The
  // printer-data settings of the disk limit are stored for the sandbox's
  // administrator through a handle opened to manage the printer, though the
  // fixture's handle may only print.)
  const std::vector<WORD> needsFile = {1023, 1037, 4011, 4012, 1032};
  const WORD userCode = 1027;
  const std::vector<WORD> needsConfirmation = {4005, 4020, 4021};
  const DialogTable* table = ctx_->dialogs;
  int opened = 0;
  for (WORD i = 0; i < table->count; ++i) {
    const DialogDesc d = table->records[i];
    if (!(d.flags & kDialogModal)) continue;
    SCOPED_TRACE(testing::Message() << "dialog " << d.id);
    ++opened;
    const UINT64 copies = OptGetRaw(ctx_, dmCopies);
    record_.events.clear();
    const Outcome cancel = Run(d.id, page, IDCANCEL);
    EXPECT_EQ(cancel.result, IDCANCEL) << cancel.change;
    EXPECT_FALSE(cancel.settingsKept) << "Cancel restores every setting after " << cancel.change;
    EXPECT_TRUE(Sent(kEventSubDialogCancelled));
    EXPECT_EQ(ctx_->dialogId, 1002u) << "the page's dialog id comes back";
    EXPECT_EQ(OptGetRaw(ctx_, dmCopies), copies);

    record_.events.clear();
    const Outcome ok = Run(d.id, page, IDOK);
    if (std::find(needsFile.begin(), needsFile.end(), d.id) != needsFile.end()) {
      EXPECT_TRUE(ok.refused);
      EXPECT_EQ(ok.result, IDCANCEL);
      EXPECT_FALSE(ok.settingsKept);
      continue;
    }
    if (d.id == userCode) continue;
    if (std::find(needsConfirmation.begin(), needsConfirmation.end(), d.id) != needsConfirmation.end()) {
      EXPECT_EQ(ok.result, IDNO);
      EXPECT_FALSE(ok.settingsKept);
      continue;
    }
    EXPECT_FALSE(ok.refused) << ok.change;
    EXPECT_EQ(ok.result, IDOK) << ok.change;
    EXPECT_TRUE(ok.settingsKept) << "OK keeps " << ok.change;
    EXPECT_TRUE(Sent(kEventSubDialogConfirmed));
    EXPECT_EQ(Dialog(d.id)->window, nullptr) << "the closed dialog forgets its window";
  }
  EXPECT_GT(opened, 50);
}

// The custom-size dialog as the width's rule opens it from the basic page:
// OK keeps the change, the modules hear of it, the sheet's Apply is enabled
// and the page shows it; Cancel drops it.
TEST_F(SubDialogTest, RuleOpensTheCustomSizeDialog) {
  HWND page = Open(1002);
  ASSERT_NE(page, nullptr);
  OptSet(ctx_, dmPaperSize, 7256);
  // The custom paper as the sheet leaves it once chosen: its follow-ups done
  // (the source that feeds it), so that only the dialog changes settings.
  RuleSettleOptionTransacts(ctx_, 4);
  const DescOptionNode* width = DescFindOptionNode(kdmPaperFreeSizeWidth, ctx_);
  ASSERT_NE(width, nullptr);
  for (int command : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(command);
    const std::vector<BYTE> before = Settings();
    HWND dialog = nullptr;
    ui::TraceMessages(true);
    ui::SetScript({[&] {
                     dialog = ui::ActiveWindow();
                     OptSetRaw(ctx_, kdmPaperFreeSizeWidth, OptGetRaw(ctx_, kdmPaperFreeSizeWidth) + 1200);
                   },
                   [&] { Press(dialog, command); }});
    record_.events.clear();
    EXPECT_EQ(DlgRunItemAction(ctx_, Dialog(1002), width, 0), 1);
    ui::SetScript({});
    ui::TraceMessages(false);
    EXPECT_EQ(GetWindowLongPtrW(dialog, GWLP_ID), 0) << "the dialog is gone";
    EXPECT_EQ(Settings() != before, command == IDOK);
    EXPECT_EQ(Sent(kEventSubDialogConfirmed), command == IDOK);
    EXPECT_EQ(Sent(kEventSubDialogCancelled), command == IDCANCEL);
    const auto traced = ui::TracedMessages();
    const bool changed = std::any_of(traced.begin(), traced.end(), [&](const ui::MessageRecord& m) {
      return m.message == PSM_CHANGED && m.wParam == reinterpret_cast<WPARAM>(page);
    });
    EXPECT_EQ(changed, command == IDOK) << "OK enables the sheet's Apply";
    DlgClearPendingOnClose(ctx_, WM_COMMAND, IDOK, 0);
  }
}

// The status and version dialogs change nothing of the sheet: closing them
// with OK does not enable Apply.
TEST_F(SubDialogTest, StatusAndVersionLeaveTheSheetUnchanged) {
  HWND page = Open(1002);
  for (WORD id : {1020, 1025, 1012}) {
    SCOPED_TRACE(id);
    ui::TraceMessages(true);
    HWND dialog = nullptr;
    ui::SetScript({[&] { dialog = ui::ActiveWindow(); }, [&] { Press(dialog, IDOK); }});
    EXPECT_EQ(DlgOpenSubDialog(ctx_, kSubDialogMask, id, page), IDOK);
    ui::SetScript({});
    ui::TraceMessages(false);
    const auto traced = ui::TracedMessages();
    const bool changed = std::any_of(traced.begin(), traced.end(), [&](const ui::MessageRecord& m) {
      return m.message == PSM_CHANGED && m.wParam == reinterpret_cast<WPARAM>(page);
    });
    EXPECT_EQ(changed, id == 1012);
  }
}

// The read-only summaries (the presets' comment, Status, About, Locked
// Settings) open with nothing selected and their first line shown, though
// the dialog manager selects the whole text of the edit it gives the focus.
TEST_F(SubDialogTest, SummariesOpenWithNothingSelectedFromTheirFirstLine) {
  HWND page = Open(1002);
  const struct { WORD dialog, summary; } cases[] = {{1020, 2248}, {4027, 3086}, {4032, 0}, {1007, 2148}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    HWND summary = nullptr;
    bool focused = false;
    DWORD from = 1, to = 1;
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ui::SetScript({[&] {
      HWND dialog = ui::ActiveWindow();
      for (HWND child : ui::Children(dialog)) {
        const ui::WindowState w = ui::Describe(child);
        if (w.class_name == u"Edit" && (w.style & ES_MULTILINE) && (w.style & ES_READONLY) &&
            (!c.summary || w.id == c.summary))
          summary = child;
      }
      if (!summary) return;
      focused = GetFocus() == summary;
      SendMessageW(summary, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
      GetScrollInfo(summary, SB_VERT, &si);
      Press(dialog, GetDlgItem(dialog, IDOK) ? IDOK : IDCANCEL);
    }});
    DlgOpenSubDialog(ctx_, kSubDialogMask, c.dialog, page);
    ui::SetScript({});
    ASSERT_NE(summary, nullptr);
    if (c.dialog == 1020) {
      EXPECT_TRUE(focused) << "the first tab stop: the dialog manager gave it the focus";
    }
    EXPECT_EQ(from, to) << "nothing selected";
    EXPECT_EQ(si.nPos, 0) << "from the first line";
  }
}

// A dialog id the table does not have: nothing is shown, the settings and
// the current dialog are as before; the feature modules and the install open
// dialogs through their seams.
TEST_F(SubDialogTest, UnknownDialogAndTheOtherOpeners) {
  HWND page = Open(1002);
  const std::vector<BYTE> before = Settings();
  EXPECT_EQ(DlgOpenSubDialog(ctx_, kSubDialogMask, 999, page), 0);
  EXPECT_EQ(ctx_->dialogId, 1002u);
  EXPECT_EQ(Settings(), before);
  EXPECT_EQ(DlgOpenSubDialog(nullptr, kSubDialogMask, 1012, page), -1);

  HWND dialog = nullptr;
  ui::SetScript({[&] { dialog = ui::ActiveWindow(); }, [&] { Press(dialog, IDOK); }});
  EXPECT_EQ(CtxOpenSubDialog(ctx_, kSubDialogMask, 1013, page), IDOK) << "a feature module's button";
  bool cancelShown = true;
  ui::SetScript({[&] {
                   dialog = Dialog(1011)->window;
                   cancelShown = IsWindowVisible(GetDlgItem(dialog, IDCANCEL)) != FALSE;
                 },
                 [&] { Press(dialog, IDOK); }});
  EXPECT_EQ(InstSeamsInUse().subDialog(ctx_, 1011, 4), 1) << "the pack install's options dialog, confirmed";
  EXPECT_FALSE(cancelShown) << "the pack install's options dialog has no Cancel";
  EXPECT_EQ(ctx_->work->sheet.hideCancel, 0);
  ui::SetScript({[&] { dialog = Dialog(1011)->window; }, [&] { Press(dialog, IDCANCEL); }});
  EXPECT_EQ(InstSeamsInUse().subDialog(ctx_, 1011, 4), 0);
  ui::SetScript({});
  const size_t boxes = ui::MessageBoxes().size();
  ui::AnswerMessageBoxes({IDOK});
  EXPECT_EQ(InstSeamsInUse().messageBox(ctx_, 7004, MB_ICONINFORMATION), IDOK);
  ASSERT_EQ(ui::MessageBoxes().size(), boxes + 1);
  EXPECT_NE(ui::MessageBoxes().back().text.find(u"installed options"), std::u16string::npos);
  EXPECT_EQ(ui::MessageBoxes().back().caption, u"P1");
}

// The modules hear of a closed sub-dialog (34 cancelled, 35 confirmed) with
// the record of the page that opened it, from the sheets' launcher and from
// a module's own opener alike.
TEST_F(SubDialogTest, ModulesHearOfTheOpeningPage) {
  HWND page = Open(4010);
  ASSERT_NE(page, nullptr);
  std::vector<std::pair<DWORD, WORD>> heard;
  record_.onEvent = [&](DriverContext*, DWORD event, void* params) {
    if ((event == kEventSubDialogCancelled || event == kEventSubDialogConfirmed) && params) {
      const DialogDesc* parent = static_cast<UcfParentDialogEvent*>(params)->parent;
      heard.emplace_back(event, parent ? parent->id : 0);
    }
    return 0;
  };
  for (bool launcher : {true, false}) {
    SCOPED_TRACE(launcher);
    if (!launcher) DlgPageJoinsInUse().openSubDialog = nullptr;
    for (int command : {IDCANCEL, IDOK}) {
      heard.clear();
      HWND dialog = nullptr;
      ui::SetScript({[&] { dialog = ui::ActiveWindow(); },
                     [&] { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0); }});
      if (launcher)
        DlgOpenSubDialog(ctx_, kSubDialogMask, 1013, page);
      else
        UcfRunSubDialog(ctx_, 1013, page);
      ui::SetScript({});
      ASSERT_FALSE(heard.empty());
      EXPECT_EQ(heard.front().first, command == IDOK ? kEventSubDialogConfirmed : kEventSubDialogCancelled);
      for (const auto& [event, id] : heard) EXPECT_EQ(id, 4010) << event;
    }
  }
}

// A page of the custom-quality sheet opens the nested sheet of all its
// pages, captioned with string 5001 and starting on the page asked for;
// Cancel drops what changed on any of them.
TEST_F(SubDialogTest, CustomQualityPagesOpenAsANestedSheet) {
  HWND page = Open(1006);
  ASSERT_NE(page, nullptr);
  HWND sheet = nullptr;
  bool isSheet = false;
  std::u16string title;
  std::vector<std::u16string> tabs;
  int current = -1;
  const std::vector<BYTE> before = Settings();
  ui::SetScript({[&] {
                   sheet = ui::ActiveWindow();
                   isSheet = ui::IsPropertySheet(sheet);
                   auto state = ui::Describe(sheet);
                   title = state.text;
                   for (HWND child : ui::Children(sheet))
                     if (ui::Describe(child).class_name == u"SysTabControl32") {
                       auto tab = ui::Describe(child);
                       tabs = tab.items;
                       current = tab.selection;
                     }
                   OptSetRaw(ctx_, dmCopies, OptGetRaw(ctx_, dmCopies) + 1);
                 },
                 [&] { PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); }});
  const int result = DlgOpenSubDialog(ctx_, kSubDialogMask, 1038, page);
  ui::SetScript({});
  EXPECT_TRUE(isSheet);
  EXPECT_NE(title.find(u"Custom Quality"), std::u16string::npos) << std::string(title.begin(), title.end());
  EXPECT_EQ(tabs.size(), 4u);
  EXPECT_EQ(current, 1) << "1038 is the second page of the custom-quality sheet";
  EXPECT_LE(result, 0);
  EXPECT_EQ(Settings(), before);
}

// The closing work of single dialogs: the image stamp and the form overlay
// keep their dialog open while the file they name cannot be used, with
// message 10043; the custom size's Cancel drops the edited sizes.
TEST_F(SubDialogTest, ClosingWorkOfSingleDialogs) {
  HWND page = Open(1003);
  for (WORD id : {1023, 1037}) {
    SCOPED_TRACE(id);
    const size_t boxes = ui::MessageBoxes().size();
    const Outcome o = Run(id, page, IDOK);
    EXPECT_TRUE(o.refused);
    ASSERT_GT(ui::MessageBoxes().size(), boxes);
    EXPECT_NE(ui::MessageBoxes()[boxes].text.find(u"bitmap"), std::u16string::npos);
    EXPECT_EQ(ui::MessageBoxes()[boxes].caption, u"P1");
  }
}

// The built-in hook sets the feed texts of the options page by the machine's
// feed and the stamp text of the layout page while the overlay is allowed.
TEST_F(SubDialogTest, CommonHookSetsThePageTexts) {
  auto text = [](HWND page, int id) {
    WCHAR buffer[256] = {};
    GetDlgItemTextW(page, id, buffer, 256);
    return std::u16string(buffer);
  };
  for (UINT64 feed : {0, 1}) {
    SCOPED_TRACE(feed);
    OptSetRaw(ctx_, kdmMachineTypeFeed, feed);
    HWND page = Open(1011);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(text(page, 2173), feed == 0 ? u"Long-edge feed" : u"Short-edge feed");
    EXPECT_EQ(text(page, 2175), feed == 0 ? u"Short-edge feed" : u"Long-edge feed");
    DestroyWindow(page);
  }
  HWND layout = Open(1003);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(text(layout, 2088), u"Stamp or overlay");
  EXPECT_EQ(DlgCommonInitHook(ctx_, Dialog(1003), nullptr, WM_PAINT), 0);
  EXPECT_EQ(DlgCommonInitHook(nullptr, nullptr, nullptr, 101), 0) << "the document start's call does nothing";
}

// The owner-drawn items take their size from the control-size table; other
// controls are measured by their kinds.
TEST_F(SubDialogTest, MeasureItemFromTheControlSizeTable) {
  struct Case {
    UINT control;
    BOOL listed;
    UINT width, height;
  };
  for (const Case& c : {Case{2001, TRUE, 108, 107}, Case{2085, TRUE, 77, 78}, Case{2134, TRUE, 42, 42},
                        Case{1121, TRUE, 5, 6}, Case{4242, FALSE, 5, 6}}) {
    SCOPED_TRACE(c.control);
    MEASUREITEMSTRUCT m{};
    m.CtlID = c.control;
    m.itemWidth = 5;
    m.itemHeight = 6;
    EXPECT_EQ(DlgMeasureItem(&m), c.listed);
    EXPECT_EQ(m.itemWidth, c.width);
    EXPECT_EQ(m.itemHeight, c.height);
  }
}

}  // namespace
}  // namespace kelptest
