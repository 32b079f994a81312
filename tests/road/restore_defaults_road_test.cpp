// "Restore Defaults" of each page puts that page's settings back to the
// printer's defaults. A document page: the user changes some of its
// settings, presses the page's button and confirms the sheet; every option
// a control of the page shows (the dialog item table's bindings) then holds
// the value of the printer's default device mode, and the job prints as the
// default job does, while the same changes without the button reach the
// device mode. A page of the printer sheet: its settings after the changes
// and the button are those the button alone leaves.
//
// One machine (the main job's, kept), every sheet and print in this process
// through the installed libraries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/assembly/context_factory.h"
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "platform/win32.h"
#include "tests/support/option_sets.h"
#include "tests/support/sample_machine.h"
#include "tests/support/sample_print.h"

namespace {

namespace ui = kelp::sandbox::ui;

constexpr char16_t kPrinter[] = u"KELP Sample";
constexpr char16_t kStreamPath[] = u"C:\\Windows\\Temp\\restore-defaults.stream";

class RestoreDefaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new std::string(kelptest::StartSampleMachine("kelp-restore-defaults"));
    ASSERT_FALSE(root_->empty());
    ASSERT_TRUE(kelptest::PointSampleOutput(kPrinter, kStreamPath));
    // The printer sheet reads the installed options at its first showing.
    ASSERT_TRUE(PrinterSheet("ok\n"));
  }
  static void TearDownTestSuite() {
    if (root_) kelptest::EndSampleMachine(*root_);
    delete root_;
    root_ = nullptr;
  }

  static bool Script(const std::string& text) {
    ui::Reset();
    std::string error;
    EXPECT_TRUE(ui::SetScriptText(text, &error)) << error;
    return error.empty();
  }

  // The document sheet over the printer's default device mode, run by the
  // script; the device mode handed back (empty unless confirmed).
  static std::vector<BYTE> DocumentSheet(const std::string& script) {
    std::vector<BYTE> out;
    if (!Script(script)) return out;
    HANDLE h = nullptr;
    std::u16string name = kPrinter;
    PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (OpenPrinterW(name.data(), &h, &use)) {
      const LONG size = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
      std::vector<BYTE> in(size > 0 ? static_cast<size_t>(size) : 0);
      out.resize(in.size());
      LONG r = -1;
      if (size > 0 && DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(in.data()),
                                          nullptr, DM_OUT_BUFFER) == IDOK)
        r = script.empty()
                ? IDOK
                : DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                      reinterpret_cast<DEVMODEW*>(in.data()),
                                      DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
      if (script.empty()) out = in;
      ClosePrinter(h);
      if (r != IDOK) out.clear();
    }
    ui::Reset();
    kelp::sandbox::SetTickCount(GetTickCount() + 10000);
    return out;
  }

  static bool PrinterSheet(const std::string& script) {
    if (!Script(script)) return false;
    HANDLE h = nullptr;
    std::u16string name = kPrinter;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name.data(), &h, &all)) return false;
    // The library's PrinterProperties, as the printing system calls it.
    DWORD needed = 0;
    GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    HMODULE library = GetPrinterDriverW(h, nullptr, 2, info.data(), needed, &needed)
                          ? LoadLibraryW(reinterpret_cast<DRIVER_INFO_2W*>(info.data())->pConfigFile)
                          : nullptr;
    using Fn = BOOL(WINAPI*)(HWND, HANDLE);
    const Fn fn =
        library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, "PrinterProperties")))
                : nullptr;
    const BOOL ok = fn ? fn(nullptr, h) : FALSE;
    if (library) FreeLibrary(library);
    ClosePrinter(h);
    ui::Reset();
    kelp::sandbox::SetTickCount(GetTickCount() + 10000);
    return ok != FALSE;
  }

  // The job text of the sample document printed with `devmode`, without its
  // date and time lines.
  static std::vector<std::string> JobLines(const std::vector<BYTE>& devmode) {
    kelpstream::Stream s;
    std::string why;
    const bool printed = kelptest::PrintSampleDocument(kPrinter, devmode, kStreamPath, &s, &why);
    kelp::sandbox::SetTickCount(GetTickCount() + 10000);
    if (!printed || s.jobTexts.empty()) return {};
    return kelptest::JobTextLines(s.jobTexts[0]);
  }

  // A context of the printer: its stored settings, the tables.
  struct Context : kelptest::SamplePrinterContext {
    Context() : SamplePrinterContext(kPrinter) {}
    // The printer's settings as stored: every key of the printer section and
    // the output trays' names, each as its bytes; the font lists, which the context holds by handle,
    // aside.
    std::vector<std::string> PrinterSection() {
      std::vector<std::string> values;
      for (UINT i = 0; i < ctx->keys->count; ++i) {
        OptionKey* key = &ctx->keys->keys[i];
        const bool trayName = key->id >= opt::wdmPrintPostTray1Name && key->id <= opt::wdmPrintPostTray9Name;
        if (!trayName && (key->id < 10001 || TblKeySection(key->typeCode) != kSectionPrinter)) continue;
        if (key->id == opt::kdmFontTable || key->id == opt::kdmDeviceFont || key->id == opt::kdmOptionFont ||
            key->id == opt::kdmInstOptionFont)
          continue;
        const BYTE* p = OptGetValuePtr(ctx, key);
        const size_t size = TblTypeSize(key->typeCode);
        values.push_back(std::to_string(key->id) + "=" + (p ? std::string(p, p + size) : std::string()));
      }
      return values;
    }
  };

  static std::string* root_;
};

std::string* RestoreDefaults::root_ = nullptr;

