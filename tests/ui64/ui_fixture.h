// Printers of the sample driver whose user-interface library is this build's
// kelpui, reached by the sandbox spooler as the printing system reaches it
// (the library is registered in-process under its Windows name), with the
// library's joins back to the build's and recorders for the tests; with the
// whole sample family in the driver directory for the install road.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/devmode/devmode_layout.h"
#include "common/install/install.h"
#include "common/modules/module_handlers.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/data_folder.h"
#include "common/storage/stored_options.h"
#include "common/sys/os_version.h"
#include "common/tables/option_ids.h"
#include "platform/sandbox.h"
#include "tests/support/printer_roads.h"
#include "tests/support/sample_driver.h"
#include "tests/support/sample_printers.h"
#include "ui64/entry/entry_sequence.h"
#include "ui64/entry/ui_joins.h"
#include "ui64/exports.h"

namespace kelptest {

inline kelp::sandbox::ProcTable KelpUiProcs() {
  return {
      {"DrvDocumentPropertySheets", reinterpret_cast<void*>(&DrvDocumentPropertySheets)},
      {"DrvDevicePropertySheets", reinterpret_cast<void*>(&DrvDevicePropertySheets)},
      {"PrinterProperties", reinterpret_cast<void*>(&PrinterProperties)},
      {"DrvDocumentProperties", reinterpret_cast<void*>(&DrvDocumentProperties)},
      {"DrvAdvancedDocumentProperties", reinterpret_cast<void*>(&DrvAdvancedDocumentProperties)},
      {"DrvConvertDevMode", reinterpret_cast<void*>(&DrvConvertDevMode)},
      {"DrvDocumentEvent", reinterpret_cast<void*>(&DrvDocumentEvent)},
      {"DevQueryPrintEx", reinterpret_cast<void*>(&DevQueryPrintEx)},
      {"DrvUpgradePrinter", reinterpret_cast<void*>(&DrvUpgradePrinter)},
      {"DrvPrinterEvent", reinterpret_cast<void*>(&DrvPrinterEvent)},
      {"DrvDeviceCapabilities", reinterpret_cast<void*>(&DrvDeviceCapabilities)},
  };
}

// A device mode as bytes of exactly the size it claims (so that the
// sanitizers see any read or write beyond it).
using Devmode = std::vector<BYTE>;

inline WORD DmSize(const Devmode& d) { return dm::Get16(d.data(), dm::kOffSize); }
inline WORD DmExtra(const Devmode& d) { return dm::Get16(d.data(), dm::kOffDriverExtra); }
inline DEVMODEW* Dm(Devmode& d) { return reinterpret_cast<DEVMODEW*>(d.data()); }
inline DEVMODEW Public(const Devmode& d) {
  DEVMODEW p{};
  std::memcpy(&p, d.data(), std::min<size_t>(d.size(), sizeof p));
  return p;
}

class UiTest : public SamplePrintersTest {
 protected:
  void SetUp() override {
    SamplePrintersTest::SetUp();
    UiJoinsInUse() = UiDefaultJoins();
    // The library's feature-module table, as its process attach installs it.
    CtxSeams().modules.table = UcfModuleTable;
    kelp::sandbox::RegisterModule(u"kelpui.dll", KelpUiProcs());
  }
  void TearDown() override {
    kelp::sandbox::UnregisterModule(u"kelpui.dll");
    UiJoinsInUse() = UiDefaultJoins();
    InstInProgress = 0;
    SamplePrintersTest::TearDown();
  }

  // A printer added through the spooler (default device mode from the driver,
  // initialise event), opened with full access; null on failure.
  static HANDLE AddThroughSpooler(const std::u16string& name, const std::u16string& driver = u"KELP 4520") {
    return kelptest::AddPrinterThroughSpooler(name, driver);
  }
  // The same, kept open for the test.
  HANDLE Add(const std::u16string& name, const std::u16string& driver = u"KELP 4520") {
    HANDLE h = AddThroughSpooler(name, driver);
    EXPECT_NE(h, nullptr) << "AddPrinterW error " << GetLastError();
    if (h) open_.push_back(h);
    return h;
  }

  // The printer's device mode as DocumentPropertiesW gives it (fMode 0 for the
  // size, then DM_OUT_BUFFER, merged with `in` under DM_IN_BUFFER).
  Devmode Document(const std::u16string& printer, Devmode* in = nullptr, LONG* result = nullptr) {
    HANDLE h = OpenUse(printer);
    std::u16string n = printer;
    const LONG size = DocumentPropertiesW(nullptr, h, n.data(), nullptr, nullptr, 0);
    Devmode out(size > 0 ? static_cast<size_t>(size) : 0, 0);
    const DWORD mode = DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0);
    const LONG r =
        size > 0 ? DocumentPropertiesW(nullptr, h, n.data(), Dm(out), in ? Dm(*in) : nullptr, mode) : -1;
    if (result) *result = r;
    ClosePrinter(h);
    return out;
  }

