// The document and printer sheets of the sample printer as the printing system
// shows them: through DocumentPropertiesW with DM_IN_PROMPT and through
// PrinterProperties, on the common property-sheet service's stand-in, driven
// by a user script: every page made from its template in table order, OK
// committing the device mode and Cancel leaving it; the sheet callbacks'
// reasons one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/context/host_windows.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/environment_bytes.h"
#include "common/install/install_modes.h"
#include "common/lists/list_keys.h"
#include "common/lists/presets.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/data_folder.h"
#include "common/storage/sheet_commit.h"
#include "common/tables/dialog_table.h"
#include "common/tables/settings_layout.h"
#include "common/tables/table_root.h"
#include "common/valuemap/option_choices.h"
#include "platform/sandbox_ui.h"
#include "tests/support/build_paths.h"
#include "tests/support/wide_text.h"
#include "tests/ui64/ui_fixture.h"
#include "ui64/docprops/property_sheets.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/sheet_pages.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;
constexpr int kTabControl = 0x3020;

// The controls of each dialog template, as the UI designer lists them.
std::map<int, std::vector<int>> DesignedControls() {
  std::ifstream in(SourceDir() + "/models/uires/dialogs.txt");
  std::map<int, std::vector<int>> controls;
  std::string line;
  int dialog = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string word;
    if (!(fields >> word)) continue;
    if (word == "DIALOG")
      fields >> dialog;
    else if (dialog)
      controls[dialog].push_back(std::stoi(word));
  }
  return controls;
}

// The dialog whose template a page was made from: the one all of whose
// controls the page holds, and as many as the page has.
int DialogOfPage(HWND page) {
  static const std::map<int, std::vector<int>> designed = DesignedControls();
  // The page's controls (a label of the page's own, which no item of the
  // tables is, has the template's id for such a static).
  size_t held = 0;
  for (HWND child : ui::Children(page)) {
    const int id = GetDlgCtrlID(child);
    held += id != -1 && id != 0xFFFF ? 1 : 0;
  }
  for (const auto& [dialog, controls] : designed) {
    if (controls.size() != held) continue;
    bool all = true;
    for (int id : controls) all = all && GetDlgItem(page, id) != nullptr;
    if (all) return dialog;
  }
  return 0;
}

HWND SheetButton(int id) { return GetDlgItem(ui::ActiveWindow(), id); }

class PropertySheetTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ui::Reset();
    kelp::sandbox::SetTickCount(100000);
    std::filesystem::copy_file(BinaryDir() + "/standins/compstui.so",
                               kelp::sandbox::HostPath(u"C:\\Windows\\system32") + "/compstui.dll",
                               std::filesystem::copy_options::overwrite_existing);
    Add(u"P1");
    printer_ = OpenUse(u"P1");
  }
  void TearDown() override {
    ClosePrinter(printer_);
    ui::Reset();
    UiTest::TearDown();
  }

  // Script steps that visit every page of the active sheet and note which
  // dialog each shows (by the first control of its template).
  void VisitPages(size_t pages, std::vector<int>* shown) {
    for (size_t i = 0; i < pages; ++i) {
      ui::AddStep([i] { ui::SelectTab(ui::Control(kTabControl), static_cast<int>(i)); });
      ui::AddStep([shown] { shown->push_back(DialogOfPage(ui::CurrentPage(ui::ActiveWindow()))); });
    }
  }

  // DocumentPropertiesW with DM_IN_PROMPT as an application calls it.
  LONG Prompt(Devmode& out, Devmode* in) {
    std::u16string n = u"P1";
    const DWORD mode = DM_IN_PROMPT | DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0);
    return DocumentPropertiesW(nullptr, printer_, n.data(), Dm(out), in ? Dm(*in) : nullptr, mode);
  }

  // The printer's stored preset list, read by a new context: how many, and
  // the name of one.
  int StoredPresets() {
    DriverContext* ctx = Build(printer_);
    return ctx ? ListGetPresetCount(ctx) : -1;
  }
  std::u16string StoredPresetName(int slot) {
    DriverContext* ctx = Build(printer_);
    WCHAR key[kListKeyChars], name[64] = {};
    ListMakePresetKey(key, slot, kListKeyName);
    if (ctx) ListReadValue(ctx, key, name, 64);
    return reinterpret_cast<const char16_t*>(name);
  }

  HANDLE printer_ = nullptr;
};

