// The preset page's buttons and list on the sample printer: the change
// button's sheet of the detail pages and what its OK offers, the stamp
// checked again after a cancelled change, the list's shortcut menu, the
// repeated name the maintenance dialog tells through its message, the first
// preset in the save dialog, and a loaded file whose own settings file
// cannot be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/lists/list_keys.h"
#include "common/lists/presets.h"
#include "common/lists/stamps.h"
#include "common/modules/preset_list_keys.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/data_folder.h"
#include "common/rules/control_state.h"
#include "common/settingsfiles/settings_file.h"
#include "common/sys/printer_facts.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"
#include "tests/ui64/module_pages_fixture.h"
#include "ui64/sheets/page_refresh.h"

namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;
using kelptest::ModulePagesTest;

constexpr UINT64 kFirstPreset = 119;

class PresetPageTest : public ModulePagesTest {
 protected:
  void SetUp() override {
    ModulePagesTest::SetUp();
    ASSERT_EQ(ListGetPresetCount(ctx_), 0);
    Append(3);
  }
  void Append(int n) {
    for (int i = 0; i < n; ++i) {
      const std::string name = "Preset " + std::to_string(ListGetPresetCount(ctx_));
      const std::u16string wide(name.begin(), name.end());
      UcfPresetAppend(ctx_, TEXT(""), reinterpret_cast<const WCHAR*>(wide.c_str()), TEXT(""));
      const int slot = ListGetPresetCount(ctx_) - 1;
      ASSERT_TRUE(ListEnsurePresetFileName(ctx_, slot));
      ListSavePresetFile(ctx_, slot);
    }
  }
  // The file of preset n marked read-only for the printer.
  void MarkReadOnly(int n) {
    const std::string key = "PresetList" + std::to_string(n);
    const std::u16string file = Ini(Section(), std::u16string(key.begin(), key.end()));
    ASSERT_FALSE(file.empty());
    SysIniWriteString(CtxGetPrinterName(ctx_), TEXT("Readonly"), TEXT("1"),
                      reinterpret_cast<const WCHAR*>(file.c_str()));
    ASSERT_EQ(ListIsPresetWritable(ctx_, n), 0);
  }
  static void Click(HWND page, WORD id) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
  }
  static void CancelSheet() { PostMessageW(ui::ActiveWindow(), PSM_PRESSBUTTON, PSBTN_CANCEL, 0); }
};

// The change button opens the detail pages as a sheet of their own on the
// layout page; its OK saves as a new preset, overwrites the one in force, or
// offers both, by what the preset in force allows. Cancelled, the list is as
// it was and no offer is left behind.
TEST_F(PresetPageTest, ChangeButtonOffersWhatThePresetAllows) {
  struct Case {
    const char* what;
    UINT64 preset;
    bool readOnly;
    int presets;
    bool saveAsNew, overwrite;
  };
  const Case cases[] = {
      {"a writable preset", kFirstPreset + 1, false, 3, true, true},
      {"a read-only preset", kFirstPreset + 2, true, 3, true, false},
      {"no preset in force", 118, false, 3, true, false},
      {"a writable preset of a full list", kFirstPreset + 1, false, 16, false, true},
  };
  HWND page = Open(1001);
  ASSERT_NE(page, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.readOnly) MarkReadOnly(2);
    Append(c.presets - ListGetPresetCount(ctx_));
    OptSet(ctx_, kdmPresetNo, c.preset);
    const int count = ListGetPresetCount(ctx_);
    bool saveAsNew = false, overwrite = false;
    WORD first = 0;
    size_t pages = 0;
    ui::SetScript({[&] {
                     HWND sheet = ui::ActiveWindow();
                     saveAsNew = GetDlgItem(sheet, kCmdSaveNewPreset) != nullptr;
                     overwrite = GetDlgItem(sheet, kCmdOverwritePreset) != nullptr;
                     pages = ui::Describe(GetDlgItem(sheet, 0x3020)).items.size();
                     const DialogDesc* shown = TblFindDialogByHwnd(ctx_, ui::CurrentPage(sheet));
                     first = shown ? shown->id : 0;
                   },
                   CancelSheet});
    Click(page, 2003);
    EXPECT_FALSE(ui::ScriptRanDry());
    EXPECT_EQ(saveAsNew, c.saveAsNew);
    EXPECT_EQ(overwrite, c.overwrite);
    EXPECT_EQ(first, 1003) << "the sheet starts on the layout page";
    EXPECT_EQ(pages, 5u) << "1002, 1003, 1004, 1042, 1005";
    EXPECT_EQ(ListGetPresetCount(ctx_), count);
    EXPECT_EQ(ctx_->work->changeWord & 0xC0000000u, 0u);
  }
}

