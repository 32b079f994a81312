// The printer events and the upgrade on the sandbox: added printers and
// connections, deleted ones, a replaced driver; the security context each
// step of the install work runs in; the install markers a removed connection
// resets; the job-control notices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/assembly/context_factory.h"
#include "common/names/driver_files.h"
#include "common/paths/data_folder.h"
#include "common/paths/ini_profile.h"
#include "tests/ui64/ui_fixture.h"

namespace kelptest {
namespace {

std::string CurrentUser() {
  WCHAR name[64] = {};
  DWORD n = 64;
  GetUserNameW(name, &n);
  std::u16string w(name);
  return std::string(w.begin(), w.end());
}

struct Log {
  std::vector<std::string> calls;
  BOOL batchDone = FALSE;
  int applyResult = 1;
  bool jobControl = true;
};
Log g_log;
void Note(const std::string& s) { g_log.calls.push_back(s); }

void Record(UiJoins& j) {
  j.install.isBatchInstallDone = [](HANDLE) { return g_log.batchDone; };
  j.install.applyInstallData = [](HANDLE printer, DEVMODEW* out, DWORD mode) {
    Note("install data " + std::to_string(mode) + " as " + CurrentUser() + " mark " +
         std::to_string(InstInProgress));
    // The first install gives the new printer its device mode, as the
    // install data do.
    if (mode == 0 && out) {
      DriverContext* c = CtxCreateEx(printer, printer, 0x300, kCtxKindUi);
      if (c) std::memcpy(out, c->settings, 1236);
      CtxReleaseAs(c, kCtxReleaseDestroy);
    }
    return g_log.applyResult;
  };
  j.install.writeInstallTime = [](HANDLE, DWORD type, DWORD place) {
    Note("install time " + std::to_string(type) + " " + std::to_string(place));
    return 1;
  };
  j.install.prepareDataFolder = [](HANDLE) {
    Note("data folder as " + CurrentUser());
    return 1;
  };
  j.install.runUpgradeStep = [](HANDLE, DWORD kind) {
    Note("upgrade step " + std::to_string(kind));
    return 1;
  };
  j.install.copyUserSections = [](HANDLE, const PRINTER_INFO_2W* info) {
    Note(info ? "user sections" : "user sections without information");
    return 0;
  };
  j.jobControl.open = [](DriverContext*) {
    Note("job control open");
    return g_log.jobControl ? 1 : 0;
  };
  j.jobControl.close = [](DriverContext*) { Note("job control close"); };
  j.jobControl.writeItems = [](DriverContext*, DWORD mask) {
    Note("job control items " + std::to_string(mask));
  };
  j.jobControl.notify = [](DriverContext*, DWORD code) { Note("notice " + std::to_string(code)); };
}

class PrinterEventsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_log = Log{};
    Record(UiJoinsInUse());
    // The spooler runs as its own account; the calls come from an
    // administrator, whom the spooler impersonates.
    kelp::sandbox::SetUser(u"Spooler", true);
    kelp::sandbox::SetPrinterClient(u"alice", true);
    kelp::sandbox::ImpersonateOnThread(u"alice", true);
  }
  void TearDown() override {
    kelp::sandbox::StopImpersonationOnThread();
    UiTest::TearDown();
  }
  bool Exists(const std::u16string& name) {
    for (const auto& n : kelp::sandbox::Printers())
      if (n == name) return true;
    return false;
  }
};

