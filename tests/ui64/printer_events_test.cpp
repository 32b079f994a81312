// The printer events and the upgrade on the sandbox, with the real install:
// a printer added through the spooler is installed by the default device
// mode it asks for or by its initialise event; a connection by its
// add-connection event, the machine's part as the spooler and the user's
// part as the connecting client; a removed connection resets its install
// markers; a replaced driver upgrades its printers through the install
// check. The job-control notices go through their join.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/assembly/context_factory.h"
#include "common/context/context_seams.h"
#include "common/install/install_seams.h"
#include "common/lists/list_keys.h"
#include "common/lists/stamps.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/tables/option_ids.h"
#include "common/tables/settings_layout.h"
#include "tests/ui64/ui_fixture.h"
#include "ui64/resources/ui_resources.h"

namespace kelptest {
namespace {

struct Log {
  std::vector<std::string> calls;
  bool jobControl = true;
};
Log g_log;
void Note(const std::string& s) { g_log.calls.push_back(s); }

void Record(InstSeams& j) {
  j.jobOpen = [](DriverContext*) {
    Note("job control open");
    return g_log.jobControl ? 1 : 0;
  };
  j.jobClose = [](DriverContext*) { Note("job control close"); };
  j.jobWriteItems = [](DriverContext*, DWORD mask) { Note("job control items " + std::to_string(mask)); };
  j.jobNotify = [](DriverContext*, DWORD code) {
    Note("notice " + std::to_string(code));
    return 0;
  };
}

class PrinterEventsTest : public UiInstallTest {
 protected:
  void SetUp() override {
    UiInstallTest::SetUp();
    g_log = Log{};
    Record(InstSeamsInUse());
    // The spooler runs as its own account; the calls come from an
    // administrator, whom the spooler impersonates.
    kelp::sandbox::SetUser(u"Spooler", true);
    kelp::sandbox::SetPrinterClient(u"alice", true);
    kelp::sandbox::ImpersonateOnThread(u"alice", true);
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Users\\alice", nullptr));  // her profile: she is logged on
  }
  void TearDown() override {
    kelp::sandbox::StopImpersonationOnThread();
    UiInstallTest::TearDown();
  }
  // Printer P1 of the sample driver added with a plain device mode (no driver
  // part, no fields named), as a setup program may add it; null on failure.
  HANDLE AddP1WithAPlainDevmode() {
    DEVMODEW plain{};
    plain.dmSize = sizeof plain;
    plain.dmSpecVersion = DM_SPECVERSION;
    return AddWithPlainDevmode(u"P1", plain);
  }
  // A printer added with the given device mode of no driver, its device name
  // the printer's; null on failure.
  HANDLE AddWithPlainDevmode(const std::u16string& name, DEVMODEW plain) {
    std::u16string n = name, d = u"KELP 4520", port = u"LPT1:", proc = u"winprint", type = u"RAW";
    std::memcpy(plain.dmDeviceName, n.c_str(), (n.size() + 1) * sizeof(char16_t));
    PRINTER_INFO_2W info{};
    info.pPrinterName = n.data();
    info.pDriverName = d.data();
    info.pPortName = port.data();
    info.pPrintProcessor = proc.data();
    info.pDatatype = type.data();
    info.pDevMode = &plain;
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (added) open_.push_back(added);
    return added;
  }
  bool PrinterExists(const std::u16string& name) {
    for (const auto& n : kelp::sandbox::Printers())
      if (n == name) return true;
    return false;
  }
  // AddPrinterW with a device mode of the caller's: the spooler asks the
  // driver for no default, and the initialise event installs.
  HANDLE AddWithDevmode(const std::u16string& name, Devmode& devmode) {
    std::u16string n = name, d = u"KELP 4520", port = u"LPT1:", proc = u"winprint";
    PRINTER_INFO_2W info{};
    info.pPrinterName = n.data();
    info.pDriverName = d.data();
    info.pPortName = port.data();
    info.pPrintProcessor = proc.data();
    info.pDevMode = Dm(devmode);
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (h) open_.push_back(h);
    return h;
  }
};

// The default device mode the spooler asks for installs a new printer: as
// the client, under the install mark. Its initialise event then finds it
// installed.
TEST_F(PrinterEventsTest, APrinterAddedThroughTheSpoolerIsInstalled) {
  HANDLE h = Add(u"P1");
  ASSERT_NE(h, nullptr);
  ASSERT_FALSE(g_installContexts.made.empty());
  for (const std::string& made : g_installContexts.made) EXPECT_EQ(made, "as alice mark 1");
  EXPECT_EQ(CurrentUser(), "alice");
  EXPECT_EQ(InstInProgress, 0);
  const std::u16string ini = ModelIni(u"P1");
  EXPECT_EQ(Ini(u"P1", u"BatchInstallDone", ini), "1");
  EXPECT_EQ(Ini(u"P1", u"Count", ini), "3");
  EXPECT_EQ(Ini(u"P1", u"PresetList1Name", ini), "Double-sided");
  EXPECT_EQ(BatchInstallDoneData(u"P1"), 1u);
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, info.data(), needed, &needed));
  const DEVMODEW* dmDefault = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  ASSERT_NE(dmDefault, nullptr);
  EXPECT_EQ(dmDefault->dmSize + dmDefault->dmDriverExtra, 1236);