// After a cancelled change the stamp in force is loaded again from the list
// (the sheet may have changed it there); a stamp no longer in the list
// switches the watermark off. (No preset in force: with one, the page's
// command reloads it afterwards.)
TEST_F(PresetPageTest, CancelledChangeChecksTheStampAgain) {
  HWND page = Open(1001);
  ASSERT_NE(page, nullptr);
  // Two text stamps in the list.
  ListSetStampCount(ctx_, 2);
  for (int n = 0; n < 2; ++n) {
    OptSetRaw(ctx_, kdmWmKind, 1);
    OptSetString(ctx_, OptFindKey(ctx_, wdmWmChar), n == 0 ? TEXT("FIRST") : TEXT("SECOND"));
    ListSaveStamp(ctx_, n);
  }
  const int stamps = ListGetStampCount(ctx_);
  ASSERT_EQ(stamps, 2);
  ListLoadStamp(ctx_, 1);
  WCHAR stored[64] = {};
  OptGetString(ctx_, OptFindKey(ctx_, wdmWmChar), stored, 64);
  struct Case {
    UINT64 on, id;
    UINT64 wantOn, wantId;
    bool reloaded;
  };
  for (const Case& c :
       {Case{1, 1, 1, 1, true}, Case{1, static_cast<UINT64>(stamps), 0, 0, false}, Case{0, 1, 0, 0, false}}) {
    SCOPED_TRACE(c.id);
    ListLoadStamp(ctx_, 1);
    OptSet(ctx_, kdmPresetNo, 118);
    OptSetRaw(ctx_, kdmFuncSelectWaterMark, c.on);
    OptSetRaw(ctx_, kdmWmID, c.id);
    OptSetString(ctx_, OptFindKey(ctx_, wdmWmChar), TEXT("edited"));
    ui::SetScript({CancelSheet});
    Click(page, 2003);
    EXPECT_EQ(OptGetRaw(ctx_, kdmFuncSelectWaterMark), c.wantOn);
    EXPECT_EQ(OptGetRaw(ctx_, kdmWmID), c.wantId);
    WCHAR text[64] = {};
    OptGetString(ctx_, OptFindKey(ctx_, wdmWmChar), text, 64);
    EXPECT_EQ(lstrcmpW(text, stored) == 0, c.reloaded) << Text(reinterpret_cast<const char16_t*>(text));
  }
}