// The options the controls of a dialog show, but the preset chooser's.
std::vector<WORD> PageOptions(DriverContext* ctx, WORD dialogId) {
  std::vector<WORD> options;
  DialogDesc* dialog = TblFindDialog(ctx, dialogId);
  if (!dialog) return options;
  for (DialogItem* item = dialog->items; item && item < dialog->items + dialog->itemCount; ++item) {
    OptionKey* key = OptFindKeyBySymbol(ctx, item->uiId);
    if (!key || key->id == opt::kdmPresetNo || key->id == opt::wdmPresetName) continue;
    options.push_back(static_cast<WORD>(key->id));
  }
  return options;
}

struct DocumentRow {
  const char* page;
  WORD dialog;
  WORD button;
  const char* changes;  // script lines, on the page
};

}  // namespace

TEST_F(RestoreDefaults, EachDocumentPageGoesBackToThePrintersDefaults) {
  const std::vector<BYTE> defaults = DocumentSheet("");
  ASSERT_FALSE(defaults.empty());
  const std::vector<std::string> defaultJob = JobLines(defaults);
  ASSERT_FALSE(defaultJob.empty());
  const DocumentRow rows[] = {
      {"Basic", 1002, 2076,
       "page 1\nclick 2027\ntype 2059 3\nkey tab\npick 2044 1\nchoose 2017 7008\nclick 2069\npick 2064 1\n"},
      {"Layout", 1003, 2093, "page 2\nclick 2086\nclick 2082\nclick 2103\n"},
      {"Finishing", 1004, 2107, "page 3\nclick 2106\n"},
      {"Other", 1005, 2119, "page 5\nclick 2479\nclick 2888\n"},
      {"Print Quality", 1006, 2138, "page 6\nclick 2126\nclick 2132\nclick 2405\nok\n"},
      {"Settings", 1010, 2161, "page 7\npick 2152 1\nclick 2514\n"},
  };
  Context c;
  ASSERT_NE(c.ctx, nullptr);
  for (const DocumentRow& row : rows) {
    SCOPED_TRACE(row.page);
    const std::vector<WORD> options = PageOptions(c.ctx, row.dialog);
    ASSERT_FALSE(options.empty());
    // The changes reach the device mode without the button.
    const std::vector<BYTE> changed = DocumentSheet(std::string(row.changes) + "ok\n");
    ASSERT_FALSE(changed.empty());
    bool differs = false;
    for (WORD option : options) differs = differs || c.Choice(changed, option) != c.Choice(defaults, option);
    EXPECT_TRUE(differs) << "the changes changed no setting of the page";
    const std::vector<BYTE> restored =
        DocumentSheet(std::string(row.changes) + "click " + std::to_string(row.button) + "\nok\n");
    ASSERT_FALSE(restored.empty());
    for (WORD option : options)
      EXPECT_EQ(c.Choice(restored, option), c.Choice(defaults, option)) << "option " << option;
    EXPECT_EQ(JobLines(restored), defaultJob);
  }
}

TEST_F(RestoreDefaults, EachPrinterPageGoesBackToThePrintersDefaults) {
  struct Row {
    const char* page;
    const char* button;   // its page and click
    const char* changes;  // script lines
  };
  const Row rows[] = {
      // The finisher with the punch unit, A3 in the first tray, the trays locked.
      {"Options", "page 0\nclick 2176\n", "page 0\nclickat 2164 40 91\nchoose 2168 7008\nclick 2551\n"},
      {"Output Trays", "page 3\nclick 2210\n", "page 3\ntype 2193 Desk\nkey tab\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.page);
    ASSERT_TRUE(PrinterSheet(std::string(row.button) + "ok\n"));
    const std::vector<std::string> restored = Context().PrinterSection();
    ASSERT_TRUE(PrinterSheet(std::string(row.changes) + "ok\n"));
    EXPECT_NE(Context().PrinterSection(), restored) << "the changes changed nothing";
    ASSERT_TRUE(PrinterSheet(std::string(row.changes) + row.button + "ok\n"));
    EXPECT_EQ(Context().PrinterSection(), restored);
  }
}

// The Finishing page's defaults also put back what its settings moved
// elsewhere: stapling and punching took the output tray to the finisher's
// shift tray (answered Yes where the feed asked), and the button puts the
// tray back with them.
TEST_F(RestoreDefaults, FinishingPutsBackTheOutputTrayItsSettingsMoved) {
  ASSERT_TRUE(kelptest::InstallOptionSet(kPrinter, "finisher with punch"));
  const std::vector<BYTE> defaults = DocumentSheet("");
  ASSERT_FALSE(defaults.empty());
  const std::string finishing = "page 3\nclick 2099\nclick 2101\n";
  Context c;
  ASSERT_NE(c.ctx, nullptr);
  const std::vector<BYTE> moved = DocumentSheet(finishing + "ok\n");
  ASSERT_FALSE(moved.empty());
  EXPECT_NE(c.Choice(moved, opt::kdmOutputTrayID), c.Choice(defaults, opt::kdmOutputTrayID))
      << "stapling moved the output tray";
  const std::vector<BYTE> restored = DocumentSheet(finishing + "click 2107\nok\n");
  ASSERT_FALSE(restored.empty());
  for (WORD option : {opt::kdmFuncSelectStaple, opt::kdmFuncSelectPunch, opt::kdmOutputTrayID})
    EXPECT_EQ(c.Choice(restored, option), c.Choice(defaults, option)) << "option " << option;
  EXPECT_EQ(JobLines(restored), JobLines(defaults));
  ASSERT_TRUE(kelptest::InstallOptionSet(kPrinter, "none"));
}
