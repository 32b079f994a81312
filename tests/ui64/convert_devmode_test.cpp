// DrvConvertDevMode as the spooler runs it: the default device mode of an
// installed printer and of one being installed (with its install mode), the
// print server's device mode taken only when it is whole and current, the
// four install cases of a converted device mode, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/names/driver_files.h"
#include "common/sys/memory.h"
#include "tests/ui64/ui_fixture.h"

namespace kelptest {
namespace {

struct Log {
  std::vector<std::string> calls;
  std::vector<LONG> installing;  // InstInProgress seen by the install data
  BOOL batchDone = TRUE;
  BOOL batchSettings = FALSE;
  int applyResult = 1;
  DWORD serverType = 0;
  Devmode server;
};
Log g_log;

void Note(const std::string& s) { g_log.calls.push_back(s); }

void Record(UiJoins& j) {
  j.install.isBatchInstallDone = [](HANDLE) { return g_log.batchDone; };
  j.install.hasBatchSettings = [](const WCHAR*) { return g_log.batchSettings; };
  j.install.applyInstallData = [](HANDLE, DEVMODEW*, DWORD mode) {
    Note("install data " + std::to_string(mode));
    g_log.installing.push_back(InstInProgress);
    return g_log.applyResult;
  };
  j.install.writeInstallTime = [](HANDLE, DWORD type, DWORD place) {
    Note("install time " + std::to_string(type) + " " + std::to_string(place));
    return 1;
  };
  j.install.updateModelRegistry = [](DriverContext*) { Note("model registry"); };
  j.install.installListedFiles = [](DriverContext*, DWORD f) { Note("listed files " + std::to_string(f)); };
  j.install.updatePrinterInfo = [](HANDLE, DWORD, DWORD, DriverContext*) { Note("printer info"); };
  j.install.applyListDefaults = [](HANDLE, DriverContext*) { Note("list defaults"); };
  j.serverSync.fetchServerDevmode = [](DriverContext*, DWORD* size, DWORD* type) -> BYTE* {
    *type = g_log.serverType;
    if (g_log.server.empty()) return nullptr;
    auto* b = static_cast<BYTE*>(SysAllocZero(g_log.server.size()));
    std::memcpy(b, g_log.server.data(), g_log.server.size());
    *size = static_cast<DWORD>(g_log.server.size());
    return b;
  };
}

class ConvertTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Add(u"P1");
    g_log = Log{};
    Record(UiJoinsInUse());
  }
  BOOL Convert(const std::u16string& printer, Devmode* in, Devmode* out, LONG* size, DWORD mode) {
    return kelp::sandbox::ConvertDevMode(printer, in ? Dm(*in) : nullptr, out ? Dm(*out) : nullptr, size,
                                         mode);
  }
  // The printer's model INI exists, so that a converted device mode runs the
  // install work.
  void MakeModelIni(const std::u16string& printer) {
    HANDLE h = OpenUse(printer);
    WCHAR path[kPathChars] = {};
    ASSERT_TRUE(SysBuildModelIniPath(path, nullptr, 0, h));
    ClosePrinter(h);
    PutFile(path, "[" + std::string(printer.begin(), printer.end()) + "]\r\n");
  }
};

