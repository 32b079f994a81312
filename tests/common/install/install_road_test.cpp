// The install road on sample printers of the sandbox: a printer installed by
// its printer event and found up to date by the install check an entry point
// runs; a connection upgraded from an older stored version once, keeping the
// user's own settings, with a failed step leaving everything as it was; a
// batch install from the family INI; and the per-user copies of a terminal
// server for two users.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/install/install_check.h"
#include "common/lists/list_keys.h"
#include "common/lists/presets.h"
#include "common/lists/stamps.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_code.h"
#include "common/paths/printer_data.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/user_settings_files.h"
#include "common/storage/fixed_printer_values.h"
#include "common/storage/stored_user_code.h"
#include "common/sys/locks.h"
#include "common/sys/memory.h"
#include "common/sys/spooler_info.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;
using kelptest::N;
using kelptest::W;

SYSTEMTIME Time(WORD day, WORD hour) {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = day;
  t.wHour = hour;
  return t;
}

class InstallRoadTest : public kelptest::InstallTest {
 protected:
  // Every file below a folder with its bytes.
  std::map<std::string, std::string> Snapshot(const std::u16string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(kelp::sandbox::HostPath(folder))) {
      if (!e.is_regular_file()) continue;
      std::FILE* f = std::fopen(e.path().c_str(), "rb");
      std::string text;
      char buffer[4096];
      for (size_t n; f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
      if (f) std::fclose(f);
      files[e.path().string()] = text;
    }
    return files;
  }
  DWORD PrinterDword(HANDLE printer, const WCHAR* name) {
    DWORD value = 0;
    StoreReadPrinterData(printer, &value, sizeof(value), name);
    return value;
  }
};

TEST_F(InstallRoadTest, APrinterInstalledByItsEventIsUpToDateForAnEntryPointAndFollowsARename) {
  HANDLE printer = AddPrinter(u"Office");
  ASSERT_EQ(Initialize(printer), 1);
  EXPECT_EQ(Ini(u"Office", u"BatchInstallDone", kModelIni), "1");
  EXPECT_EQ(PrinterDword(printer, TEXT("BatchInstallDone")), 1u);
  EXPECT_EQ(Ini(u"Office", u"Count", kModelIni), "3");
  EXPECT_EQ(Ini(u"Office", u"PresetList1Name", kModelIni), "Double-sided");
  EXPECT_EQ(Ini(u"Office", u"PresetList1", kModelIni), "C:\\_kelp\\KC52P002.ksr");
  EXPECT_EQ(Ini(u"Office", u"QualityList0Name", kModelIni), "Fine text");
  EXPECT_EQ(Ini(u"Office", u"DrvDefJobMergePath", kModelIni), "C:\\KELP\\KMP");
  EXPECT_EQ(Ini(u"us", u"StampCount", kModelIni), "3");
  EXPECT_EQ(Ini(u"FreeSize2us", u"wdmFreeSizeName", kModelIni), "Envelope C5");
  EXPECT_EQ(Ini(u"KELP 4520 Status", u"ResDll", u"C:\\Windows\\system32\\orxdb.ini"), "Quodat64.dll");
  EXPECT_EQ(Ini(u"KELP 4520 Status", u"LoadDll", u"C:\\Windows\\system32\\orxdb.ini"), "KCSTMON.dll");
  EXPECT_TRUE(Exists(u"C:\\Windows\\KC52READ.TXT"));
  // The data-folder copy of a preset is this printer's own settings file.
  EXPECT_EQ(Ini(u"Office", u"KstVersion", u"C:\\_kelp\\KC52P002.ksr"), "322");
  EXPECT_EQ(Ini(u"Office", u"kdmFuncSelectDuplex", u"C:\\_kelp\\KC52P002.ksr"), "1");

  EXPECT_EQ(InstEnsureUpToDate(printer, kInstCheckConnection, nullptr), 1);
  DriverContext* ctx = Build(printer);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(InstSyncClientState(ctx), 0);

  // Renamed: the stored name differs. The client state follows the new name.
  const std::u16string client = u"C:\\_kelp\\KC10T731.ini";
  PutIni(u"Old Office", u"BidiFlag", u"1", client);
  std::u16string old = u"Old Office";
  PathWritePrinterDataString(printer, W(old), static_cast<DWORD>((old.size() + 1) * 2),
                             TEXT("KELPPrinterName"));
  BYTE* info = SysGetPrinterInfo(printer, 2);
  EXPECT_TRUE(StoreIsPrinterRenamed(printer, reinterpret_cast<PRINTER_INFO_2W*>(info)));
  EXPECT_EQ(InstSyncClientState(ctx), 1);
  EXPECT_EQ(Ini(u"Office", u"BidiFlag", client), "1");
  EXPECT_FALSE(StoreIsPrinterRenamed(printer, reinterpret_cast<PRINTER_INFO_2W*>(info)));
  SysFree(info);
}

