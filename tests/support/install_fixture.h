// A sandbox machine with the whole sample model family in the driver
// directory (description, driver and installer INIs, default package, preset
// and quality files, batch settings file) and printers of it opened with full
// access, as the spooler opens them for its printer events.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/assembly/context_factory.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/install/install.h"
#include "common/install/install_locale.h"
#include "common/paths/data_folder.h"
#include "common/paths/ini_profile.h"
#include "common/storage/stored_options.h"
#include "common/sys/locks.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"
#include "common/tables/option_key.h"
#include "platform/sandbox.h"
#include "tests/support/sample_driver.h"

namespace kelptest {

inline const WCHAR* W(const std::u16string& s) { return reinterpret_cast<const WCHAR*>(s.c_str()); }
inline std::string N(const WCHAR* s) {
  std::string out;
  for (; s && *s; ++s) out += *s < 0x80 ? static_cast<char>(*s) : '?';
  return out;
}

inline int TerminalServerAnswer() { return 1; }

// The one answer of the shipped feature modules that the stored settings
// depend on: the chapter-page module lets only its chapter work keys
// (996-1009) be moved by key name and vetoes every other key.
inline int ChapterModuleEvent(DriverContext*, DWORD event, void* params, void*) {
  if (event != kEventStoreWriteKey && event != kEventStoreReadKey) return 0;
  auto* block = UcfEventParams<kEventStoreWriteKey, kEventStoreReadKey>(params);
  const DWORD id = block->key ? block->key->id : 0;
  block->veto = id >= 996 && id <= 1009 ? 0 : 1;
  return 1;
}
inline const UcfModule* ChapterModuleTable(int* count) {
  static const UcfModule modules[1] = {{0, nullptr, nullptr, nullptr, ChapterModuleEvent}};
  *count = 1;
  return modules;
}

class InstallTest : public SampleDriverTest {
 protected:
  void SetUp() override {
    SampleDriverTest::SetUp();
    CtxSeams().modules.table = ChapterModuleTable;
    InstSeamsInUse() = InstDefaultSeams();
    ASSERT_TRUE(CopySampleFamily());
  }
  void TearDown() override {
    for (DriverContext* c : built_) CtxReleaseAs(c, kCtxReleaseDestroy);
    for (HANDLE h : open_) ClosePrinter(h);
    InstSeamsInUse() = InstDefaultSeams();
    kelp::sandbox::UnregisterModule(u"KC10T520.dll");
    SampleDriverTest::TearDown();
  }

  // Installs a printer of the sample driver (a connection with `server`) and
  // opens it with full access.
  HANDLE AddPrinter(const std::u16string& name, const std::u16string& server = u"") {
    kelp::sandbox::PrinterSetup p;
    p.name = name;
    p.server = server;
    p.driver = driver_;
    EXPECT_TRUE(kelp::sandbox::InstallPrinter(p));
    std::u16string full = server.empty() ? name : server + u"\\" + name;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(full.data()), &h, &access));
    if (h) open_.push_back(h);
    return h;
  }
  DriverContext* Build(HANDLE printer) {
    DriverContext* c = CtxBuild(printer, printer, 0, kCtxKindUi, 0, nullptr);
    EXPECT_NE(c, nullptr);
    if (c) built_.push_back(c);
    return c;
  }
  void Release(DriverContext* c) {
    for (auto it = built_.begin(); it != built_.end(); ++it)
      if (*it == c) {
        built_.erase(it);
        break;
      }
    CtxReleaseAs(c, kCtxReleaseDestroy);
  }
  // Terminal-server mode through the terminal-server module of the driver
  // directory, as a terminal server answers.
  void TerminalServer() {
    kelp::sandbox::RegisterModule(u"KC10T520.dll", {{"_IsTSE_WMICOM_KELP_Printer_Driver",
                                                     reinterpret_cast<void*>(TerminalServerAnswer)}});
    kelp::sandbox::SetTerminalServer(true);
    SysResetCachedOsFacts();
  }
  // The printer event INITIALIZE as the spooler raises it.
  int Initialize(HANDLE printer) {
    if (InstIsBatchInstallDone(printer) || InstHasBatchSection(printer)) return 1;
    SysGlobalMutexScope lock(nullptr);
    InstInProgressScope installing;
    if (!InstApplyInstallData(printer, nullptr, 0, kInstModeInitialize)) return 0;
    return InstWriteInstallTime(printer, kInstTypeInstall, kInstPlaceMachine);
  }
  // The driver default device mode of a first install (install mode 0).
  int DriverDefault(HANDLE printer, BYTE* devmode, DWORD size) {
    SysGlobalMutexScope lock(nullptr);
    InstInProgressScope installing;
    return InstApplyInstallData(printer, devmode, size, kInstModeConvertDefault);
  }

  std::string Ini(const std::u16string& section, const std::u16string& key, const std::u16string& file) {
    WCHAR buffer[kPathBuffer] = {};
    InstIniReadText(W(section), W(key), buffer, kPathBuffer, W(file));
    return N(buffer);
  }
  void PutIni(const std::u16string& section, const std::u16string& key, const std::u16string& value,
              const std::u16string& file) {
    SysIniWriteString(W(section), W(key), W(value), W(file));
  }
  std::u16string DriverFile(const std::u16string& name) {
    return kelp::sandbox::DriverDirectory() + u"\\" + name;
  }
  void WriteText(const std::u16string& path, const std::string& text) {
    std::FILE* f = std::fopen(kelp::sandbox::HostPath(path).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }

  const std::u16string kModelIni = u"C:\\_kelp\\KC52M310.ini";
  const std::u16string kFamilyIni = u"C:\\Windows\\system32\\KELP.ini";
  std::vector<HANDLE> open_;
  std::vector<DriverContext*> built_;
};

}  // namespace kelptest
