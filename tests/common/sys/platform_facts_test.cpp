/*
 * Checks what the driver code concludes about the system, the calling user and the printer while
 * the sandbox supplies each fact. The operating-system answers are cached, so a changed version or
 * suite shows in the cached calls only after SysResetCachedOsFacts; the fixture resets them around
 * each test and with each new version. Contexts are cached as well, and tests tag one to recognise
 * it when it comes back. A second fixture adds installed printers with open handles, so that
 * names, attributes, printer data and the driver directory come from the spooler.
 */
#include <string>

#include "common/names/driver_files.h"
#include "common/sys/administrator.h"
#include "common/sys/os_version.h"
#include "common/sys/printer_facts.h"
#include "common/sys/spooler_info.h"
#include "tests/common/assembly/context_fixture.h"

namespace ctxtest {
namespace {

class PlatformFactsTest : public ContextTest {
 protected:
  void SetUp() override {
    ContextTest::SetUp();
    // Answers cached by an earlier test in the same process would otherwise decide this one.
    SysResetCachedOsFacts();
  }
  void TearDown() override {
    // Done here and not at the end of a test, so that a failed ASSERT cannot leave the module
    // registered for the next one.
    kelp::sandbox::UnregisterModule(u"KC10T520.dll");
    SysResetCachedOsFacts();
    ContextTest::TearDown();
  }
  // Platform 2 is the NT family and 1 is Windows 9x, as in the Win32 version structure.
  static void Os(DWORD major, DWORD minor, BYTE product, WORD sp = 0, DWORD platform = 2) {
    kelp::sandbox::OsVersion v;
    v.major = major;
    v.minor = minor;
    v.product_type = product;
    v.sp_major = sp;
    v.platform_id = platform;
    kelp::sandbox::SetOsVersion(v);
    // Has to follow SetOsVersion, or cached answers would still describe the version before.
    SysResetCachedOsFacts();
  }
};

// The product types Windows itself reports for a workstation and a server.
constexpr BYTE kWorkstation = 1, kServer = 3;

TEST_F(PlatformFactsTest, SystemClasses) {
  struct Case {
    DWORD major, minor;
    BYTE product;
    WORD sp;
    // The service pack counts only for 5.0: pack 3 sets before4 and pack 4 sets sp4, while 4.0
    // with pack 6 sets neither. For tsCapable, 5.2 must be a server, but from 6.0 on a workstation
    // will do.
    BOOL nt5, vista, tsCapable, before4, sp4;
  } const cases[] = {
      {4, 0, kServer, 6, FALSE, FALSE, FALSE, FALSE, FALSE},
      {5, 0, kServer, 3, TRUE, FALSE, FALSE, TRUE, FALSE},
      {5, 0, kWorkstation, 4, TRUE, FALSE, FALSE, FALSE, TRUE},
      {5, 1, kWorkstation, 2, TRUE, FALSE, FALSE, FALSE, FALSE},
      {5, 2, kWorkstation, 0, TRUE, FALSE, FALSE, FALSE, FALSE},
      {5, 2, kServer, 0, TRUE, FALSE, TRUE, FALSE, FALSE},
      {6, 0, kWorkstation, 0, TRUE, TRUE, TRUE, FALSE, FALSE},
      {10, 0, kWorkstation, 0, TRUE, TRUE, TRUE, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    Os(c.major, c.minor, c.product, c.sp);
    std::string what =
        std::to_string(c.major) + "." + std::to_string(c.minor) + "/" + std::to_string(c.product);
    EXPECT_EQ(SysIsNt5OrLater(), c.nt5) << what;
    EXPECT_EQ(SysIsVistaOrLater(), c.vista) << what;
    EXPECT_EQ(SysIsTsCapableOs(), c.tsCapable) << what;
    EXPECT_EQ(SysIsWin2000BeforeSp4(), c.before4) << what;
    EXPECT_EQ(SysIsWin2000Sp4(), c.sp4) << what;
    EXPECT_FALSE(SysIsWin9x()) << what;
  }
  // The platform id makes the difference: 4.0 on platform 2 was not Windows 9x in the loop above.
  Os(4, 10, kWorkstation, 0, 1);
  EXPECT_TRUE(SysIsWin9x());
}

int WINAPI TseAnswersOne() { return 1; }
// Nonzero but not 1, to tell a test for exactly 1 from a test for truth.
int WINAPI TseAnswersTwo() { return 2; }

// On server 2003 (5.2) the module's answer counts and the suite is ignored; in the XP rows, and
// without a printer handle, the suite alone decides.
TEST_F(PlatformFactsTest, TerminalServerAnswer) {
  struct Case {
    const char* what;
    DWORD major, minor;
    BYTE product;
    bool suite;
    int (*module)();  // null: no module
    bool handle;
    BOOL answer;
  } const cases[] = {
      // (The module of a real printer's driver directory decides: see
      // TerminalServerModuleOfThePrintersDriverDirectory.)
      {"server 2003, a printer whose driver cannot be read: no folder, no module", 5, 2, kServer, false,
       TseAnswersOne, true, FALSE},
      {"server 2003: only 1 means yes", 5, 2, kServer, true, TseAnswersTwo, true, FALSE},
      {"server 2003 without the module: no, whatever the suite", 5, 2, kServer, true, nullptr, true, FALSE},
      {"XP: the suite decides", 5, 1, kWorkstation, true, TseAnswersTwo, true, TRUE},
      {"XP without terminal services", 5, 1, kWorkstation, false, TseAnswersOne, true, FALSE},
      {"no handle: the suite decides", 10, 0, kServer, true, TseAnswersTwo, false, TRUE},
  };
  for (const Case& c : cases) {
    Os(c.major, c.minor, c.product);
    kelp::sandbox::SetTerminalServer(c.suite);
    // Removes the module of the row before, so that a row with a null function really runs without
    // one.
    kelp::sandbox::UnregisterModule(u"KC10T520.dll");
    if (c.module)
      kelp::sandbox::RegisterModule(
          u"KC10T520.dll", {{"_IsTSE_WMICOM_KELP_Printer_Driver", reinterpret_cast<void*>(c.module)}});
    HANDLE printer = c.handle ? a_.handle : nullptr;
    EXPECT_EQ(SysIsTerminalServer(printer), c.answer) << c.what;
    // Os dropped the cached answer at the start of the row, so this call works it out afresh and
    // must agree with the uncached one.
    EXPECT_EQ(SysIsTerminalServerCached(printer), c.answer) << c.what;
  }
  Os(5, 1, kWorkstation);
  kelp::sandbox::SetTerminalServer(true);
  SysResetCachedOsFacts();
  ASSERT_TRUE(SysIsTerminalServerCached(nullptr));
  // No reset follows, so the cached call must go on answering TRUE although the suite is gone.
  kelp::sandbox::SetTerminalServer(false);
  EXPECT_TRUE(SysIsTerminalServerCached(nullptr)) << "kept for the life of the process";
}

// Gives the user the thread acts as, which is the impersonated one while impersonation lasts. 257
// is the longest Windows user name, 256, plus the terminator.
std::u16string UserName() {
  WCHAR name[257];
  DWORD n = 257;
  if (!GetUserNameW(name, &n)) return u"?";
  return reinterpret_cast<const char16_t*>(name);
}

TEST_F(PlatformFactsTest, AdministratorIsTheCallerNotTheProcess) {
  kelp::sandbox::SetUser(u"svc", true);
  EXPECT_TRUE(SysIsAdministrator());
  // The process user stays an administrator, so a check that looked at the process would answer
  // TRUE here.
  kelp::sandbox::ImpersonateOnThread(u"alice", false);
  EXPECT_FALSE(SysIsAdministrator()) << "the client a service impersonates is asked";
  // A check that drops the impersonation to look at the process must not leave the thread that
  // way.
  EXPECT_EQ(UserName(), u"alice") << "and the thread still impersonates it afterwards";
  kelp::sandbox::StopImpersonationOnThread();
  kelp::sandbox::SetUser(u"bob", false);
  EXPECT_FALSE(SysIsAdministrator());
  EXPECT_EQ(UserName(), u"bob");

  // Bob is no administrator, so the TRUE for this context can come only from the 0x200 it is built
  // with.
  DriverContext* waived = Build(a_, 0x200);
  DriverContext* checked = Build(a_);
  EXPECT_TRUE(CtxIsAdministrator(waived));
  EXPECT_FALSE(CtxIsAdministrator(checked));
  EXPECT_FALSE(CtxIsAdministrator(nullptr));
  // A plain CtxRelease keeps a context for a later Build, as the next test shows.
  CtxReleaseAs(waived, kCtxReleaseDestroy);
  CtxReleaseAs(checked, kCtxReleaseDestroy);
}

TEST_F(PlatformFactsTest, ACachedContextStaysWithItsCaller) {
  kelp::sandbox::SetUser(u"spooler", true);
  kelp::sandbox::ImpersonateOnThread(u"alice", false);
  DriverContext* ctx = Build(a_);
  // The tag identifies the context by its content; an equal pointer would prove little, since a
  // freed address can be used again.
  Tag(ctx, 7);
  CtxRelease(ctx);
  kelp::sandbox::ImpersonateOnThread(u"bob", false);
  DriverContext* bobs = Build(a_);
  EXPECT_NE(TagOf(bobs), 7) << "another user never gets alice's context";
  CtxRelease(bobs);
  // Bob's context was released in between, and alice must still get her own back.
  kelp::sandbox::ImpersonateOnThread(u"alice", false);
  DriverContext* again = Build(a_);
  EXPECT_EQ(TagOf(again), 7);
  CtxReleaseAs(again, kCtxReleaseDestroy);
  kelp::sandbox::StopImpersonationOnThread();
}

// Printers installed in the sandbox's spooler: a local one with bidirectional
// support and a connection to a server's printer.
class SpoolerFactsTest : public PlatformFactsTest {
 protected:
  // The order matters: the printers name the driver, and OpenPrinterW needs the printers
  // installed.
  void SetUp() override {
    PlatformFactsTest::SetUp();
    kelp::sandbox::DriverSetup driver;
    driver.name = u"KELP 4520";
    ASSERT_TRUE(kelp::sandbox::InstallDriver(driver));
    kelp::sandbox::PrinterSetup local{u"Office C"};
    local.driver = driver.name;
    local.attributes = 0x40 | PRINTER_ATTRIBUTE_ENABLE_BIDI;
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(local));
    kelp::sandbox::PrinterSetup connection{u"Office D", u"\\\\SRV"};
    connection.driver = driver.name;
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(connection));
    // Full access, because AdminChangeMark writes and deletes printer data through this handle.
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("Office C")), &local_, &admin));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("\\\\SRV\\Office D")), &remote_, nullptr));
  }
  void TearDown() override {
    // A handle is still null when an ASSERT stopped SetUp early, since TearDown runs even then.
    if (local_) ClosePrinter(local_);
    if (remote_) ClosePrinter(remote_);
    PlatformFactsTest::TearDown();
  }
  HANDLE local_ = nullptr;
  HANDLE remote_ = nullptr;
};