  // Installed: the initialise event has nothing to do; events the driver
  // does not use succeed.
  g_installContexts.made.clear();
  std::u16string name = u"P1";
  for (int event : {PRINTER_EVENT_INITIALIZE, PRINTER_EVENT_ATTRIBUTES_CHANGED, 99})
    EXPECT_TRUE(DrvPrinterEvent(name.data(), event, 0, 0)) << event;
  EXPECT_TRUE(g_installContexts.made.empty());
}

// A printer added with a device mode of its own is installed by its
// initialise event, as the spooler; a batch section of the family INI makes
// the event wait for the first device mode.
TEST_F(PrinterEventsTest, TheInitialiseEventInstallsAsTheSpooler) {
  Add(u"P0");
  Devmode devmode = Document(u"P0");
  ASSERT_EQ(devmode.size(), 1236u);
  g_installContexts.made.clear();
  ASSERT_NE(AddWithDevmode(u"P1", devmode), nullptr);
  ASSERT_FALSE(g_installContexts.made.empty());
  for (const std::string& made : g_installContexts.made) EXPECT_EQ(made, "as Spooler mark 1");
  EXPECT_EQ(CurrentUser(), "alice");
  EXPECT_EQ(InstInProgress, 0);
  EXPECT_EQ(Ini(u"P1", u"BatchInstallDone", ModelIni(u"P1")), "1");
  EXPECT_EQ(Ini(u"P1", u"Count", ModelIni(u"P1")), "3");
  EXPECT_EQ(BatchInstallDoneData(u"P1"), 1u);

  PutFile(u"C:\\Windows\\system32\\KELP.ini", "[P2]\r\nDefaultKst=KC52BAT.kst\r\n");
  g_installContexts.made.clear();
  ASSERT_NE(AddWithDevmode(u"P2", devmode), nullptr);
  EXPECT_TRUE(g_installContexts.made.empty());
  EXPECT_EQ(BatchInstallDoneData(u"P2"), 0u);
  EXPECT_EQ(Ini(u"P2", u"DefaultKst", u"C:\\Windows\\system32\\KELP.ini"), "KC52BAT.kst");
}

// Whichever road installed it (the default device mode the spooler asks for,
// or the initialise event of a printer added with a device mode, as Wine's
// spooler adds one), a new printer has what the install writes as soon as it
// is added: the stamp and preset lists in the model INI, the printer data
// "Duplex" that DC_DUPLEX reads.
TEST_F(PrinterEventsTest, ANewPrinterHasItsListsAndDuplexDataWhicheverRoadInstalledIt) {
  Add(u"P0");
  Devmode devmode = Document(u"P0");
  ASSERT_EQ(devmode.size(), 1236u);
  ASSERT_NE(AddWithDevmode(u"P1", devmode), nullptr);
  for (const char16_t* printer : {u"P0", u"P1"}) {
    const std::u16string name = printer;
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    HANDLE h = OpenUse(name);
    DWORD type = 0, needed = 0, duplex = 0;
    std::u16string value = u"Duplex";
    EXPECT_EQ(
        GetPrinterDataW(h, value.data(), &type, reinterpret_cast<BYTE*>(&duplex), sizeof duplex, &needed),
        static_cast<DWORD>(ERROR_SUCCESS));
    DriverContext* ctx = Build(h);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ListGetStampCount(ctx), 3);
    EXPECT_EQ(ListGetPresetCount(ctx), 3);
    std::u16string n = name;
    EXPECT_EQ(DrvDeviceCapabilities(h, n.data(), DC_DUPLEX, nullptr, nullptr), 1u);
    ClosePrinter(h);
  }
}