TEST_F(PropertySheetTest, DocumentSheetShowsItsEightPagesAndOkCommits) {
  Devmode in = Document(u"P1");
  ASSERT_EQ(in.size(), 1236u);
  Dm(in)->dmCopies = 7;
  Dm(in)->dmFields |= DM_COPIES;
  std::vector<std::u16string> tabs;
  std::u16string title;
  ui::AddStep([&] {
    title = ui::Describe(ui::ActiveWindow()).text;
    tabs = ui::Describe(ui::Control(kTabControl)).items;
  });
  std::vector<int> shown;
  VisitPages(8, &shown);
  ui::AddStep([] { ui::Click(SheetButton(IDOK)); });
  Devmode out(1236, 0);
  EXPECT_EQ(Prompt(out, &in), IDOK);
  EXPECT_FALSE(ui::ScriptRanDry());
  EXPECT_EQ(shown, (std::vector<int>{1001, 1002, 1003, 1004, 1042, 1005, 1006, 1010}));
  EXPECT_EQ(tabs.size(), 8u);
  EXPECT_NE(title.find(u"P1"), std::u16string::npos);
  EXPECT_TRUE(DmIsPrivateValidIn(out.data(), out.size()));
  EXPECT_EQ(Public(out).dmCopies, 7) << "the caller's copies came through the sheet";
}

// The commit of an accepted sheet runs once, on the first page that was
// initialised, however many pages the user visited; a cancelled sheet commits
// nothing.
std::vector<DWORD> g_jobWrites;
TEST_F(PropertySheetTest, OnlyTheFirstPageCommits) {
  StoreCommitSeamsInUse().jobCtlWrite = [](DriverContext*, DWORD mask) { g_jobWrites.push_back(mask); };
  g_jobWrites.clear();
  std::vector<int> shown;
  VisitPages(8, &shown);
  ui::AddStep([] { ui::Click(SheetButton(IDOK)); });
  Devmode out(1236, 0);
  EXPECT_EQ(Prompt(out, nullptr), IDOK);
  EXPECT_EQ(g_jobWrites, std::vector<DWORD>{kJobItemsDocument});
  g_jobWrites.clear();
  VisitPages(3, &shown);
  ui::AddStep([] { ui::Click(SheetButton(IDCANCEL)); });
  EXPECT_EQ(Prompt(out, nullptr), IDCANCEL);
  EXPECT_TRUE(g_jobWrites.empty());
  StoreCommitSeamsInUse() = StoreDefaultCommitSeams();
}