// Adding a printer asks the driver for the default device mode and raises
// the initialise event, whose install work runs as the spooler under the
// install mark; the thread is the client's again afterwards.
TEST_F(PrinterEventsTest, AddedPrinterIsInitialised) {
  // A new printer: the first install (which gives it its default device
  // mode) runs as the client, the initialise event's install as the spooler,
  // both under the install mark; the thread is the client's again afterwards.
  HANDLE h = Add(u"P1");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(g_log.calls, (std::vector<std::string>{"install data 0 as alice mark 1", "install time 1 2",
                                                   "install data 1 as Spooler mark 1", "install time 1 0"}));
  EXPECT_EQ(CurrentUser(), "alice");
  EXPECT_EQ(InstInProgress, 0);
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, info.data(), needed, &needed));
  const DEVMODEW* dmDefault = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  ASSERT_NE(dmDefault, nullptr);
  EXPECT_EQ(dmDefault->dmSize + dmDefault->dmDriverExtra, 1236);

  // A printer already installed has nothing to install.
  g_log = Log{};
  g_log.batchDone = TRUE;
  std::u16string name = u"P1";
  EXPECT_TRUE(DrvPrinterEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_TRUE(g_log.calls.empty());
  // Events the driver does not use.
  EXPECT_TRUE(DrvPrinterEvent(name.data(), PRINTER_EVENT_ATTRIBUTES_CHANGED, 0, 0));
  EXPECT_TRUE(DrvPrinterEvent(name.data(), 99, 0, 0));
  EXPECT_TRUE(g_log.calls.empty());
}

// A driver that refuses the initialisation refuses the printer.
TEST_F(PrinterEventsTest, RefusedInitialisation) {
  g_log.applyResult = 0;
  std::u16string n = u"P2", d = u"KELP 4520", port = u"LPT1:", proc = u"winprint";
  PRINTER_INFO_2W info{};
  info.pPrinterName = n.data();
  info.pDriverName = d.data();
  info.pPortName = port.data();
  info.pPrintProcessor = proc.data();
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_FALSE(Exists(u"P2"));
  EXPECT_EQ(InstInProgress, 0);
  EXPECT_EQ(CurrentUser(), "alice");
}

// A connection: the install data (mode 2) as the spooler, the install time,
// then the per-user steps in order; a failed install skips them but records
// the time, and the spooler drops the connection.
TEST_F(PrinterEventsTest, ConnectionAddedAndRemoved) {
  Add(u"P1");
  g_log.calls.clear();
  std::u16string full = u"\\\\SRV\\P1";
  ASSERT_TRUE(AddPrinterConnectionW(full.data()));
  EXPECT_EQ(g_log.calls,
            (std::vector<std::string>{"install data 2 as Spooler mark 1", "install time 1 0",
                                      "data folder as Spooler", "upgrade step 1", "user sections"}));
  EXPECT_EQ(CurrentUser(), "alice");

  // Removing it resets the install markers for the next connection and tells
  // the job-control library.
  HANDLE h = OpenUse(full);
  WCHAR ini[kPathChars] = {};
  ASSERT_TRUE(SysBuildModelIniPath(ini, nullptr, 0, h));
  ASSERT_TRUE(SysCreateDataFolder(h));  // as its install makes it
  ClosePrinter(h);
  SysIniWriteString(full.c_str(), u"BatchInstallDone", u"1", ini);
  SysIniWriteString(full.c_str(), u"DrvInstVersion", u"7.62", ini);
  g_log.calls.clear();
  ASSERT_TRUE(DeletePrinterConnectionW(full.data()));
  EXPECT_FALSE(Exists(full));
  EXPECT_EQ(g_log.calls, (std::vector<std::string>{"job control open", "job control items 1", "notice 2",
                                                   "notice 3", "notice 4", "notice 5", "notice 8", "notice 9",
                                                   "notice 10", "job control close"}));
  WCHAR value[16] = {};
  SysIniReadString(full.c_str(), u"BatchInstallDone", u"x", value, 16, ini);
  EXPECT_EQ(std::u16string(value), u"0");
  SysIniReadString(full.c_str(), u"DrvInstVersion", u"x", value, 16, ini);
  EXPECT_EQ(std::u16string(value), u"");
  EXPECT_EQ(CurrentUser(), "alice");

  g_log.calls.clear();
  g_log.applyResult = 0;
  EXPECT_FALSE(AddPrinterConnectionW(full.data()));
  EXPECT_EQ(g_log.calls, (std::vector<std::string>{"install data 2 as Spooler mark 1", "install time 1 0"}));
  EXPECT_FALSE(Exists(full));
  EXPECT_EQ(InstInProgress, 0);
}