// The first printer of a fresh machine, added with a plain device mode of the
// system's own size (no driver part, as a program that knows no driver brings
// one): its initialise event alone installs it, so the lists and "Duplex" are
// there at once, with nothing another printer's install left behind.
TEST_F(PrinterEventsTest, TheFirstPrinterAddedWithAPlainDevmodeHasItsListsAndDuplexData) {
  ASSERT_NE(AddP1WithAPlainDevmode(), nullptr) << GetLastError();
  std::u16string n = u"P1";
  EXPECT_EQ(Ini(u"P1", u"BatchInstallDone", ModelIni(u"P1")), "1");
  HANDLE h = OpenUse(u"P1");
  DWORD valueType = 0, needed = 0, duplex = 0;
  std::u16string value = u"Duplex";
  EXPECT_EQ(
      GetPrinterDataW(h, value.data(), &valueType, reinterpret_cast<BYTE*>(&duplex), sizeof duplex, &needed),
      static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(DrvDeviceCapabilities(h, n.data(), DC_DUPLEX, nullptr, nullptr), 1u);
  DriverContext* ctx = Build(h);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(ListGetStampCount(ctx), 3);
  EXPECT_EQ(ListGetPresetCount(ctx), 3);
  ClosePrinter(h);
}

// A device mode given when the printer is added that has no driver part (a
// plain one, as a program that knows no driver brings it) is kept by the
// spooler as it is. The driver starts from its own default device mode, the
// one the first install hands out (the machine's language, the stated
// locale's paper: en-US, Letter), and takes only the public fields the plain
// one names: without DM_PAPERSIZE the locale's paper, with it its own. The
// printer's contexts load the user-interface library of that language (the
// English texts), not the one of the zero language the defaults start from.
TEST_F(PrinterEventsTest, APlainDevmodeGivenWhenAddedLeavesTheLocalesPaper) {
  constexpr short kLetter = 1, kA4 = 9, kPortrait = 1, kLandscape = 2;
  struct Case {
    const char* what;
    DWORD fields;
    short paper;
    short expected;
  } const cases[] = {
      {"names no field", 0, 0, kLetter},
      {"names its paper", DM_PAPERSIZE, kA4, kA4},
      {"names its orientation only", DM_ORIENTATION, kA4, kLetter},
  };
  // The strings of the resource library, as the library's attach puts them in.
  UiResInstallSeams(CtxSeams());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string name = u"P" + std::u16string(1, static_cast<char16_t>(u'1' + n++));
    DEVMODEW plain{};
    plain.dmSize = sizeof plain;
    plain.dmSpecVersion = DM_SPECVERSION;
    plain.dmFields = c.fields;
    plain.dmPaperSize = c.paper;
    plain.dmOrientation = kLandscape;
    ASSERT_NE(AddWithPlainDevmode(name, plain), nullptr) << GetLastError();
    Devmode doc = Document(name);
    ASSERT_EQ(doc.size(), 1236u);
    EXPECT_EQ(Public(doc).dmPaperSize, c.expected);
    EXPECT_EQ(Public(doc).dmOrientation, (c.fields & DM_ORIENTATION) ? kLandscape : kPortrait);
    EXPECT_EQ(doc[keyplace::kdmLanguageID.offset], 1) << "the machine's language: English";
    HANDLE h = OpenUse(name);
    DriverContext* ctx = Build(h);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmLanguageID), 1u);
    WCHAR text[64] = {};
    UiResLoadLibraryString(ctx, 29, text, 64, FALSE);
    EXPECT_EQ(std::u16string(text), u"Output tray 1");
    ClosePrinter(h);
  }
}

// An install that cannot run refuses the printer, and the thread is the
// client's again, without the install mark.
TEST_F(PrinterEventsTest, RefusedInstallRefusesThePrinter) {
  g_installContexts.fail = true;
  std::u16string n = u"P2", d = u"KELP 4520", port = u"LPT1:", proc = u"winprint";
  PRINTER_INFO_2W info{};
  info.pPrinterName = n.data();
  info.pDriverName = d.data();
  info.pPortName = port.data();
  info.pPrintProcessor = proc.data();
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_FALSE(PrinterExists(u"P2"));
  EXPECT_EQ(InstInProgress, 0);
  EXPECT_EQ(CurrentUser(), "alice");
}