TEST_F(ConvertTest, DefaultOfAnInstalledPrinterNeedsNoInstallWork) {
  LONG size = 100;
  Devmode small(100);
  SetLastError(0);
  EXPECT_FALSE(Convert(u"P1", nullptr, &small, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 1236);
  Devmode out(1236);
  size = 1236;
  EXPECT_TRUE(Convert(u"P1", nullptr, &out, &size, CDM_DRIVER_DEFAULT));
  EXPECT_TRUE(DmIsPrivateValidIn(out.data(), out.size()));
  EXPECT_TRUE(g_log.calls.empty());
  EXPECT_EQ(InstInProgress, 0);
}

// A local printer without its install marker or default device mode runs
// the first install under the install mark; the install mode recorded is 0
// for a client's printer or a server of type 17, else 2.
TEST_F(ConvertTest, DefaultOfAPrinterBeingInstalled) {
  Install(u"TS\\Client P2");
  struct Case {
    const char* what;
    std::u16string printer;
    DWORD serverType;
    const char* time;
  } cases[] = {{"plain", u"P1", 0, "install time 1 2"},
               {"client printer", u"TS\\Client P2", 0, "install time 1 0"},
               {"server type 17", u"P1", 17, "install time 1 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_log.calls.clear();
    g_log.installing.clear();
    g_log.batchDone = FALSE;
    g_log.serverType = c.serverType;
    Devmode out(1236);
    LONG size = 1236;
    EXPECT_TRUE(Convert(c.printer, nullptr, &out, &size, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"install data 0", c.time}));
    EXPECT_EQ(g_log.installing, std::vector<LONG>{1});
    EXPECT_EQ(InstInProgress, 0);
  }
  // A failed install fails the call and clears the mark.
  g_log.applyResult = 0;
  Devmode out(1236);
  LONG size = 1236;
  EXPECT_FALSE(Convert(u"P1", nullptr, &out, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(InstInProgress, 0);
}

// The print server's device mode goes out as it came only when it is this
// driver's, whole and current; an older one is migrated; anything else
// (newer, foreign, a size the header does not hold) is not copied.
TEST_F(ConvertTest, ServerDeviceMode) {
  Devmode current = Document(u"P1");
  DEVMODEW p = Public(current);
  p.dmCopies = 42;
  std::memcpy(current.data(), &p, sizeof p);
  Devmode older = current;
  dm::Put32(older.data(), dm::kOffPrivateVersion, dm::Get32(current.data(), dm::kOffPrivateVersion) - 1);
  Devmode oversized = current;
  oversized.resize(1300, 0x77);
  dm::Put16(oversized.data(), dm::kOffDriverExtra, 1080);
  Devmode claimsMore = current;
  dm::Put16(claimsMore.data(), dm::kOffDriverExtra, 2000);
  struct Case {
    const char* what;
    Devmode server;
    bool copied;  // dmCopies 42 reaches the caller
  } cases[] = {{"current", current, true},
               {"older", older, true},
               {"oversized", oversized, false},
               {"claims more than it holds", claimsMore, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_log.batchDone = FALSE;
    g_log.server = c.server;
    Devmode out(1236);
    LONG size = 1236;
    EXPECT_TRUE(Convert(u"P1", nullptr, &out, &size, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(Public(out).dmCopies == 42, c.copied);
    if (c.copied) EXPECT_TRUE(DmIsPrivateValidIn(out.data(), out.size()));
  }
}

// A converted device mode (CDM_CONVERT) runs the install case of its version.
TEST_F(ConvertTest, ConvertedDeviceModeInstallCases) {
  const Devmode current = Document(u"P1");
  const DWORD version = dm::Get32(current.data(), dm::kOffPrivateVersion);
  auto withVersion = [&](DWORD v) {
    Devmode d = current;
    dm::Put32(d.data(), dm::kOffPrivateVersion, v);
    return d;
  };
  struct Case {
    const char* what;
    Devmode in;
    BOOL batch;
    std::vector<std::string> calls;
    bool validOut;
  };
  const std::vector<Case> cases = {
      {"batch settings", current, TRUE, {"install data 5", "install time 3 0"}, true},
      {"older minor version",
       withVersion(version - 1),
       FALSE,
       {"model registry", "listed files 4096", "list defaults", "printer info", "install time 2 0"},
       true},
      {"older major version",
       withVersion(version - 100),
       FALSE,
       {"install data 1", "install time 1 0"},
       true},
      {"current",
       current,
       FALSE,
       {"model registry", "listed files 4096", "printer info", "install time 2 0"},
       true},
      {"foreign",
       Devmode(Public(current).dmSize, 0),
       FALSE,
       {"model registry", "listed files 4096", "printer info", "install time 2 0"},
       false},
  };
  MakeModelIni(u"P1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_log.calls.clear();
    g_log.batchSettings = c.batch;
    Devmode in = c.in;
    if (in.size() == 220) {  // the public part alone
      std::memcpy(in.data(), current.data(), 220);
      dm::Put16(in.data(), dm::kOffDriverExtra, 0);
    }
    Devmode out(1236);
    dm::Put16(out.data(), dm::kOffSize, 220);
    dm::Put16(out.data(), dm::kOffDriverExtra, 1016);
    LONG size = 1236;
    EXPECT_TRUE(Convert(u"P1", &in, &out, &size, CDM_CONVERT));
    EXPECT_EQ(g_log.calls, c.calls);
    EXPECT_EQ(DmIsPrivateValidIn(out.data(), out.size()) != 0, c.validOut);
    EXPECT_EQ(InstInProgress, 0);
  }
}

// Without the printer's model INI the conversion succeeds with no install
// work; an output in the NT 3.51 shape is written within its own size.
TEST_F(ConvertTest, ConvertWithoutModelIniAndIntoAnOlderShape) {
  Devmode in = Document(u"P1");
  dm::Put32(in.data(), dm::kOffPrivateVersion, dm::Get32(in.data(), dm::kOffPrivateVersion) - 1);
  Devmode out(1236);
  dm::Put16(out.data(), dm::kOffSize, 220);
  dm::Put16(out.data(), dm::kOffDriverExtra, 1016);
  LONG size = 1236;
  EXPECT_TRUE(Convert(u"P1", &in, &out, &size, CDM_CONVERT));
  EXPECT_TRUE(g_log.calls.empty());

  MakeModelIni(u"P1");
  Devmode shaped(188 + 1016);
  dm::Put16(shaped.data(), dm::kOffSize, 188);
  dm::Put16(shaped.data(), dm::kOffDriverExtra, 1016);
  dm::Put16(shaped.data(), dm::kOffSpecVersion, 0x320);
  size = static_cast<LONG>(shaped.size());
  EXPECT_TRUE(Convert(u"P1", &in, &shaped, &size, CDM_CONVERT));
  EXPECT_EQ(DmSize(shaped), 188);
  EXPECT_EQ(DmExtra(shaped), 1016);
}

TEST_F(ConvertTest, OtherModesAndTheNt351Shape) {
  Devmode in = Document(u"P1");
  Devmode out(1236);
  LONG size = 1236;
  SetLastError(0);
  EXPECT_FALSE(Convert(u"P1", &in, &out, &size, 8));
  EXPECT_EQ(GetLastError(), 0u);
  size = 100;
  EXPECT_FALSE(Convert(u"P1", &in, &out, &size, CDM_CONVERT351));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 188 + 1016);
  size = 1236;
  EXPECT_TRUE(Convert(u"P1", &in, &out, &size, CDM_CONVERT351));
  EXPECT_EQ(DmSize(out), 188);
}

}  // namespace
}  // namespace kelptest