TEST_F(InstallRoadTest, AConnectionUpgradesFromAnOlderVersionOnceAndAFailedStepChangesNothing) {
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\ClientData"), nullptr));
  HANDLE printer = AddPrinter(u"Office", u"\\\\PRINTSRV");
  std::u16string folder = u"C:\\ClientData";
  PathWritePrinterDataString(printer, W(folder), static_cast<DWORD>((folder.size() + 1) * 2),
                             TEXT("_KELPDirectoryClient"));
  const std::u16string ini = u"C:\\ClientData\\_kelp\\KC52M310.ini";
  const std::u16string section = u"\\\\PRINTSRV\\Office";
  // First use of the connection: the install runs and the markers follow.
  ASSERT_EQ(InstEnsureUpToDate(printer, kInstCheckConnection, nullptr), 1);
  EXPECT_EQ(Ini(section, u"KstVersion", ini), "322");
  EXPECT_EQ(Ini(section, u"DrvInstVersion", ini), "7.62");
  EXPECT_EQ(Ini(section, u"Count", ini), "3");

  // The user keeps a preset of their own.
  DriverContext* ctx = Build(printer);
  ASSERT_NE(ctx, nullptr);
  OptSetRaw(ctx, opt::kdmFuncSelectNup, 1);
  InstSeamsInUse().presetAppend(ctx, TEXT("C:\\ClientData\\_kelp\\mine.kst"), TEXT("Mine"), TEXT("Two up"));
  ListSavePresetFile(ctx, 3);
  Release(ctx);

  // An older minor version: the light upgrade, once.
  PutIni(section, u"KstVersion", u"321", ini);
  PutIni(section, u"DrvInstVersion", u"7.61", ini);
  ASSERT_EQ(InstEnsureUpToDate(printer, kInstCheckConnection, nullptr), 1);
  EXPECT_EQ(Ini(section, u"KstVersion", ini), "322");
  EXPECT_EQ(Ini(section, u"DrvInstVersion", ini), "7.62");
  EXPECT_EQ(Ini(section, u"PresetList3Name", ini), "Mine");
  EXPECT_EQ(Ini(section, u"kdmFuncSelectNup", u"C:\\ClientData\\_kelp\\mine.kst"), "1");
  const auto after = Snapshot(u"C:\\ClientData");
  ASSERT_EQ(InstEnsureUpToDate(printer, kInstCheckConnection, nullptr), 1);
  EXPECT_EQ(Snapshot(u"C:\\ClientData"), after);

  // An older major version whose install cannot run: nothing changes, and the
  // next run does the upgrade.
  PutIni(section, u"KstVersion", u"299", ini);
  const auto before = Snapshot(u"C:\\ClientData");
  kelp::sandbox::FailCall("GetPrinterDriverW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(InstEnsureUpToDate(printer, kInstCheckConnection, nullptr), 0);
  kelp::sandbox::ClearCallFailures();
  EXPECT_EQ(Snapshot(u"C:\\ClientData"), before);
  ASSERT_EQ(InstEnsureUpToDate(printer, kInstCheckConnection, nullptr), 1);
  EXPECT_EQ(Ini(section, u"KstVersion", ini), "322");
  // The full install of a new major version rebuilt the list from the
  // package; the user's own file is still there.
  EXPECT_EQ(Ini(section, u"Count", ini), "3");
  EXPECT_TRUE(Exists(u"C:\\ClientData\\_kelp\\mine.kst"));
}

// The install serialises its work on the shared files with the machine-wide
// mutex: when the mutex cannot be had it does not run unserialised but
// refuses, changing nothing, and the next check installs.
TEST_F(InstallRoadTest, AnInstallThatCannotHaveTheMachineWideMutexDoesNotRun) {
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\ClientData"), nullptr));
  HANDLE printer = AddPrinter(u"Office", u"\\\\PRINTSRV");
  std::u16string folder = u"C:\\ClientData";
  PathWritePrinterDataString(printer, W(folder), static_cast<DWORD>((folder.size() + 1) * 2),
                             TEXT("_KELPDirectoryClient"));
  const std::u16string ini = u"C:\\ClientData\\_kelp\\KC52M310.ini";
  const std::u16string section = u"\\\\PRINTSRV\\Office";
  const auto before = Snapshot(u"C:\\ClientData");
  // A process that has no handle of the mutex yet and cannot make one.
  CtxCacheExpire(TRUE);
  SysDeleteLocks();
  SysInitLocks();
  kelp::sandbox::FailCall("CreateMutexExW", ERROR_ACCESS_DENIED);
  kelp::sandbox::FailCall("CreateMutexW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(InstEnsureUpToDate(printer, kInstCheckConnection, nullptr), 0);
  kelp::sandbox::ClearCallFailures();
  EXPECT_EQ(Snapshot(u"C:\\ClientData"), before);
  EXPECT_EQ(Ini(section, u"KstVersion", ini), "");
  ASSERT_EQ(InstEnsureUpToDate(printer, kInstCheckConnection, nullptr), 1);
  EXPECT_EQ(Ini(section, u"KstVersion", ini), "322");
}

// The model's chapter limits come with the install, but a printer's own
// limits (an administrator's, in its section of the model INI) stay through
// every install-data run, whatever its mode, and a driver INI that gives none
// does not empty them; a printer without limits takes the driver INI's.
TEST_F(InstallRoadTest, APrintersOwnChapterLimitsStayThroughEveryInstallRun) {
  HANDLE printer = AddPrinter(u"Office");
  ASSERT_EQ(Initialize(printer), 1);
  const std::u16string driverIni = DriverFile(u"KC52M312.ini");
  auto put = [&](const WCHAR* section, const WCHAR* key, const WCHAR* value, const std::u16string& file) {
    SysIniWriteString(section, key, value, W(file));
  };
  const struct {
    const char* what;
    bool own;          // the printer has limits of its own (4 entries, 2 trays)
    bool driverGives;  // the driver INI gives the model's (10, 3)
    const char *max, *trays;
    bool everyMode;  // else the first install's mode and the connection's
  } cases[] = {
      {"own limits, the driver's differ", true, true, "4", "2", true},
      {"own limits, the driver INI gives none", true, false, "4", "2", false},
      {"no limits of its own", false, true, "10", "3", false},
  };
  for (const auto& c : cases) {
    for (int mode = kInstModeConvertDefault; mode <= kInstModeNoConnectTest; ++mode) {
      if (!c.everyMode && mode != kInstModeConvertDefault && mode != kInstModeConnection) continue;
      SCOPED_TRACE(std::string(c.what) + ", install mode " + std::to_string(mode));
      put(TEXT("Office"), TEXT("wdmChapterMax"), c.own ? TEXT("4") : nullptr, kModelIni);
      put(TEXT("Office"), TEXT("wdmChapterTrayMax"), c.own ? TEXT("2") : nullptr, kModelIni);
      put(TEXT("us"), TEXT("wdmChapterMax"), c.driverGives ? TEXT("10") : nullptr, driverIni);
      put(TEXT("us"), TEXT("wdmChapterTrayMax"), c.driverGives ? TEXT("3") : nullptr, driverIni);
      {
        SysGlobalMutexScope lock(nullptr);
        InstInProgressScope installing;
        ASSERT_EQ(InstApplyInstallData(printer, nullptr, 0, mode), 1);
      }
      EXPECT_EQ(Ini(u"Office", u"wdmChapterMax", kModelIni), c.max);
      EXPECT_EQ(Ini(u"Office", u"wdmChapterTrayMax", kModelIni), c.trays);
      // The chapter list of the printer's next context is held to them.
      DriverContext* ctx = Build(printer);
      ASSERT_NE(ctx, nullptr);
      CtxLoadChapterLimits(ctx);
      EXPECT_EQ(OptGetRaw(ctx, opt::wdmChapterMax), static_cast<UINT64>(std::atoi(c.max)));
      EXPECT_EQ(OptGetRaw(ctx, opt::wdmChapterTrayMax), static_cast<UINT64>(std::atoi(c.trays)));
      Release(ctx);
    }
  }
}

TEST_F(InstallRoadTest, ABatchInstallAppliesTheFamilyIniOnceAndKeepsItsSecretsOutOfEveryIni) {
  std::string family =
      "[Front Desk]\r\nDefaultKst=KC52BAT.kst\r\nSetUserCode=12345678\r\nSetUserID=ACCT01\r\n"
      "SetOwnerID=Front "
      "Office\r\nSetAuthenticationNetworkKey=NetKey4711\r\nSetAuthenticationUserName=frontdesk\r\n";
  WriteText(kFamilyIni, family);
  HANDLE printer = AddPrinter(u"Front Desk");
  ASSERT_EQ(Initialize(printer), 1);  // the batch section waits for the first device mode
  EXPECT_EQ(Ini(u"Front Desk", u"BatchInstallDone", kModelIni), "");
  BYTE devmode[kInstDevmodeBytes] = {};
  ASSERT_EQ(DriverDefault(printer, devmode, sizeof(devmode)), 1);
  for (const char16_t* key : {u"DefaultKst", u"SetUserCode", u"SetUserID", u"SetOwnerID",
                              u"SetAuthenticationNetworkKey", u"SetAuthenticationUserName"})
    EXPECT_EQ(Ini(u"Front Desk", key, kFamilyIni), "") << N(W(key));
  EXPECT_EQ(Ini(u"Front Desk", u"BatchInstallDone", kFamilyIni), "1");
  EXPECT_EQ(Ini(u"Front Desk", u"DrvInstSet", kFamilyIni), "1");
  EXPECT_EQ(Ini(u"Front Desk", u"DefaultKstName", kFamilyIni), N(W(DriverFile(u"KC52BAT.kst"))));
  EXPECT_EQ(Ini(u"Front Desk", u"BatchInstallDone", kModelIni), "1");
  EXPECT_EQ(Ini(u"Front Desk", u"PackInstallDone", kModelIni), "1");
  EXPECT_EQ(Ini(u"Front Desk", u"BatchInstKst", kModelIni), N(W(DriverFile(u"KC52BAT.kst"))));
  EXPECT_EQ(PrinterDword(printer, TEXT("BatchInstallDone")), 1u);
  EXPECT_EQ(Ini(u"Front Desk", u"Count", kModelIni), "1");
  EXPECT_EQ(Ini(u"Front Desk", u"PresetList0Name", kModelIni), "Double-sided");
  EXPECT_EQ(Ini(u"FreeSize0us", u"wdmFreeSizeName", kModelIni), "Letterhead 216 x 280 mm");
  EXPECT_EQ(Ini(u"Stamp0us", u"wdmWmCharName", kModelIni), "Internal");
  BYTE use = 0;
  EXPECT_TRUE(StoreReadPrinterData(printer, &use, 1, TEXT("UserCodeUse")));
  EXPECT_EQ(use, 1);
  // The next context of the printer hands the changed job-control items to
  // the job-control library once.
  static std::vector<DWORD> written;
  written.clear();
  InstSeamsInUse().jobWriteMasked = [](DriverContext*, DWORD mask) { written.push_back(mask); };
  const char savedCode[9] = "12345678";  // as an earlier build's job-control client saved it
  StoreWritePrinterDataBinary(printer, savedCode, sizeof(savedCode), TEXT("kdmUserCode"));
  DriverContext* ctx = Build(printer);
  EXPECT_EQ(written, (std::vector<DWORD>{kJobBatchItems, kJobUserCode}));
  EXPECT_EQ(Ini(u"Front Desk", u"DrvInstSet", kFamilyIni), "0");
  Build(printer);
  EXPECT_EQ(written.size(), 2u);
  // The device mode handed out carries the batch file's settings.
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(OptLoadBlockRaw(devmode, OptFindKey(ctx, opt::kdmFuncSelectDuplex)), 1u);
  EXPECT_EQ(OptLoadBlockRaw(devmode, OptFindKey(ctx, opt::dmSize)), 220u);
  // The network key reached no file.
  for (const char16_t* file : {kFamilyIni.c_str(), kModelIni.c_str(), u"C:\\_kelp\\KC10T730.ini"})
    EXPECT_EQ(FileText(file).find("NetKey4711"), std::string::npos) << N(W(file));
  for (const auto& e : fs::directory_iterator(kelp::sandbox::HostPath(u"C:\\_kelp"))) {
    std::FILE* f = std::fopen(e.path().c_str(), "rb");
    std::string text(1 << 16, '\0');
    text.resize(f ? std::fread(text.data(), 1, text.size(), f) : 0);
    if (f) std::fclose(f);
    EXPECT_EQ(text.find("NetKey4711"), std::string::npos) << e.path();
  }
}

// The code a batch install gives a printer, from the family INI or from its
// batch settings file, is the printer's code, kept protected as the User
// Code page keeps it: every later context has it and a job carries it, and
// the next context hands it to the job-control library. The printer's job
// items hold it emptied.
TEST_F(InstallRoadTest, ABatchInstallsCodeIsThePrintersProtectedCode) {
  struct Case {
    const char* name;
    std::string family;
  };
  const Case cases[] = {
      {"the family INI's", "[Front Desk]\r\nDefaultKst=KC52BAT.kst\r\nSetUserCode=73915284\r\n"},
      {"the batch settings file's", "[Front Desk]\r\nDefaultKst=KC52BAT.kst\r\n"},
  };
  const std::u16string codes[] = {u"73915284", u"12345678"};
  // The job-control client's save of the job's items, through the store.
  InstSeamsInUse().jobSaveItems = [](DriverContext* c, DWORD mask) {
    if (mask & kJobUserCode) StoreWriteKeyByName(c->printer, c, OptFindKey(c, opt::kdmUserCode));
  };
  static std::vector<std::u16string> handed;
  InstSeamsInUse().jobWriteMasked = [](DriverContext* c, DWORD mask) {
    WCHAR code[9] = {};
    OptGetString(c, OptFindKey(c, opt::kdmUserCode), code, 9);
    if (mask == kJobUserCode) handed.push_back(reinterpret_cast<const char16_t*>(code));
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::u16string name = u"Front Desk";
    WriteText(kFamilyIni, cases[i].family);
    HANDLE printer = AddPrinter(name);
    ASSERT_EQ(Initialize(printer), 1);
    BYTE devmode[kInstDevmodeBytes] = {};
    ASSERT_EQ(DriverDefault(printer, devmode, sizeof(devmode)), 1);
    char item[16] = {};
    DWORD got = 0;
    ASSERT_TRUE(PathReadPrinterDataSized(printer, item, sizeof item, TEXT("kdmUserCode"), &got));
    EXPECT_EQ(std::string(item, got), std::string(9, '\0')) << "the job's item, emptied";
    EXPECT_EQ(Ini(name, u"UserCodeString", u"C:\\_kelp\\KC10T730.ini").rfind("{M}", 0), 0u) << "protected";

    handed.clear();
    DriverContext* ctx = Build(printer);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(handed, std::vector<std::u16string>{codes[i]}) << "handed to the job-control library";
    WCHAR code[9] = {};
    EXPECT_TRUE(StoreUserCodeForJob(ctx, code));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(code)), codes[i]) << "a job carries it";
    Release(ctx);
    ASSERT_TRUE(kelp::sandbox::RemovePrinter(name));
  }
}