// The text must not be null; there is no check as in a lookup that may fail.
std::u16string Str(const WCHAR* s) { return reinterpret_cast<const char16_t*>(s); }

TEST_F(SpoolerFactsTest, FactsFetchedFromTheSpoolerOnce) {
  DriverContext* local = CtxCreate(local_, local_, kCtxKindUi);
  DriverContext* remote = CtxCreate(remote_, remote_, kCtxKindUi);
  ASSERT_NE(local, nullptr);
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(Str(CtxGetPrinterName(local)), u"Office C");
  EXPECT_EQ(Str(CtxGetDriverName(local)), u"KELP 4520");
  // Local is 2 and remote is 1, both nonzero, so the result has to be compared and not used as a
  // truth value. SysIsRemotePrinter gives a plain yes or no.
  EXPECT_EQ(CtxIsRemotePrinter(local), 2);
  EXPECT_EQ(CtxIsRemotePrinter(remote), 1);
  EXPECT_TRUE(CtxIsBidiEnabled(local));
  EXPECT_FALSE(CtxIsBidiEnabled(remote));
  EXPECT_FALSE(SysIsRemotePrinter(local_));
  EXPECT_TRUE(SysIsLocalPrinter(local_));
  EXPECT_TRUE(SysIsRemotePrinter(remote_));

  WCHAR dir[MAX_PATH + 1];
  SysGetDriverDir(local_, dir, MAX_PATH + 1);
  // The directory comes back with a closing backslash, ready for a file name to be appended.
  EXPECT_EQ(Str(dir), kelp::sandbox::DriverDirectory() + u"\\");

  Tag(local, 7);
  CtxRelease(local);
  DriverContext* again = CtxCreate(local_, local_, kCtxKindUi);
  EXPECT_EQ(TagOf(again), 7) << "the lookup asks the spooler for the name it matches";
  CtxReleaseAs(again, kCtxReleaseDestroy);
  CtxReleaseAs(remote, kCtxReleaseDestroy);
}

