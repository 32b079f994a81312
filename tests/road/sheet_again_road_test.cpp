// The sample printer's document sheet shown again and again in one process,
// as an application shows its print dialog: a sheet starts from the
// printer's settings and its stored presets, never from what the sheet
// before it left in the process. The sheets follow each other within the
// moment in which the libraries keep a released context for the next call.
//
// One machine (the main job's, kept) for the suite; every sheet in this
// process through the installed libraries.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/context/context_seams.h"
#include "common/description/description_cache.h"
#include "common/sys/locks.h"
#include "common/sys/os_version.h"
#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "platform/win32.h"
#include "tests/support/host_tool.h"
#include "tests/support/sample_machine.h"
#include "tests/support/sandbox_test.h"

namespace {

namespace ui = kelp::sandbox::ui;

constexpr char16_t kPrinter[] = u"KELP Sample";

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

class SheetAgain : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new std::string(kelptest::StartSampleMachine("kelp-sheet-again"));
    ASSERT_FALSE(root_->empty());
    // One handle for every sheet, as an application keeps its printer open.
    std::u16string name = kPrinter;
    PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, &use));
    // The application (or the printing system on its behalf) keeps the
    // driver's user-interface library loaded between its sheets.
    library_ = kelptest::LoadUserInterfaceLibrary(printer_);
    ASSERT_NE(library_, nullptr);
  }
  static void TearDownTestSuite() {
    if (library_) FreeLibrary(library_);
    library_ = nullptr;
    if (printer_) ClosePrinter(printer_);
    printer_ = nullptr;
    if (root_) kelptest::EndSampleMachine(*root_);
    delete root_;
    root_ = nullptr;
  }

  // The document sheet over the printer's default device mode, played with
  // `script`; every window its "show" lines showed, a control a line (id,
  // text, check, selection, entries), and how the sheet closed.
  static std::string RunSheet(const std::string& script) {
    ui::Reset();
    std::ostringstream shown;
    ui::SetShowHook([&](HWND window) {
      HWND holder = ui::IsPropertySheet(window) ? ui::CurrentPage(window) : window;
      shown << "shown \"" << Narrow(ui::Describe(window).text) << "\"\n";
      for (HWND c : ui::Children(holder ? holder : window)) {
        const ui::WindowState s = ui::Describe(c);
        shown << "  " << s.id << (s.visible ? "" : " hidden") << (s.enabled ? "" : " disabled") << " \""
              << Narrow(s.text) << "\" check " << s.check << " selection " << s.selection << " ("
              << s.items.size() << " entries)\n";
      }
    });
    std::string error;
    EXPECT_TRUE(ui::SetScriptText(script, &error)) << error;
    HANDLE h = printer_;
    std::u16string name = kPrinter;
    const LONG size = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
    std::vector<BYTE> in(size > 0 ? static_cast<size_t>(size) : 0), out(in.size());
    LONG r = -1;
    if (size > 0 && DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(in.data()),
                                        nullptr, DM_OUT_BUFFER) == IDOK)
      r = DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                              reinterpret_cast<DEVMODEW*>(in.data()),
                              DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    EXPECT_FALSE(ui::ScriptRanDry()) << "every step found its window:\n" << script;
    ui::Reset();
    shown << "closed " << r << "\n";
    return shown.str();
  }

  static std::string* root_;
  static HANDLE printer_;
  static HMODULE library_;
};

std::string* SheetAgain::root_ = nullptr;
HANDLE SheetAgain::printer_ = nullptr;
HMODULE SheetAgain::library_ = nullptr;

// The first page with the preset in force and its name, and the save
// dialog of the basic page with that name and comment: the same in a sheet
// shown after another sheet was cancelled as in the process's first, whatever
// the sheet before did (each of them cancelled, none changes a stored value).
TEST_F(SheetAgain, EachSheetStartsFromThePrintersSettings) {
  const std::string look = "page 0\nshow\npage 1\nclick 2038\nshow\ncancel\ncancel\n";
  const std::string first = RunSheet(look);
  ASSERT_NE(first.find("closed 2"), std::string::npos) << first;
  ASSERT_NE(first.find("  2001 \"\" check -1 selection 0 (3 entries)"), std::string::npos) << first;
  ASSERT_EQ(first.find("  2408 \"\""), std::string::npos) << "the preset in force is named\n" << first;
  ASSERT_EQ(first.find("  2452 \"\""), std::string::npos) << "the save dialog offers its name\n" << first;
  const char* before[] = {
      // the binding margin's dialog, cancelled
      "page 2\nclick 2103\ncancel\n",
      // a text stamp's and the margins' dialogs, each cancelled
      "page 2\nclick 2091\ncancel\nclick 2103\nclick 2104\ncancel\ncancel\n",
      // the custom-quality sheet and its pages
      "page 6\nclick 2133\npage 1\npage 2\npage 3\ncancel\ncancel\n",
      // nothing but the sheet, cancelled
      "cancel\n",
  };
  for (const char* script : before) {
    SCOPED_TRACE(script);
    const std::string was = RunSheet(script);
    EXPECT_NE(was.find("closed 2"), std::string::npos) << was;
    EXPECT_EQ(RunSheet(look), first);
  }
}

}  // namespace