// A right click selects the entry under the mouse and shows the list's
// menu: maintenance, then change, each greyed while its button is; a chosen
// entry clicks its button, a greyed one cannot be chosen.
TEST_F(PresetPageTest, ListMenuOffersTheButtons) {
  HWND page = Open(1001);
  ASSERT_NE(page, nullptr);
  HWND list = Control(page, 2001);
  ASSERT_NE(list, nullptr);
  RECT entry{};
  ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&entry)), LB_ERR);
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  const auto rightClick = [&] {
    ui::Wait(1000);  // not a double click
    ui::MouseDown(list, entry.left + 4, entry.top + 2, MK_RBUTTON);
    ui::MouseUp(list, entry.left + 4, entry.top + 2, MK_RBUTTON);
  };

  // Dismissed: the entry under the mouse is clicked, the menu shows both
  // entries enabled.
  ui::AnswerPopupMenu(0);
  ui::TraceMessages(true);
  rightClick();
  ui::TraceMessages(false);
  const auto traced = ui::TracedMessages();
  const auto down = std::find_if(traced.begin(), traced.end(), [&](const ui::MessageRecord& m) {
    return m.hwnd == list && m.message == WM_LBUTTONDOWN;
  });
  ASSERT_NE(down, traced.end()) << "a left click on the entry under the mouse";
  EXPECT_EQ(GET_Y_LPARAM(down->lParam), entry.top + 2);
  EXPECT_TRUE(std::any_of(down, traced.end(), [&](const ui::MessageRecord& m) {
    return m.hwnd == list && m.message == WM_LBUTTONUP;
  }));
  ASSERT_FALSE(ui::PopupMenus().empty());
  auto shown = ui::PopupMenus().back();
  ASSERT_EQ(shown.entries.size(), 2u);
  EXPECT_EQ(shown.entries[0].id, 20003u);
  EXPECT_EQ(shown.entries[1].id, 20002u);
  EXPECT_FALSE(shown.entries[0].grayed);
  EXPECT_FALSE(shown.entries[1].grayed);
  EXPECT_EQ(shown.chosen, 0u);

  // Maintenance chosen: its dialog opens (and is closed).
  ui::AnswerPopupMenu(20003);
  bool maintenance = false;
  ui::SetScript({[&] {
                   const DialogDesc* open = TblFindDialogByHwnd(ctx_, ui::ActiveWindow());
                   maintenance = open && open->id == 1007;
                 },
                 [] { ui::Click(ui::Control(8)); }});
  rightClick();
  ui::Pump();
  EXPECT_EQ(ui::PopupMenus().back().chosen, 20003u);
  EXPECT_TRUE(maintenance);

  // The change button greyed (its state as the rules give it): its entry
  // too, and choosing it does nothing.
  record_.onEvent = [](DriverContext*, DWORD event, void* params) {
    auto* block = static_cast<ItemStateEvent*>(params);
    if (event != kEventItemEnableState || !block || !block->item || block->item->controlId != 2003) return 0;
    block->item->state =
        static_cast<WORD>((block->item->state & ~kItemEnableStateMask) | (1u << kItemEnableStateShift));
    block->answer = 1;
    return 1;
  };
  PageRefresh(ctx_, Dialog(1001), TRUE);
  ASSERT_FALSE(IsWindowEnabled(Control(page, 2003)));
  ui::SetScript({});
  ui::AnswerPopupMenu(20002);
  rightClick();
  ui::Pump();
  shown = ui::PopupMenus().back();
  EXPECT_TRUE(shown.entries[1].grayed);
  EXPECT_EQ(shown.chosen, 0u);
}

// The utility button asks the print-notification module first what the
// printer can notify: without the module (none in the sandbox's system
// folder) the printer can notify nothing.
TEST_F(PresetPageTest, UtilityButtonAsksThePrintNotificationModule) {
  HWND page = Open(1001);
  ASSERT_NE(page, nullptr);
  OptSetRaw(ctx_, kdmSupportFunc2SelectJobComplete, 1);
  OptSetRaw(ctx_, kdmSupportFunc2SelectJobErr, 1);
  Click(page, 3010);
  EXPECT_EQ(OptGetRaw(ctx_, kdmSupportFunc2SelectJobComplete), 0u);
  EXPECT_EQ(OptGetRaw(ctx_, kdmSupportFunc2SelectJobErr), 0u);
}

// Two presets of one name: closing the maintenance dialog keeps it open and
// the search's message (0x8004, the later preset's index) tells the user and
// selects it; renamed, the dialog closes.
TEST_F(PresetPageTest, RepeatedNameIsToldThroughTheMaintenanceMessage) {
  SysIniWriteString(CtxGetPrinterSection(ctx_), TEXT("PresetList2Name"), TEXT("Preset 1"),
                    CtxGetModelIniPath(ctx_));
  const size_t boxes = ui::MessageBoxes().size();
  int selected = -1;
  ui::SetScript({[] { ui::Click(ui::Control(8)); },
                 [&] { selected = static_cast<int>(SendMessageW(ui::Control(2139), LB_GETCURSEL, 0, 0)); },
                 [] { ui::TypeInto(ui::Control(2145), u"Preset 2"); }, [] { ui::Key(VK_TAB); },
                 [] { ui::Click(ui::Control(8)); }});
  UcfRunSubDialog(ctx_, 1007, host_);
  EXPECT_FALSE(ui::ScriptRanDry()) << "the dialog closed after the rename";
  const auto texts = BoxesSince(boxes);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], String(10052));
  EXPECT_EQ(selected, 2);
  EXPECT_NE(std::find(record_.messages.begin(), record_.messages.end(), std::pair<DWORD, WPARAM>{0x8004, 2}),
            record_.messages.end());
  EXPECT_EQ(Ini(Section(), u"PresetList2Name"), u"Preset 2");
}