// A job's user code an earlier build left in the clear among the printer's
// job items is emptied at the printer's next context. While the items wait
// for the job-control library, a printer without a code of its own keeps
// that one as its protected code first; afterwards the printer's code stays
// as it is. A user who may not change the printer's settings leaves the item
// for such a user's next start.
TEST_F(InstallRoadTest, AClearCodeAnEarlierBuildLeftInPrinterDataIsEmptiedKeepingWhatTheJobsNeed) {
  struct Case {
    const char* name;
    bool pending;          // the items wait for the job-control library
    const char16_t* own;   // the printer's code before ("": none)
    bool manager;          // the start is a user's who may change the printer's settings
    std::string item;      // left in the printer's data
    const char16_t* code;  // the printer's code after
  };
  const std::string clear("24681357", 9);
  const Case cases[] = {
      {"waiting, the printer has no code: kept as the printer's", true, u"", true, std::string(9, '\0'),
       u"24681357"},
      {"waiting, the printer has a code: that one stays", true, u"11112222", true, std::string(9, '\0'),
       u"11112222"},
      {"handed over long ago, no code: emptied, the administrator's choice stays", false, u"", true,
       std::string(9, '\0'), u""},
      {"another user's start: left for the next", true, u"", false, clear, u""},
  };
  const std::u16string name = u"Office";
  const std::u16string userIni = u"C:\\_kelp\\KC10T730.ini";
  HANDLE printer = AddPrinter(name);
  ASSERT_EQ(Initialize(printer), 1);
  WriteText(kFamilyIni, "[Office]\r\n");
  const std::string emptied(9, '\0');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The printer's code as its administrator left it.
    ASSERT_TRUE(StoreWritePrinterDataBinary(printer, emptied.data(), 9, TEXT("kdmUserCode")));
    PutIni(name, u"DrvInstSet", u"0", kFamilyIni);
    DriverContext* admin = Build(printer);
    ASSERT_NE(admin, nullptr);
    OptSetRaw(admin, opt::kdmLogCodeUse, c.own[0] ? 1 : 0);
    OptSetString(admin, OptFindKey(admin, opt::kdmLogCode), reinterpret_cast<const WCHAR*>(c.own));
    ASSERT_EQ(StoreSavePrinterSection(printer, admin), 1);
    Release(admin);
    // What the earlier build's install left.
    ASSERT_TRUE(StoreWritePrinterDataBinary(printer, clear.data(), 9, TEXT("kdmUserCode")));
    PutIni(name, u"DrvInstSet", c.pending ? u"1" : u"0", kFamilyIni);

    if (!c.manager) kelp::sandbox::ImpersonateOnThread(u"Other", false);
    DriverContext* ctx = Build(printer);
    kelp::sandbox::StopImpersonationOnThread();
    ASSERT_NE(ctx, nullptr);
    Release(ctx);
    char item[16] = {};
    DWORD got = 0;
    ASSERT_TRUE(PathReadPrinterDataSized(printer, item, sizeof item, TEXT("kdmUserCode"), &got));
    EXPECT_EQ(std::string(item, got), c.item);
    WCHAR code[kPathCodeChars] = {};
    PathIniReadCode(W(name), TEXT("UserCodeString"), W(userIni), code);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(code)), c.code);
    EXPECT_EQ(Ini(name, u"UserCode", userIni), c.code[0] ? "1" : "0");
    BYTE use = 0xFF;
    EXPECT_TRUE(StoreReadPrinterData(printer, &use, 1, TEXT("UserCodeUse")));
    EXPECT_EQ(use, c.code[0] ? 1 : 0) << "the use flag with it";
  }
}