// A sub-dialog run with the one dialog procedure: its closing buttons end it
// with the sheet's acceptance set, unless an alert of a field is pending.
TEST_F(PropertySheetTest, SubDialogClosingButtons) {
  DriverContext* ctx = Build(printer_);
  ASSERT_NE(ctx, nullptr);
  HMODULE library = UiResLoad(ctx);
  ASSERT_NE(library, nullptr);
  constexpr WORD kRotation = 1012;
  struct Case {
    const char* what;
    std::vector<ui::Step> steps;
    INT_PTR result;
    LONG applied;
  };
  const std::vector<Case> cases = {
      {"ok", {[] { ui::Click(ui::Control(IDOK)); }}, IDOK, 1},
      {"cancel", {[] { ui::Click(ui::Control(IDCANCEL)); }}, IDCANCEL, 0},
      {"escape", {[] { ui::Key(VK_ESCAPE); }}, IDCANCEL, 0},
      {"ok while an alert is pending stays open",
       {[] {
          // A field that lost the focus to OK found a fault: its alert is
          // queued when OK's command arrives.
          HWND dialog = ui::ActiveWindow();
          PostMessageW(dialog, 0x8001, IDOK, 0);
          EXPECT_EQ(SendMessageW(dialog, WM_COMMAND, IDOK, 0), 0);
        },
        [] { ui::Click(ui::Control(IDCANCEL)); }},
       IDCANCEL,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ctx->work->sheet.applied = 5;
    ctx->dialogId = kRotation;
    ui::SetScript(c.steps);
    const INT_PTR r = DialogBoxParamW(library, MAKEINTRESOURCEW(kRotation), nullptr, DlgProc,
                                      reinterpret_cast<LPARAM>(ctx));
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(ctx->work->sheet.applied, c.applied);
    EXPECT_FALSE(ui::ScriptRanDry());
    EXPECT_EQ(TblFindDialog(ctx, kRotation)->window, nullptr) << "the dialog's window is forgotten";
  }
  EXPECT_EQ(ctx->work->sheet.firstPageId, kRotation);
}

TEST_F(PropertySheetTest, CancelLeavesTheCallersDeviceModeAlone) {
  Devmode in = Document(u"P1");
  ui::AddStep([] { ui::SelectTab(ui::Control(kTabControl), 3); });
  ui::AddStep([] { ui::Click(SheetButton(IDCANCEL)); });
  Devmode out(1236, 0xAB);
  EXPECT_EQ(Prompt(out, &in), IDCANCEL);
  EXPECT_EQ(out, Devmode(1236, 0xAB));
  // A user who closes the sheet with Escape cancels too.
  ui::AddStep([] { ui::Key(VK_ESCAPE); });
  EXPECT_EQ(Prompt(out, nullptr), IDCANCEL);
  EXPECT_EQ(out, Devmode(1236, 0xAB));
}

TEST_F(PropertySheetTest, PrinterSheetShowsItsFourPagesAndAnswersByHowItClosed) {
  std::vector<int> shown;
  VisitPages(4, &shown);
  ui::AddStep([] { ui::Click(SheetButton(IDOK)); });
  EXPECT_TRUE(PrinterProperties(nullptr, printer_));
  EXPECT_EQ(shown, (std::vector<int>{1011, 1009, 1008, 1015}));
  ui::AddStep([] { ui::Click(SheetButton(IDCANCEL)); });
  EXPECT_FALSE(PrinterProperties(nullptr, printer_));
}

// The pack install after a settings package runs inside the printer sheet's
// commit: an Apply refreshes the presets at once, and the commits of OK and
// of the sheet's end do not refresh them again.
TEST_F(PropertySheetTest, ApplyRunsThePackInstallInTheCommitOnce) {
  HANDLE admin = OpenUse(u"P1", PRINTER_ALL_ACCESS);
  DriverContext* ctx = Build(admin);
  ASSERT_NE(ctx, nullptr);
  const std::u16string ini = U16(CtxGetModelIniPath(ctx));
  const std::u16string section = U16(CtxGetPrinterSection(ctx));
  const std::u16string package = kelp::sandbox::DriverDirectory() + u"\\KC52DEF.ksb";
  auto put = [&](const char16_t* key, const std::u16string& value) {
    WritePrivateProfileStringW(Wide(section.c_str()), Wide(key), Wide(value.c_str()), Wide(ini.c_str()));
  };
  auto get = [&](const char16_t* key) {
    WCHAR text[64] = {};
    GetPrivateProfileStringW(Wide(section.c_str()), Wide(key), TEXT(""), text, 64, Wide(ini.c_str()));
    return U16(text);
  };
  ASSERT_TRUE(CopySampleFamily());
  ASSERT_TRUE(CtxCreateDataFolder(ctx));
  // The duplex unit, which the double-sided default preset asks for.
  OptSetRaw(ctx, opt::kdmSourceOptionTypeDuplex, 1);
  ASSERT_TRUE(StoreSavePrinterSection(admin, ctx));
  put(u"PackInstallDone", u"1");
  put(u"DefaultKst", package);
  InstInstallListedFiles(ctx, 0);
  ASSERT_NE(get(u"PresetRefresh"), u"1");

  // The section holds no preset list yet: the sheet gives it the installed
  // lists when it opens, and the Apply's pack install adds the package's.
  std::u16string refreshAtApply;
  std::vector<std::u16string> presets;
  ui::AddStep([] { SendMessageW(ui::ActiveWindow(), PSM_APPLY, 0, 0); });
  ui::AddStep([&] {
    refreshAtApply = get(u"PresetRefresh");
    for (int k = 0; k < 32; ++k) {
      const std::string digits = std::to_string(k);
      const std::u16string key = u"PresetList" + std::u16string(digits.begin(), digits.end()) + u"Name";
      if (const std::u16string name = get(key.c_str()); !name.empty()) presets.push_back(name);
    }
    // The user's own list from now on: a refresh would add the defaults back.
    put(u"Count", u"0");
  });
  ui::AddStep([] { ui::Click(SheetButton(IDOK)); });
  EXPECT_TRUE(PrinterProperties(nullptr, admin));
  EXPECT_FALSE(ui::ScriptRanDry());
  EXPECT_EQ(refreshAtApply, u"1") << "the Apply's commit ran the pack install";
  EXPECT_NE(std::find(presets.begin(), presets.end(), u"Double-sided"), presets.end())
      << "the package's presets are listed";
  EXPECT_EQ(get(u"Count"), u"0") << "closing the sheet did not refresh again";
  ClosePrinter(admin);
}

// An Apply of the printer sheet ends a change of the setting locks: the lock
// steps run while the lock data may be changed here, and either way the mark
// is cleared, so that a later Apply does not store its own settings as the
// locked defaults.
TEST_F(PropertySheetTest, AnApplyOfThePrinterSheetEndsTheLockChange) {
  HANDLE admin = OpenUse(u"P1", PRINTER_ALL_ACCESS);
  struct Case {
    const char* what;
    UINT64 lockInfo;  // kdmLockInfoLockInfo: 0 the lock steps run
    bool defaultsWritten;
  } const cases[] = {{"lock steps run", 0, true}, {"lock data not changed here", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeletePrinterDataW(admin, const_cast<LPWSTR>(TEXT("LockDefaultData")));
    LONG after = -1;
    ui::AddStep([&] {
      auto* ctx =
          reinterpret_cast<DriverContext*>(GetWindowLongPtrW(ui::CurrentPage(ui::ActiveWindow()), DWLP_USER));
      ASSERT_NE(ctx, nullptr);
      OptSetRaw(ctx, opt::kdmLockInfoLockInfo, c.lockInfo);
      OptSetRaw(ctx, opt::kdmLock000InfoBitDefault, 1);
      ctx->work->sheet.lockChanged = 1;
      SendMessageW(ui::ActiveWindow(), PSM_APPLY, 0, 0);
      after = ctx->work->sheet.lockChanged;
    });
    ui::AddStep([] { ui::Click(SheetButton(IDCANCEL)); });
    PrinterProperties(nullptr, admin);
    EXPECT_FALSE(ui::ScriptRanDry());
    EXPECT_EQ(after, 0);
    DWORD type = 0, needed = 0;
    BYTE probe = 0;
    const DWORD rc =
        GetPrinterDataW(admin, const_cast<LPWSTR>(TEXT("LockDefaultData")), &type, &probe, 1, &needed);
    EXPECT_EQ(rc != ERROR_FILE_NOT_FOUND, c.defaultsWritten) << rc;
  }
  ClosePrinter(admin);
}

// A sheet opened for a preset: the presets feature sets the change word's
// bits 31 (save as new) and 30 (overwrite) before a page is made. The next
// page made turns the sheet's OK, widened by a third to the left, into
// "overwrite" (22222) and adds "save as new" (11111) beside it, a button of
// OK's kind: its window procedure, data, font and style less the default
// mark. Overwrite with a name no preset has adds the preset (the printer
// has none yet), and the sheet closes with OK.
TEST_F(PropertySheetTest, PresetSheetOkOverwritesOrSavesAsNew) {
  UiResInstallSeams(CtxSeams());
  constexpr WORD kOverwrite = 22222, kSaveAsNew = 11111;
  DriverContext* ctx = nullptr;
  HWND sheet = nullptr;
  RECT okBefore{};
  LONG_PTR okProc = 0, okData = 0;
  ui::AddStep([&] {
    sheet = ui::ActiveWindow();
    ctx = reinterpret_cast<DriverContext*>(GetWindowLongPtrW(ui::CurrentPage(sheet), DWLP_USER));
    ASSERT_NE(ctx, nullptr);
    HWND ok = GetDlgItem(sheet, IDOK);
    GetWindowRect(ok, &okBefore);
    okProc = GetWindowLongPtrW(ok, GWLP_WNDPROC);
    okData = GetWindowLongPtrW(ok, GWLP_USERDATA);
    OptRaiseChangeFlags(ctx, 0xC0000000u);
    OptSet(ctx, opt::kdmPresetNo, 118);  // no preset in force
  });
  ui::AddStep([] { ui::SelectTab(ui::Control(kTabControl), 1); });
  ui::AddStep([&] {
    HWND ok = GetDlgItem(sheet, kOverwrite), extra = GetDlgItem(sheet, kSaveAsNew);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(GetDlgItem(sheet, IDOK), nullptr);
    RECT okNow{}, extraRect{};
    GetWindowRect(ok, &okNow);
    GetWindowRect(extra, &extraRect);
    EXPECT_EQ(okNow.right, okBefore.right);
    EXPECT_EQ(okNow.right - okNow.left, (okBefore.right - okBefore.left) * 4 / 3);
    EXPECT_EQ(extraRect.right - extraRect.left, okNow.right - okNow.left);
    EXPECT_LT(extraRect.right, okNow.right) << "beside OK, to its left";
    EXPECT_EQ(GetWindowLongPtrW(extra, GWLP_WNDPROC), okProc);
    EXPECT_EQ(GetWindowLongPtrW(extra, GWLP_USERDATA), okData);
    EXPECT_EQ(SendMessageW(extra, WM_GETFONT, 0, 0), SendMessageW(ok, WM_GETFONT, 0, 0));
    EXPECT_EQ(GetWindowLongPtrW(extra, GWL_STYLE) & BS_DEFPUSHBUTTON, 0);
    WCHAR text[128] = {}, expected[128] = {};
    GetWindowTextW(ok, text, 128);
    UiResLoadLibraryString(ctx, 373, expected, 128, FALSE);
    EXPECT_EQ(std::u16string(text), std::u16string(expected));
    GetWindowTextW(extra, text, 128);
    UiResLoadLibraryString(ctx, 372, expected, 128, FALSE);
    EXPECT_EQ(std::u16string(text), std::u16string(expected));
    EXPECT_EQ(OptGetChangeFlags(ctx) & 0xC0000000u, 0u) << "both bits taken";
    // The name the preset is stored under, as the presets feature gives it.
    OptSetString(ctx, OptFindKey(ctx, opt::wdmPresetName), TEXT("Mine"));
    ui::Click(ok);
  });
  Devmode out(1236, 0);
  EXPECT_EQ(Prompt(out, nullptr), IDOK);
  EXPECT_FALSE(ui::ScriptRanDry());
  EXPECT_TRUE(ui::MessageBoxes().empty());
  EXPECT_EQ(StoredPresets(), 1);
  EXPECT_EQ(StoredPresetName(0), u"Mine");
}

// With bit 31 alone (save as new only) OK itself becomes 11111. The first
// Apply is refused and turned into that command, whose save dialog stores
// the preset and presses OK again; the sheet then closes.
TEST_F(PropertySheetTest, PendingPresetSaveTurnsApplyIntoTheSave) {
  DriverContext* ctx = nullptr;
  ui::AddStep([&] {
    ctx = reinterpret_cast<DriverContext*>(GetWindowLongPtrW(ui::CurrentPage(ui::ActiveWindow()), DWLP_USER));
    ASSERT_NE(ctx, nullptr);
    OptRaiseChangeFlags(ctx, 0x80000000u);
    OptSet(ctx, opt::kdmPresetNo, 118);  // no preset in force
  });
  ui::AddStep([] { ui::SelectTab(ui::Control(kTabControl), 1); });
  ui::AddStep([&] {
    EXPECT_NE(GetDlgItem(ui::ActiveWindow(), 11111), nullptr);
    EXPECT_EQ(GetDlgItem(ui::ActiveWindow(), 22222), nullptr);
    EXPECT_NE(OptGetChangeFlags(ctx) & 0x800000u, 0u) << "a preset save is pending";
    PostMessageW(ui::ActiveWindow(), PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);  // Apply
  });
  // The save dialog the refused Apply opens.
  ui::AddStep([] { ui::TypeInto(ui::Control(2452), u"Evening"); });
  ui::AddStep([] { ui::Click(ui::Control(IDOK)); });
  Devmode out(1236, 0);
  EXPECT_EQ(Prompt(out, nullptr), IDOK);
  EXPECT_EQ(StoredPresets(), 1);
  EXPECT_EQ(StoredPresetName(0), u"Evening");
}

// An Apply the page's own rule refuses keeps the sheet open on the page it
// shows and commits nothing; the sheet's Help asks the help at the page's
// topic.
TEST_F(PropertySheetTest, ApplyRefusedByThePageRuleAndPageHelp) {
  StoreCommitSeamsInUse().jobCtlWrite = [](DriverContext*, DWORD mask) { g_jobWrites.push_back(mask); };
  g_jobWrites.clear();
  // The page's rule: the item that stands for the dialog (no control) refuses.
  DlgPageJoinsInUse().onValueChange = [](DriverContext*, DialogDesc*, DialogItem* item) {
    return item->controlId == 0 ? 1 : 0;
  };
  HWND pageBefore = nullptr, pageAfter = nullptr;
  size_t helpBefore = 0;
  ui::AddStep([] { ui::SelectTab(ui::Control(kTabControl), 1); });
  ui::AddStep([&] {
    pageBefore = ui::CurrentPage(ui::ActiveWindow());
    ui::Click(SheetButton(0x3021));  // Apply
  });
  ui::AddStep([&] {
    pageAfter = ui::CurrentPage(ui::ActiveWindow());
    helpBefore = ui::HelpCalls().size();
    ui::Click(SheetButton(IDHELP));
  });
  ui::AddStep([] { ui::Click(SheetButton(IDOK)); });  // refused as well
  ui::AddStep([] { ui::Click(SheetButton(IDCANCEL)); });
  Devmode out(1236, 0);
  EXPECT_EQ(Prompt(out, nullptr), IDCANCEL);
  EXPECT_FALSE(ui::ScriptRanDry());
  EXPECT_NE(pageBefore, nullptr);
  EXPECT_EQ(pageAfter, pageBefore) << "the sheet stays on the page";
  EXPECT_TRUE(g_jobWrites.empty()) << "nothing committed";
  const auto help = ui::HelpCalls();
  ASSERT_EQ(help.size(), helpBefore + 1);
  EXPECT_EQ(help.back().command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(help.back().data, 22001u) << "the basic page's help id";
  DlgPageJoinsInUse() = DlgDefaultPageJoins();
  StoreCommitSeamsInUse() = StoreDefaultCommitSeams();
}

// The sheet callbacks called as the service calls them, with a service that
// counts the pages it is given (or refuses them).
struct FakeService {
  int pages = 0;
  bool refuse = false;
  std::vector<std::pair<UINT, LPARAM>> results;
};
FakeService* g_service = nullptr;

LONG_PTR CALLBACK FakeServiceFn(HANDLE, UINT function, LPARAM lp1, LPARAM lp2) {
  if (function == CPSFUNC_ADD_HPROPSHEETPAGE) {
    if (g_service->refuse || !lp1) return 0;
    ++g_service->pages;
    DestroyPropertySheetPage(reinterpret_cast<HPROPSHEETPAGE>(lp1));
    return 1;
  }
  g_service->results.emplace_back(function, lp2);
  return 1;
}

TEST_F(PropertySheetTest, CallbackReasons) {
  FakeService service;
  g_service = &service;
  std::u16string name = u"P1";
  DOCUMENTPROPERTYHEADER doc{};
  doc.cbSize = sizeof doc;
  doc.hPrinter = printer_;
  doc.pszPrinterName = name.data();
  doc.fMode = DM_PROMPT;
  DevicePropertyHeader dev{sizeof(DevicePropertyHeader), 0, printer_, name.data()};
  struct Case {
    const char* what;
    LPARAM header;
    bool printer;
    int pages;
  };
  for (const Case& c : {Case{"document", reinterpret_cast<LPARAM>(&doc), false, 8},
                        Case{"printer", reinterpret_cast<LPARAM>(&dev), true, 4}}) {
    SCOPED_TRACE(c.what);
    auto call = [&](PROPSHEETUI_INFO* info, LPARAM lp) {
      return c.printer ? DrvDevicePropertySheets(info, lp) : DrvDocumentPropertySheets(info, lp);
    };
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.hComPropSheet = reinterpret_cast<HANDLE>(&service);
    info.pfnComPropSheet = FakeServiceFn;
    info.lParamInit = c.header;
    // Reasons that need the sheet's context find none before INIT.
    for (WORD reason :
         {PROPSHEETUI_REASON_GET_INFO_HEADER, PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_DESTROY}) {
      info.Reason = reason;
      EXPECT_EQ(call(&info, 0), -1) << reason;
    }
    info.Reason = PROPSHEETUI_REASON_BEFORE_INIT;
    EXPECT_EQ(call(&info, 0), 1);
    info.Reason = PROPSHEETUI_REASON_INIT;
    service.pages = 0;
    ASSERT_EQ(call(&info, 0), 1);
    EXPECT_EQ(service.pages, c.pages);
    auto* ctx = reinterpret_cast<DriverContext*>(info.UserData);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->work->sheet.kind, c.printer ? kSheetKindPrinter : kSheetKindDocument);
    EXPECT_EQ(ctx->work->sheet.writable, c.printer ? 1 : 0);
    // Title, icon, result.
    PROPSHEETUI_INFO_HEADER title{};
    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    EXPECT_EQ(call(&info, reinterpret_cast<LPARAM>(&title)), 1);
    EXPECT_EQ(title.Flags, PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE);
    EXPECT_EQ(std::u16string(title.pTitle), u"P1");
    EXPECT_EQ(title.IconID, 64082u);
    info.Reason = PROPSHEETUI_REASON_GET_ICON;
    EXPECT_EQ(call(&info, 0), -1);
    SETRESULT_INFO set{sizeof set, 0, nullptr, 5};
    info.Reason = PROPSHEETUI_REASON_SET_RESULT;
    EXPECT_EQ(call(&info, reinterpret_cast<LPARAM>(&set)), 1);
    EXPECT_EQ(info.Result, 5u);
    // Pages made again on the same context start unaccepted.
    ctx->work->sheet.applied = 1;
    EXPECT_EQ(PageCreateSheetPages(ctx, c.printer ? kSheetMaskPrinter : kSheetMaskDocument), c.pages);
    EXPECT_EQ(ctx->work->sheet.applied, 0);
    // A service that takes no page: none counted, INIT still succeeds.
    service.refuse = true;
    EXPECT_EQ(PageCreateSheetPages(ctx, kSheetMaskDocument), 0);
    service.refuse = false;
    // Ended without OK: result CANCEL, the context released.
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    service.results.clear();
    EXPECT_EQ(call(&info, 0), 1);
    EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(CPSUI_CANCEL));
    EXPECT_EQ(info.UserData, 0u);
    EXPECT_TRUE(service.results.empty());
  }
  // A printer header without permission: the user may look, not change.
  dev.Flags = kDevicePropertyNoPermission;
  PROPSHEETUI_INFO look{};
  look.cbSize = sizeof look;
  look.hComPropSheet = reinterpret_cast<HANDLE>(&service);
  look.pfnComPropSheet = FakeServiceFn;
  look.lParamInit = reinterpret_cast<LPARAM>(&dev);
  look.Reason = PROPSHEETUI_REASON_INIT;
  ASSERT_EQ(DrvDevicePropertySheets(&look, 0), 1);
  auto* looking = reinterpret_cast<DriverContext*>(look.UserData);
  EXPECT_EQ(looking->work->sheet.writable, 0);
  EXPECT_EQ(DmGetEnvOf(looking, DmEnv::NoPermission), 1);
  look.Reason = PROPSHEETUI_REASON_DESTROY;
  EXPECT_EQ(DrvDevicePropertySheets(&look, 0), 1);
  // Without the service's function or handle no page is made.
  DriverContext* ctx = Build(printer_);
  ASSERT_NE(ctx, nullptr);
  ctx->work->sheet.applied = 1;
  EXPECT_EQ(PageCreateSheetPages(ctx, kSheetMaskDocument), 0);
  EXPECT_EQ(ctx->work->sheet.applied, 1);
  EXPECT_EQ(PageCreateSheetPages(nullptr, kSheetMaskDocument), 0);
  // Missing or short headers.
  PROPSHEETUI_INFO info{};
  info.Reason = PROPSHEETUI_REASON_INIT;
  EXPECT_EQ(DrvDevicePropertySheets(&info, 0), -1);
  EXPECT_EQ(DrvDocumentPropertySheets(&info, 0), -1);
  doc.cbSize = 8;
  info.lParamInit = reinterpret_cast<LPARAM>(&doc);
  EXPECT_EQ(DrvDocumentPropertySheets(&info, 0), -1);
  g_service = nullptr;
}

LRESULT CALLBACK ClassProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }
LRESULT CALLBACK HostsProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// While a host that subclasses the dialogs' controls is running, they get
// their class's procedure back; otherwise nothing changes.
TEST_F(PropertySheetTest, HostSubclassingIsUndoneOnlyForThatHost) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ClassProc;
  wc.lpszClassName = TEXT("KelpSheetChild");
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND parent = CreateWindowExW(0, TEXT("KelpSheetChild"), TEXT("dialog"), WS_OVERLAPPED, 0, 0, 200, 100,
                                nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, TEXT("KelpSheetChild"), TEXT(""), WS_CHILD, 0, 0, 20, 10, parent, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  const auto subclassed = reinterpret_cast<LONG_PTR>(HostsProc);
  SetWindowLongPtrW(child, GWLP_WNDPROC, subclassed);
  CtxResetHostWndProcs(nullptr, parent);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_WNDPROC), subclassed);
  HWND host = CreateWindowExW(0, TEXT("KelpSheetChild"), TEXT("CorelDRAW 9.0"), WS_OVERLAPPED, 0, 0, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  CtxResetHostWndProcs(nullptr, parent);
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(ClassProc));
  DestroyWindow(host);
  DestroyWindow(parent);
}