// When the thread cannot return to the client after the spooler's work the
// event fails: it must not go on with the spooler's rights as if all went well.
TEST_F(PrinterEventsTest, FailedReturnToTheClientFailsTheEvent) {
  Add(u"P1");
  std::u16string full = u"\\\\SRV\\P1";
  kelp::sandbox::FailCall("ImpersonatePrinterClient", ERROR_ACCESS_DENIED, 0, 1);
  EXPECT_FALSE(AddPrinterConnectionW(full.data()));
  kelp::sandbox::ClearCallFailures();
  kelp::sandbox::ImpersonateOnThread(u"alice", true);
  ASSERT_TRUE(AddPrinterConnectionW(full.data()));
  kelp::sandbox::FailCall("ImpersonatePrinterClient", ERROR_ACCESS_DENIED, 0, 1);
  EXPECT_FALSE(DrvPrinterEvent(full.data(), PRINTER_EVENT_DELETE_CONNECTION, 0, 0));
  kelp::sandbox::ClearCallFailures();
  kelp::sandbox::ImpersonateOnThread(u"alice", true);
  g_log.batchDone = FALSE;
  std::u16string name = u"P1";
  kelp::sandbox::FailCall("ImpersonatePrinterClient", ERROR_ACCESS_DENIED, 0, 1);
  EXPECT_FALSE(DrvPrinterEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  kelp::sandbox::ClearCallFailures();
}

// Deleting a printer tells the job-control library; without one the
// deletion goes on all the same.
TEST_F(PrinterEventsTest, PrinterDeleted) {
  HANDLE h = Add(u"P1");
  g_log.calls.clear();
  EXPECT_TRUE(DeletePrinter(h));
  EXPECT_FALSE(Exists(u"P1"));
  EXPECT_EQ(g_log.calls, (std::vector<std::string>{"job control open", "notice 256", "notice 257",
                                                   "notice 258", "job control close"}));
  HANDLE h2 = Add(u"P2");
  g_log.calls.clear();
  g_log.jobControl = false;
  EXPECT_TRUE(DeletePrinter(h2));
  EXPECT_EQ(g_log.calls, std::vector<std::string>{"job control open"});
  std::u16string gone = u"P9";
  EXPECT_TRUE(DrvPrinterEvent(gone.data(), PRINTER_EVENT_DELETE, 0, 0));
}

// Replacing the driver upgrades each of its printers: the driver's file
// names go into their printer data. A wrong level or record is refused.
TEST_F(PrinterEventsTest, DriverUpgrade) {
  Add(u"P1");
  Add(u"P2");
  std::u16string name = u"KELP 4520", gr = u"kelpgr.dll", ui = u"kelpui.dll", data = u"KC52M311.KDS";
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = name.data();
  info.pDriverPath = gr.data();
  info.pConfigFile = ui.data();
  info.pDataFile = data.data();
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES));
  for (const char16_t* p : {u"P1", u"P2"}) {
    HANDLE h = OpenUse(p);
    WCHAR value[64] = {};
    DWORD type = 0, needed = 0;
    std::u16string v = u"SPLUserModePrinterDriver";
    EXPECT_EQ(GetPrinterDataW(h, v.data(), &type, reinterpret_cast<BYTE*>(value), sizeof value, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(h);
  }
  SetLastError(0);
  EXPECT_FALSE(DrvUpgradePrinter(2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DrvUpgradePrinter(1, nullptr));
  std::u16string missing = u"P9";
  DRIVER_UPGRADE_INFO_1 u{missing.data(), nullptr};
  SetLastError(0);
  EXPECT_FALSE(DrvUpgradePrinter(1, reinterpret_cast<LPBYTE>(&u)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A failed install check fails the upgrade without a last error.
  UiJoinsInUse().install.ensureUpToDate = [](HANDLE, DWORD, const PRINTER_INFO_2W*) { return 0; };
  std::u16string p1 = u"P1";
  DRIVER_UPGRADE_INFO_1 u1{p1.data(), nullptr};
  SetLastError(0);
  EXPECT_FALSE(DrvUpgradePrinter(1, reinterpret_cast<LPBYTE>(&u1)));
  EXPECT_EQ(GetLastError(), 0u);
}

}  // namespace
}  // namespace kelptest