// The entries of the preset lists read as their cells show them: the
// preset's name (what a screen reader reads), a preset without one by its
// number.
TEST_F(PresetPageTest, ListEntriesAreThePresetsNames) {
  SysIniWriteString(CtxGetPrinterSection(ctx_), TEXT("PresetList1Name"), TEXT("Handout"),
                    CtxGetModelIniPath(ctx_));
  SysIniWriteString(CtxGetPrinterSection(ctx_), TEXT("PresetList2Name"), TEXT(""), CtxGetModelIniPath(ctx_));
  const auto entries = [](HWND list) {
    std::vector<std::u16string> texts;
    const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      WCHAR text[128] = {};
      if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) < 128)
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      texts.push_back(reinterpret_cast<const char16_t*>(text));
    }
    return texts;
  };
  const std::vector<std::u16string> want = {u"Preset 0", u"Handout",
                                            String(static_cast<WORD>(kFirstPreset + 2))};
  EXPECT_EQ(want[2], u"Preset 3");
  HWND page = Open(1001);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(entries(Control(page, 2001)), want);
  std::vector<std::u16string> maintained;
  ui::SetScript({[&] {
    maintained = entries(ui::Control(2139));
    ui::Click(ui::Control(8));
  }});
  UcfRunSubDialog(ctx_, 1007, host_);
  EXPECT_EQ(maintained, want);
}

// The first preset's name in the save dialog: refused while its file is
// read-only (as the installed standard preset's is); while it is the user's
// own (the first preset saved on a printer that had none), the settings go
// into it, as into any other preset of that name.
TEST_F(PresetPageTest, SaveDialogTakesTheFirstPresetByItsFile) {
  HWND basic = Open(1002);
  ASSERT_NE(basic, nullptr);
  for (bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly);
    if (readOnly)
      MarkReadOnly(0);
    else
      SysIniWriteString(CtxGetPrinterName(ctx_), TEXT("Readonly"), TEXT("0"),
                        reinterpret_cast<const WCHAR*>(Ini(Section(), u"PresetList0").c_str()));
    OptSetRaw(ctx_, kdmFuncSelectDuplex, 1);
    OptSet(ctx_, kdmPresetNo, 118);
    const size_t before = ui::MessageBoxes().size();
    std::string error;
    ASSERT_TRUE(
        ui::SetScriptText("type 2452 Preset 0\nok\n" + std::string(readOnly ? "cancel\n" : ""), &error));
    SendMessageW(basic, WM_COMMAND, kCmdSaveNewPreset, 0);
    const auto texts = BoxesSince(before);
    EXPECT_EQ(ListGetPresetCount(ctx_), 3);
    OptSetRaw(ctx_, kdmFuncSelectDuplex, 0);
    ListLoadPresetSlot(ctx_, 0);
    if (readOnly) {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0], String(10024));
      EXPECT_EQ(OptGetRaw(ctx_, kdmFuncSelectDuplex), 0u) << "the first preset as it was";
    } else {
      EXPECT_TRUE(texts.empty()) << Text(texts[0]);
      EXPECT_EQ(OptGetRaw(ctx_, kdmFuncSelectDuplex), 1u) << "the settings saved into it";
    }
  }
}

// A settings file loaded in the maintenance dialog whose own settings file
// cannot be made (every name the data folder offers is taken by a folder):
// the user is told and the list does not grow.
TEST_F(PresetPageTest, PresetFileThatCannotBeMadeIsTold) {
  CreateDirectoryW(TEXT("C:\\kst"), nullptr);
  ASSERT_NE(SetFileSave(TEXT("C:\\kst\\a.kst"), 0, ctx_), 0);
  WCHAR folder[MAX_PATH] = {};
  ASSERT_NE(SysGetDataFolder(folder, MAX_PATH, ctx_), 0u);
  for (int i = 0; i < 100; ++i) {
    WCHAR path[MAX_PATH];
    wsprintfW(path, TEXT("%s\\user%04d.kst"), folder, i);
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(path, nullptr);
  }
  SetIni(Section(), u"OpenFilePath", u"C:\\kst");
  const int count = ListGetPresetCount(ctx_);
  const size_t boxes = ui::MessageBoxes().size();
  ui::SetScript({[] { ui::AnswerFileDialog(u"C:\\kst\\a.kst"); }, [] { ui::Click(ui::Control(2142)); },
                 [] { ui::Click(ui::Control(8)); }});
  UcfRunSubDialog(ctx_, 1007, host_);
  EXPECT_EQ(ListGetPresetCount(ctx_), count);
  const auto texts = BoxesSince(boxes);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find(u"cannot be created"), std::u16string::npos) << Text(texts[0]);
}

}  // namespace