// The mark counts only as a full four-byte value that is not zero. The bytes are little-endian, so
// 01 00 00 00 reads as 1, while the two bytes 01 00 are ignored and leave 0.
TEST_F(SpoolerFactsTest, AdminChangeMark) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: no value
    int answer;
    DWORD value;
  } const cases[] = {
      {"missing", "", 0, 0},
      {"set", std::string("\x01\0\0\0", 4), 1, 1},
      {"zero", std::string(4, '\0'), 0, 0},
      {"short value", std::string("\x01\0", 2), 0, 0},
  };
  for (const Case& c : cases) {
    // Clears the value of the row before. The result is not checked, because there may be nothing
    // to delete.
    DeletePrinterDataW(local_, const_cast<LPWSTR>(TEXT("AdminChange")));
    if (!c.bytes.empty()) {
      ASSERT_EQ(SetPrinterDataW(local_, const_cast<LPWSTR>(TEXT("AdminChange")), REG_BINARY,
                                reinterpret_cast<BYTE*>(const_cast<char*>(c.bytes.data())),
                                static_cast<DWORD>(c.bytes.size())),
                DWORD{ERROR_SUCCESS});
    }
    DWORD value = 0;
    EXPECT_EQ(StoreReadAdminChange(local_, &value), c.answer) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
  }
}

