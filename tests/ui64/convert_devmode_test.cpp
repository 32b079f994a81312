// DrvConvertDevMode as the spooler runs it, with the real install and the
// real batch-install state: the default device mode of an installed printer
// and of one being installed (with its install mode), a batch section
// applied by the first default, the print server's device mode taken only
// when it is whole and current, the install cases of a converted device
// mode, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/names/driver_files.h"
#include "common/paths/ini_profile.h"
#include "common/sys/memory.h"
#include "tests/ui64/ui_fixture.h"

namespace kelptest {
namespace {

// The print server's answer through its join.
struct Server {
  DWORD type = 0;
  Devmode devmode;
};
Server g_server;

BYTE* FetchServerDevmode(DriverContext*, DWORD* size, DWORD* type) {
  *type = g_server.type;
  if (g_server.devmode.empty()) return nullptr;
  auto* b = static_cast<BYTE*>(SysAllocZero(g_server.devmode.size()));
  std::memcpy(b, g_server.devmode.data(), g_server.devmode.size());
  *size = static_cast<DWORD>(g_server.devmode.size());
  return b;
}

// Creation flags of the install data's context per install mode.
constexpr WORD kInstallFlags = kCtxNoGlobalMutex | kCtxNoAdminTest;
constexpr WORD kMode0 = kInstallFlags | 1, kMode1 = kInstallFlags | 3,
               kMode5 = kInstallFlags | 1 | kCtxLoadStored;

class ConvertTest : public UiInstallTest {
 protected:
  void SetUp() override {
    UiInstallTest::SetUp();
    // Terminal-server mode, where the install records its time and type.
    TerminalServer();
    Add(u"P1");
    g_server = Server{};
    UiJoinsInUse().serverSync.fetchServerDevmode = FetchServerDevmode;
    g_installContexts = InstallContextLog{};
    ini_ = ModelIni(u"P1");
  }
  BOOL Convert(const std::u16string& printer, Devmode* in, Devmode* out, LONG* size, DWORD mode) {
    return kelp::sandbox::ConvertDevMode(printer, in ? Dm(*in) : nullptr, out ? Dm(*out) : nullptr, size,
                                         mode);
  }
  std::u16string ini_;
};

// The default device mode of an installed printer: no install work.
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
  // The same default as the first install gave: the stated locale's paper
  // (en-US: Letter), not the description's A4.
  EXPECT_EQ(Public(out).dmPaperSize, 1);
  EXPECT_TRUE(g_installContexts.made.empty());
  EXPECT_EQ(InstInProgress, 0);
}

// A local printer without its batch-install mark runs the first install
// (install mode 0) under the install mark and hands out its device mode; the
// install time goes to the machine's place with the first-install stamp, but
// for a client's printer or a server of type 17 without it.
TEST_F(ConvertTest, DefaultOfAPrinterBeingInstalled) {
  Install(u"TS\\Client P2");
  struct Case {
    const char* what;
    std::u16string printer;
    DWORD serverType;
    bool firstStamp;
  } cases[] = {{"plain", u"P1", 0, true},
               {"client printer", u"TS\\Client P2", 0, false},
               {"server type 17", u"P1", 17, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string ini = ModelIni(c.printer);
    SysIniWriteString(c.printer.c_str(), u"DrvFirstInstTime", u"", ini.c_str());
    SysIniWriteString(c.printer.c_str(), u"DrvInstType", u"", ini.c_str());
    SetBatchInstallDoneData(c.printer, 0);
    g_installContexts = InstallContextLog{};
    g_server.type = c.serverType;
    Devmode out(1236);
    LONG size = 1236;
    EXPECT_TRUE(Convert(c.printer, nullptr, &out, &size, CDM_DRIVER_DEFAULT));
    EXPECT_TRUE(DmIsPrivateValidIn(out.data(), out.size()));
    EXPECT_EQ(g_installContexts.flags, std::vector<WORD>{kMode0});
    ASSERT_EQ(g_installContexts.made.size(), 1u);
    EXPECT_EQ(g_installContexts.made[0].substr(g_installContexts.made[0].size() - 6), "mark 1");
    EXPECT_EQ(BatchInstallDoneData(c.printer), 1u);
    EXPECT_EQ(Ini(c.printer, u"Count", ini), "3");
    EXPECT_EQ(Ini(c.printer, u"DrvInstType", ini), "1");
    EXPECT_EQ(!Ini(c.printer, u"DrvFirstInstTime", ini).empty(), c.firstStamp);
    EXPECT_EQ(InstInProgress, 0);
  }
  // A failed install fails the call and clears the mark.
  SetBatchInstallDoneData(u"P1", 0);
  g_installContexts.fail = true;
  Devmode out(1236);
  LONG size = 1236;
  EXPECT_FALSE(Convert(u"P1", nullptr, &out, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(InstInProgress, 0);
}

// The batch section of the family INI that kept the initialise event
// waiting is applied by the first default device mode, once.
TEST_F(ConvertTest, TheFirstDefaultAppliesAWaitingBatchSection) {
  PutFile(u"C:\\Windows\\system32\\KELP.ini", "[P1]\r\nDefaultKst=KC52BAT.kst\r\n");
  SetBatchInstallDoneData(u"P1", 0);
  std::u16string name = u"P1";
  ASSERT_TRUE(DrvPrinterEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_TRUE(g_installContexts.made.empty());
  Devmode out(1236);
  LONG size = 1236;
  ASSERT_TRUE(Convert(u"P1", nullptr, &out, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(g_installContexts.flags, std::vector<WORD>{kMode0});
  EXPECT_EQ(Ini(u"P1", u"DefaultKst", u"C:\\Windows\\system32\\KELP.ini"), "");
  EXPECT_EQ(Ini(u"P1", u"BatchInstallDone", u"C:\\Windows\\system32\\KELP.ini"), "1");
  EXPECT_EQ(Ini(u"P1", u"PresetList0Name", ini_), "Double-sided");
  EXPECT_EQ(BatchInstallDoneData(u"P1"), 1u);
  g_installContexts = InstallContextLog{};
  ASSERT_TRUE(Convert(u"P1", nullptr, &out, &size, CDM_DRIVER_DEFAULT));
  EXPECT_TRUE(g_installContexts.made.empty());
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
    SetBatchInstallDoneData(u"P1", 0);
    g_server.devmode = c.server;
    Devmode out(1236);
    LONG size = 1236;
    EXPECT_TRUE(Convert(u"P1", nullptr, &out, &size, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(Public(out).dmCopies == 42, c.copied);
    if (c.copied) {
      EXPECT_TRUE(DmIsPrivateValidIn(out.data(), out.size()));
    }
  }
}

// A converted device mode (CDM_CONVERT) runs the install case of its
// version: the batch settings of the family INI (install mode 5), the light
// upgrade of an older minor version or of the current one, the install of
// an older major version (mode 1); each leaves the model registry written.
TEST_F(ConvertTest, ConvertedDeviceModeInstallCases) {
  const Devmode current = Document(u"P1");
  const DWORD version = dm::Get32(current.data(), dm::kOffPrivateVersion);
  auto withVersion = [&](DWORD v) {
    Devmode d = current;
    dm::Put32(d.data(), dm::kOffPrivateVersion, v);
    return d;
  };
  const std::u16string family = u"C:\\Windows\\system32\\KELP.ini";
  const std::u16string registry = u"C:\\Windows\\system32\\orxdb.ini";
  struct Case {
    const char* what;
    Devmode in;
    bool batch;
    std::vector<WORD> installData;
    const char* type;
    bool validOut;
  };
  const std::vector<Case> cases = {
      {"batch settings", current, true, {kMode5}, "3", true},
      {"older minor version", withVersion(version - 1), false, {}, "2", true},
      {"older major version", withVersion(version - 100), false, {kMode1}, "1", true},
      {"current", current, false, {}, "2", true},
      {"foreign", Devmode(Public(current).dmSize, 0), false, {}, "2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.batch) PutFile(family, "[P1]\r\nDefaultKst=KC52BAT.kst\r\n");
    DeleteFileW(registry.c_str());
    SysIniWriteString(u"P1", u"DrvInstType", u"", ini_.c_str());
    g_installContexts = InstallContextLog{};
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
    EXPECT_EQ(g_installContexts.flags, c.installData);
    for (const std::string& made : g_installContexts.made) EXPECT_EQ(made.substr(made.size() - 6), "mark 1");
    EXPECT_EQ(Ini(u"P1", u"DrvInstType", ini_), c.type);
    EXPECT_TRUE(Exists(registry));  // written by the install or brought up to date
    if (c.batch) {
      EXPECT_EQ(Ini(u"P1", u"DefaultKst", family), "");
    }
    EXPECT_EQ(DmIsPrivateValidIn(out.data(), out.size()) != 0, c.validOut);
    EXPECT_EQ(InstInProgress, 0);
  }
}

// Without the printer's model INI the conversion succeeds with no install
// work; an output in the NT 3.51 shape is written within its own size.
TEST_F(ConvertTest, ConvertWithoutModelIniAndIntoAnOlderShape) {
  Devmode in = Document(u"P1");
  dm::Put32(in.data(), dm::kOffPrivateVersion, dm::Get32(in.data(), dm::kOffPrivateVersion) - 1);
  const std::string saved = FileText(ini_);
  ASSERT_TRUE(DeleteFileW(ini_.c_str()));
  g_installContexts = InstallContextLog{};
  Devmode out(1236);
  dm::Put16(out.data(), dm::kOffSize, 220);
  dm::Put16(out.data(), dm::kOffDriverExtra, 1016);
  LONG size = 1236;
  EXPECT_TRUE(Convert(u"P1", &in, &out, &size, CDM_CONVERT));
  EXPECT_FALSE(Exists(ini_));
  EXPECT_TRUE(g_installContexts.made.empty());

  PutFile(ini_, saved);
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