TEST_F(InstallRoadTest, EachUserOfATerminalServerWorksOnACopyOfItsOwn) {
  TerminalServer();
  kelp::sandbox::SetLocalTime(Time(1, 9));
  HANDLE printer = AddPrinter(u"Office");
  ASSERT_EQ(Initialize(printer), 1);
  EXPECT_EQ(Ini(u"Office", u"DrvInstTime", kModelIni), "20261201090000");

  // Alice once kept her settings in LocalLow: a preset file there, and a
  // package entry that tries to climb out of the folder.
  const std::u16string low = u"C:\\Users\\alice\\AppData\\LocalLow\\_kelp";
  fs::create_directories(fs::path(kelp::sandbox::Root()) / "C/Users/alice/AppData/LocalLow/_kelp");
  fs::create_directories(fs::path(kelp::sandbox::Root()) / "C/Users/bob");
  WriteText(low + u"\\mine.ksr", "[Office]\r\nKstVersion=322\r\n");
  WriteText(low + u"\\old.ksb",
            "[us]\r\nNumDeficonfiles=2\r\nDeficonfiles1=%sysdir%good.ksd\r\n"
            "Deficonfiles2=%sysdir%..\\..\\..\\..\\victim.txt\r\n");
  WriteText(low + u"\\good.ksd", "[us]\r\nsetname=Good\r\n");
  WriteText(u"C:\\Users\\victim.txt", "precious");
  WriteText(low + u"\\KC52M310.ini", "[Office]\r\nCount=1\r\nPresetList0=" + N(W(low)) +
                                         "\\mine.ksr\r\nPresetList0Name=Mine\r\n" +
                                         "DefaultKst=" + N(W(low)) + "\\old.ksb\r\n[us]\r\nStampCount=0\r\n");

  kelp::sandbox::SetLocalTime(Time(2, 9));
  for (const char16_t* user : {u"alice", u"bob"}) {
    kelp::sandbox::ImpersonateOnThread(user, false);
    EXPECT_EQ(InstEnsureUpToDate(printer, kInstCheckConnection, nullptr), 1) << N(W(user));
    kelp::sandbox::StopImpersonationOnThread();
  }
  const std::u16string alice = u"C:\\Users\\alice\\_kelp\\KC52M310.ini";
  const std::u16string bob = u"C:\\Users\\bob\\_kelp\\KC52M310.ini";
  for (const std::u16string& ini : {alice, bob}) {
    EXPECT_EQ(Ini(u"Office", u"DrvInstTime", ini), "20261202090000");
    EXPECT_EQ(Ini(u"Office", u"Count", ini), "3");
    EXPECT_EQ(Ini(u"Office", u"PresetList0Name", ini), "Standard");
    EXPECT_EQ(Ini(u"Office", u"DefaultKst", ini), N(W(DriverFile(u"KC52DEF.ksb"))));
  }
  EXPECT_EQ(Ini(u"Office", u"PresetList0", alice), "C:\\Users\\alice\\_kelp\\KC52P001.ksr");
  EXPECT_EQ(Ini(u"Office", u"PresetList0", bob), "C:\\Users\\bob\\_kelp\\KC52P001.ksr");
  EXPECT_EQ(Ini(u"Office", u"DrvDefJobMergePath", bob), "C:\\Users\\bob\\_kelp\\KMP");
  EXPECT_TRUE(Exists(u"C:\\Users\\bob\\_kelp\\KC52P001.ksr"));
  // Alice's old copies were taken over by bare name only.
  EXPECT_EQ(Ini(u"Office", u"LocalLowCorrectDone", alice), "1");
  EXPECT_TRUE(Exists(u"C:\\Users\\alice\\_kelp\\mine.ksr"));
  EXPECT_EQ(FileText(u"C:\\Users\\victim.txt"), "precious");
  // The machine copy is untouched by the users' work.
  EXPECT_EQ(Ini(u"Office", u"PresetList0", kModelIni), "C:\\_kelp\\KC52P001.ksr");

  // Up to date: a further run leaves the user's lists as they are.
  kelp::sandbox::ImpersonateOnThread(u"alice", false);
  WORD kind = 9;
  EXPECT_EQ(InstGetUpgradeKind(printer, &kind), 1);
  EXPECT_EQ(kind, kInstUpToDate);
  ASSERT_EQ(InstEnsureUpToDate(printer, kInstCheckConnection, nullptr), 1);
  const auto settled = Snapshot(u"C:\\Users\\alice\\_kelp");
  ASSERT_EQ(InstEnsureUpToDate(printer, kInstCheckConnection, nullptr), 1);
  EXPECT_EQ(Snapshot(u"C:\\Users\\alice\\_kelp"), settled);
  kelp::sandbox::StopImpersonationOnThread();

  // The administrator installs again and changes the settings: alice's copy
  // is upgraded once more.
  kelp::sandbox::SetLocalTime(Time(3, 9));
  ASSERT_EQ(InstWriteInstallTime(printer, kInstTypeUpgrade, kInstPlaceMachine), 1);
  const DWORD one = 1;
  StoreWritePrinterDataBinary(printer, &one, sizeof(one), TEXT("AdminChange"));
  kelp::sandbox::ImpersonateOnThread(u"alice", false);
  EXPECT_EQ(InstGetUpgradeKind(printer, &kind), 1);
  EXPECT_EQ(kind, kInstAdminChanged);
  kelp::sandbox::SetLocalTime(Time(4, 9));
  EXPECT_EQ(InstEnsureUpToDate(printer, kInstCheckConnection, nullptr), 1);
  EXPECT_EQ(Ini(u"Office", u"DrvInstTime", alice), "20261204090000");
  EXPECT_EQ(InstGetUpgradeKind(printer, &kind), 1);
  EXPECT_EQ(kind, kInstUpToDate);
  kelp::sandbox::StopImpersonationOnThread();
}

}  // namespace