TEST_F(SpoolerFactsTest, TerminalServerModuleOfThePrintersDriverDirectory) {
  Os(5, 2, kServer);
  kelp::sandbox::RegisterModule(
      kelp::sandbox::DriverDirectory() + u"\\KC10T520.dll",
      {{"_IsTSE_WMICOM_KELP_Printer_Driver", reinterpret_cast<void*>(TseAnswersOne)}});
  EXPECT_TRUE(SysIsTerminalServer(local_));
  // The first module has to go before the second is registered, or it would still answer. TearDown
  // removes only the bare name, so modules under full paths are unregistered here.
  kelp::sandbox::UnregisterModule(kelp::sandbox::DriverDirectory() + u"\\KC10T520.dll");
  kelp::sandbox::RegisterModule(u"C:\\Elsewhere\\KC10T520.dll", {{"_IsTSE_WMICOM_KELP_Printer_Driver",
                                                                  reinterpret_cast<void*>(TseAnswersOne)}});
  EXPECT_FALSE(SysIsTerminalServer(local_)) << "a module of that name elsewhere is not asked";
  kelp::sandbox::UnregisterModule(u"C:\\Elsewhere\\KC10T520.dll");
}

// When the printer's driver information cannot be read, no other folder is
// guessed: the driver directory is empty, and neither the driver INI nor the
// terminal-server module is looked for in the system's own driver folders.
TEST_F(SpoolerFactsTest, WithoutTheDriverInformationNoDriverFolderIsGuessed) {
  Os(5, 2, kServer);
  WCHAR system[MAX_PATH + 1];
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH + 1), 0u);
  const std::u16string guessed = Str(system) + u"\\spool\\drivers\\w32x86\\2\\KC10T520.dll";
  kelp::sandbox::RegisterModule(
      guessed, {{"_IsTSE_WMICOM_KELP_Printer_Driver", reinterpret_cast<void*>(TseAnswersOne)}});
  // Created before the failure is set up, so that only the later questions meet it.
  DriverContext* ctx = CtxCreate(local_, local_, kCtxKindUi);
  ASSERT_NE(ctx, nullptr);
  kelp::sandbox::FailCall("GetPrinterDriverW", ERROR_ACCESS_DENIED);
  // Starts as "x", so an untouched buffer would not pass for an empty directory.
  WCHAR dir[MAX_PATH + 1] = {u'x'};
  SysGetDriverDir(local_, dir, MAX_PATH + 1);
  EXPECT_EQ(Str(dir), u"");
  // The module in the system's folder would answer 1, so TRUE here would mean that it had been
  // asked.
  EXPECT_FALSE(SysIsTerminalServer(local_));
  EXPECT_EQ(Str(CtxGetDriverDir(ctx)), u"");
  // Without a directory the result is empty and not the bare file name, which could be looked up
  // in some other folder.
  EXPECT_EQ(Str(CtxGetDriverDirFile(ctx, TEXT("KC52M310.ini"))), u"");
  kelp::sandbox::ClearCallFailures();
  kelp::sandbox::UnregisterModule(guessed);
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

}  // namespace
}  // namespace ctxtest