  // Stores a hard disk as installed in the printer's settings: sorting, and
  // with it collating, needs one.
  void InstallHardDisk(const std::u16string& printer) {
    HANDLE h = OpenUse(printer, PRINTER_ALL_ACCESS);
    DriverContext* c = Build(h);
    ASSERT_NE(c, nullptr);
    OptSetRaw(c, opt::kdmOutputOptionTypeHDD, 1);
    ASSERT_TRUE(StoreSavePrinterSection(h, c));
    ClosePrinter(h);
    CtxCacheExpire(TRUE);
  }

  HANDLE OpenUse(const std::u16string& printer, ACCESS_MASK access = PRINTER_ACCESS_USE) {
    std::u16string n = printer;
    PRINTER_DEFAULTSW d{nullptr, nullptr, access};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(n.data(), &h, &d)) << "OpenPrinterW error " << GetLastError();
    return h;
  }

  // A driver of the sample family whose description is the sample's with
  // each `from` text replaced by its `to` text (data file `file`).
  void InstallVariantDriver(const std::u16string& name, const std::u16string& file,
                            const std::vector<std::pair<std::string, std::string>>& edits) {
    ASSERT_TRUE(InstallVariantSampleDriver(name, file, edits)) << "a text to replace is missing";
  }
};

inline std::string CurrentUser() {
  WCHAR name[64] = {};
  DWORD n = 64;
  GetUserNameW(name, &n);
  std::u16string w(name);
  return std::string(w.begin(), w.end());
}

// The install contexts the install work creates (through its factory seam),
// each as "as <user> mark <install mark>", with their creation flags (the
// install mode's settings mode and stored-settings flag); a test may make
// them fail.
struct InstallContextLog {
  std::vector<std::string> made;
  std::vector<WORD> flags;
  bool fail = false;
};
inline InstallContextLog g_installContexts;
inline DriverContext* RecordInstallContext(HANDLE printer, WORD flags, LONG kind) {
  g_installContexts.made.push_back("as " + CurrentUser() + " mark " + std::to_string(InstInProgress));
  g_installContexts.flags.push_back(flags);
  return g_installContexts.fail ? nullptr : InstDefaultSeams().createContext(printer, flags, kind);
}
inline int TerminalServerModuleAnswer() { return 1; }

// The whole sample family in the driver directory, so that the printers the
// spooler adds get the real install through the library's entry points.
class UiInstallTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(CopySampleFamily());
    InstSeamsInUse() = InstDefaultSeams();
    InstSeamsInUse().createContext = RecordInstallContext;
    g_installContexts = InstallContextLog{};
  }
  void TearDown() override {
    InstSeamsInUse() = InstDefaultSeams();
    g_installContexts = InstallContextLog{};
    kelp::sandbox::UnregisterModule(u"KC10T520.dll");
    UiTest::TearDown();
  }
  // Terminal-server mode, where the install records its time and type.
  void TerminalServer() {
    kelp::sandbox::RegisterModule(u"KC10T520.dll", {{"_IsTSE_WMICOM_KELP_Printer_Driver",
                                                     reinterpret_cast<void*>(TerminalServerModuleAnswer)}});
    kelp::sandbox::SetTerminalServer(true);
    SysResetCachedOsFacts();
  }
  // A value of a section of an INI file ("" when absent).
  std::string Ini(const std::u16string& section, const char16_t* key, const std::u16string& file) {
    WCHAR buffer[kPathChars] = {};
    InstIniReadText(section.c_str(), key, buffer, kPathChars, file.c_str());
    std::u16string w(buffer);
    return std::string(w.begin(), w.end());
  }
  // The printer's machine model INI.
  std::u16string ModelIni(const std::u16string& printer) {
    HANDLE h = OpenUse(printer);
    WCHAR path[kPathChars] = {};
    EXPECT_TRUE(SysBuildModelIniPath(path, nullptr, 0, h));
    ClosePrinter(h);
    return path;
  }
  DWORD BatchInstallDoneData(const std::u16string& printer) {
    HANDLE h = OpenUse(printer);
    const DWORD done = InstIsBatchInstallDone(h);
    ClosePrinter(h);
    return done;
  }
  void SetBatchInstallDoneData(const std::u16string& printer, DWORD value) {
    HANDLE h = OpenUse(printer, PRINTER_ALL_ACCESS);
    EXPECT_TRUE(InstWriteBatchInstallDoneData(h, value));
    ClosePrinter(h);
  }
};

}  // namespace kelptest
