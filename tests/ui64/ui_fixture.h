// Printers of the sample driver whose user-interface library is this build's
// kelpui, reached by the sandbox spooler as the printing system reaches it
// (the library is registered in-process under its Windows name), with the
// library's joins back to the build's and recorders for the tests.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/devmode/devmode_layout.h"
#include "platform/sandbox.h"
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
    kelp::sandbox::RegisterModule(u"kelpui.dll", KelpUiProcs());
  }
  void TearDown() override {
    kelp::sandbox::UnregisterModule(u"kelpui.dll");
    UiJoinsInUse() = UiDefaultJoins();
    InstInProgress = 0;
    SamplePrintersTest::TearDown();
  }

  // A printer added through the spooler (default device mode from the driver,
  // initialise event), opened with full access.
  HANDLE Add(const std::u16string& name, const std::u16string& driver = u"KELP 4520") {
    std::u16string n = name, d = driver, port = u"LPT1:", proc = u"winprint";
    PRINTER_INFO_2W info{};
    info.pPrinterName = n.data();
    info.pDriverName = d.data();
    info.pPortName = port.data();
    info.pPrintProcessor = proc.data();
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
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
    namespace fs = std::filesystem;
    std::ifstream in(fs::path(KELP_SOURCE_DIR) / "models" / "KC52M311.KDS", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    for (const auto& [from, to] : edits) {
      const size_t at = s.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      s.replace(at, from.size(), to);
    }
    const fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
    std::ofstream(dir / std::string(file.begin(), file.end()), std::ios::binary) << s;
    kelp::sandbox::DriverSetup driver;
    driver.name = name;
    driver.data_file = file;
    ASSERT_TRUE(kelp::sandbox::InstallDriver(driver));
  }
};

}  // namespace kelptest