// A connection: install mode 2 as the spooler under the install mark, then
// the connecting user's data folder and copies as that user. Removing it
// resets the install markers and tells the job-control library; a failed
// install refuses the connection.
TEST_F(PrinterEventsTest, ConnectionAddedAndRemoved) {
  Add(u"P1");
  g_installContexts.made.clear();
  std::u16string full = u"\\\\SRV\\P1";
  ASSERT_TRUE(AddPrinterConnectionW(full.data()));
  // The install (mode 2) as the spooler under the install mark, the user's
  // first-use upgrade as alice.
  EXPECT_EQ(g_installContexts.made,
            (std::vector<std::string>{"as Spooler mark 1", "as alice mark 0", "as alice mark 0"}));
  EXPECT_EQ(CurrentUser(), "alice");
  const std::u16string ini = ModelIni(full);
  EXPECT_EQ(Ini(full, u"DrvInstVersion", ini), "7.62");
  EXPECT_EQ(Ini(full, u"BatchInstallDone", ini), "1");
  for (const char16_t* file :
       {u"C:\\Users\\alice\\_kelp\\KC52M310.ini", u"C:\\Users\\alice\\_kelp\\KC52P001.ksd"})
    EXPECT_TRUE(Exists(file)) << "the user's copies are alice's";
  EXPECT_FALSE(Exists(u"C:\\Users\\Spooler\\_kelp")) << "no copies for the spooler's account";

  // (The install of the connection opened and closed the job control too.)
  g_log.calls.clear();
  ASSERT_TRUE(DeletePrinterConnectionW(full.data()));
  EXPECT_FALSE(PrinterExists(full));
  EXPECT_EQ(g_log.calls, (std::vector<std::string>{"job control open", "job control items 1", "notice 2",
                                                   "notice 3", "notice 4", "notice 5", "notice 8", "notice 9",
                                                   "notice 10", "job control close"}));
  EXPECT_EQ(Ini(full, u"BatchInstallDone", ini), "0");
  EXPECT_EQ(Ini(full, u"DrvInstVersion", ini), "");
  EXPECT_EQ(CurrentUser(), "alice");

  g_installContexts.fail = true;
  EXPECT_FALSE(AddPrinterConnectionW(full.data()));
  EXPECT_FALSE(PrinterExists(full));
  EXPECT_EQ(InstInProgress, 0);
  EXPECT_EQ(CurrentUser(), "alice");
}

// When the thread cannot return to the client after the spooler's work the
// event fails: it must not go on with the spooler's rights, and the user's
// steps of a connection do not run for the spooler's account.
TEST_F(PrinterEventsTest, FailedReturnToTheClientFailsTheEvent) {
  Add(u"P1");
  std::u16string full = u"\\\\SRV\\P1";
  kelp::sandbox::FailCall("ImpersonatePrinterClient", ERROR_ACCESS_DENIED, 0, 1);
  EXPECT_FALSE(AddPrinterConnectionW(full.data()));
  kelp::sandbox::ClearCallFailures();
  EXPECT_FALSE(Exists(u"C:\\Users\\Spooler\\_kelp"));
  kelp::sandbox::ImpersonateOnThread(u"alice", true);
  ASSERT_TRUE(AddPrinterConnectionW(full.data()));
  kelp::sandbox::FailCall("ImpersonatePrinterClient", ERROR_ACCESS_DENIED, 0, 1);
  EXPECT_FALSE(DrvPrinterEvent(full.data(), PRINTER_EVENT_DELETE_CONNECTION, 0, 0));
  kelp::sandbox::ClearCallFailures();
  kelp::sandbox::ImpersonateOnThread(u"alice", true);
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
  EXPECT_FALSE(PrinterExists(u"P1"));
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

// Replacing the driver upgrades each of its printers (the driver's file
// names go into their data); the upgrade's install check brings a
// connection installed by an older driver up to date. A wrong level or record
// is refused; a failed install check fails the upgrade.
TEST_F(PrinterEventsTest, DriverUpgrade) {
  Add(u"P1");
  Add(u"P2");
  std::u16string full = u"\\\\SRV\\P1";
  ASSERT_TRUE(AddPrinterConnectionW(full.data()));
  const std::u16string ini = ModelIni(full);
  SysIniWriteString(full.c_str(), u"DrvInstVersion", u"7.61", ini.c_str());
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
  DRIVER_UPGRADE_INFO_1 connection{full.data(), nullptr};
  EXPECT_TRUE(DrvUpgradePrinter(1, reinterpret_cast<LPBYTE>(&connection)));
  EXPECT_EQ(Ini(full, u"DrvInstVersion", ini), "7.62");
  SetLastError(0);
  EXPECT_FALSE(DrvUpgradePrinter(2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DrvUpgradePrinter(1, nullptr));
  std::u16string missing = u"P9";
  DRIVER_UPGRADE_INFO_1 u{missing.data(), nullptr};
  SetLastError(0);
  EXPECT_FALSE(DrvUpgradePrinter(1, reinterpret_cast<LPBYTE>(&u)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A connection whose install was reset and cannot run again.
  SysIniWriteString(full.c_str(), u"BatchInstallDone", u"0", ini.c_str());
  g_installContexts.fail = true;
  DRIVER_UPGRADE_INFO_1 u1{full.data(), nullptr};
  SetLastError(0);
  EXPECT_FALSE(DrvUpgradePrinter(1, reinterpret_cast<LPBYTE>(&u1)));
  EXPECT_FALSE(g_installContexts.made.empty());
  EXPECT_EQ(GetLastError(), 0u);
}

}  // namespace
}  // namespace kelptest