TEST_F(PropertySheetTest, TheDialogTableOfEveryContext) {
  DriverContext* ctx = Build(printer_);
  ASSERT_NE(ctx, nullptr);
  ASSERT_NE(ctx->dialogs, nullptr);
  ASSERT_EQ(ctx->dialogs->count, kDialogCount);
  EXPECT_NE(ctx->dialogs->records, TblRecords<DialogDesc>(TblGetRoot()->dialogs)) << "the context's own copy";
  std::vector<int> document, printer;
  for (WORD i = 0; i < ctx->dialogs->count; ++i) {
    const DialogDesc& d = ctx->dialogs->records[i];
    EXPECT_EQ(d.ruleNode, 381 + i) << d.name;
    if (d.flags & kDialogDocumentPage) document.push_back(d.id);
    if (d.flags & kDialogPrinterPage) printer.push_back(d.id);
  }
  EXPECT_EQ(document, (std::vector<int>{1001, 1002, 1003, 1004, 1042, 1005, 1006, 1010}));
  EXPECT_EQ(printer, (std::vector<int>{1011, 1009, 1008, 1015}));
  EXPECT_STREQ(TblFindDialog(ctx, 4019)->name, "KPD_IDD_ADVANCED");
  EXPECT_EQ(TblFindDialog(ctx, 4019)->helpId, 0);
  EXPECT_EQ(TblFindDialog(ctx, 1002)->helpId, 22001);
  EXPECT_TRUE(TblIsFileDialog(*TblFindDialog(ctx, 4015)));
  EXPECT_FALSE(TblIsFileDialog(*TblFindDialog(ctx, 1010)));
  EXPECT_EQ(TblFindDialogByHwnd(ctx, nullptr), nullptr);
}

}  // namespace
}  // namespace kelptest

namespace kelptest {
namespace {

// The document sheet's commit offers action 326 to the modules: the setting
// locks remember the print method in force.
TEST_F(PropertySheetTest, ApplyRemembersThePrintMethodForTheLocks) {
  Devmode in = Document(u"P1");
  const DWORD method = keyplace::kdmPrnMethod.offset, locked = keyplace::kdmLockPrnMethod.offset;
  const BYTE normal = in[method];
  ASSERT_TRUE(normal != 2 && normal != 5 && normal != 7);
  in[locked] = 0x7F;
  ui::AddStep([] { ui::Click(SheetButton(IDOK)); });
  Devmode out(1236, 0);
  EXPECT_EQ(Prompt(out, &in), IDOK);
  EXPECT_EQ(out[method], normal);
  EXPECT_EQ(out[locked], normal) << "kdmLockPrnMethod follows kdmPrnMethod at the commit";
}

}  // namespace
}  // namespace kelptest
