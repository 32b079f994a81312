// The refusals of the install, which may run with the spooler's rights in
// folders users may write to: programs of the driver INI only as bare names
// of plain files in the driver folder, never for a connection, and ended when
// they hang; settings packages removed only inside the package root; and no
// password or network key in a package or an INI.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/install/default_lists.h"
#include "common/install/expand_files.h"
#include "common/install/install_modes.h"
#include "common/install/list_defaults.h"
#include "common/install/settings_package.h"
#include "common/lists/list_keys.h"
#include "common/lists/stamps.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/printer_data.h"
#include "common/settingsfiles/settings_file.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;
using kelptest::N;
using kelptest::W;

constexpr char kRecorder[] =
    "#!/bin/sh\nprintf '%s\\n' \"$KELP_WIN_CWD\" >> \"$KELP_SANDBOX_ROOT/C/ran.txt\"\n";
constexpr char kHanger[] = "#!/bin/sh\nexec sleep 30\n";

class InstallSafetyTest : public kelptest::InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    printer_ = AddPrinter(u"Office");
    ASSERT_EQ(Initialize(printer_), 1);
    ctx_ = Build(printer_);
    ASSERT_NE(ctx_, nullptr);
  }
  std::string Ran() { return Exists(u"C:\\ran.txt") ? FileText(u"C:\\ran.txt") : std::string(); }
  // Every file under a folder of the sandbox, as one text.
  std::string AllText(const std::u16string& folder) {
    std::string all;
    for (const auto& e : fs::recursive_directory_iterator(kelp::sandbox::HostPath(folder)))
      if (e.is_regular_file()) {
        std::FILE* f = std::fopen(e.path().c_str(), "rb");
        char buffer[4096];
        for (size_t n; f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) all.append(buffer, n);
        if (f) std::fclose(f);
      }
    return all;
  }

  HANDLE printer_ = nullptr;
  DriverContext* ctx_ = nullptr;
};

TEST_F(InstallSafetyTest, ProgramsRunOnlyAsBareNamesOfPlainFilesInTheDriverFolderAndNeverHangTheInstall) {
  WriteText(DriverFile(u"record.exe"), kRecorder);
  WriteText(DriverFile(u"hang.exe"), kHanger);
  WriteText(u"C:\\Windows\\record.exe", kRecorder);
  fs::create_symlink(kelp::sandbox::HostPath(u"C:\\Windows\\record.exe"),
                     fs::path(kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory())) / "link.exe");
  InstSeamsInUse().programWaitMs = 300;
  struct Case {
    const char16_t* name;
    int result;
  } cases[] = {
      {u"record.exe", kInstProgramRan},
      {u"..\\..\\..\\record.exe", kInstProgramRefused},
      {u"C:\\Windows\\record.exe", kInstProgramRefused},
      {u"color\\record.exe", kInstProgramRefused},
      {u"..", kInstProgramRefused},
      {u"link.exe", kInstProgramRefused},
      {u"missing.exe", kInstProgramRefused},
      {u"hang.exe", kInstProgramEnded},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InstRunInstallProgram(ctx_, W(c.name), TEXT("C:\\Windows\\system32")), c.result)
        << N(W(c.name));
  EXPECT_EQ(Ran(), "C:\\Windows\\system32\n");

  // The driver INI's list: entry 1 missing, the others as the table says.
  const std::u16string ini = DriverFile(u"KC52M312.ini");
  PutIni(u"Expand File", u"SystemDirfiles", u"2", ini);
  PutIni(u"Expand File", u"SystemDir2", u"record.exe", ini);
  PutIni(u"Expand File", u"DriverDirfiles", u"3", ini);
  PutIni(u"Expand File", u"DriverDir1", u"..\\record.exe", ini);
  PutIni(u"Expand File", u"DriverDir2", u"record.exe", ini);
  PutIni(u"Expand File", u"DriverDir3", u"hang.exe", ini);
  EXPECT_EQ(InstRunExpandFiles(ctx_), 2);
  const std::string expected =
      "C:\\Windows\\system32\nC:\\Windows\\system32\n" + N(W(kelp::sandbox::DriverDirectory())) + "\\\n";
  EXPECT_EQ(Ran(), expected);

  // A connection's driver INI came from its server: nothing of it runs here.
  HANDLE connection = AddPrinter(u"Office", u"\\\\PRINTSRV");
  DriverContext* remote = Build(connection);
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(InstRunExpandFiles(remote), 0);
  EXPECT_EQ(Ran(), expected);
}

// A connection's driver INI is its server's, and its install runs with the
// spooler's rights: a listed file goes only into the printer's driver folder
// or its data folder, each other one is named on the debugger's output and
// counted. A local printer installs its list as before.
TEST_F(InstallSafetyTest, AConnectionInstallsListedFilesOnlyIntoTheDriverAndDataFolders) {
  const std::u16string ini = DriverFile(u"KC52M312.ini");
  WCHAR data[kPathBuffer] = {};
  ASSERT_TRUE(SysGetDataFolder(data, kPathBuffer, ctx_));
  const std::u16string inData = std::u16string(reinterpret_cast<const char16_t*>(data)) + u"\\KC52NOTE.TXT";
  WriteText(DriverFile(u"KC52NOTE.TXT"), "read me");
  WriteText(DriverFile(u"KC52EVIL.DLL"), "not for system32");
  PutIni(u"us", u"NumInstallfiles", u"4", ini);
  PutIni(u"us", u"Installfiles1", u"%windir%KC52NOTE.TXT", ini);
  PutIni(u"us", u"Installfiles2", u"C:\\Windows\\system32\\KC52EVIL.DLL", ini);
  PutIni(u"us", u"Installfiles3", u"%sysdir%KC52EVIL.DLL", ini);
  PutIni(u"us", u"Installfiles4", inData, ini);

  HANDLE connection = AddPrinter(u"Office", u"\\\\PRINTSRV");
  DriverContext* remote = Build(connection);
  ASSERT_NE(remote, nullptr);
  kelp::sandbox::ClearDebugOutput();
  UINT refused = 0;
  EXPECT_EQ(InstInstallListedFiles(remote, 0, &refused), 1);
  EXPECT_EQ(refused, 3u);
  EXPECT_FALSE(Exists(u"C:\\Windows\\KC52NOTE.TXT"));
  EXPECT_FALSE(Exists(u"C:\\Windows\\system32\\KC52EVIL.DLL"));
  EXPECT_TRUE(Exists(inData)) << "the data folder is the printer's own";
  const auto said = kelp::sandbox::DebugOutput();
  ASSERT_EQ(said.size(), 3u);
  EXPECT_NE(said[1].find(
                u"Installfiles2 not installed on a printer connection: C:\\Windows\\system32\\KC52EVIL.DLL"),
            std::u16string::npos);

  EXPECT_EQ(InstInstallListedFiles(ctx_, 0, &refused), 1);
  EXPECT_EQ(refused, 0u);
  EXPECT_TRUE(Exists(u"C:\\Windows\\KC52NOTE.TXT"));
  EXPECT_TRUE(Exists(u"C:\\Windows\\system32\\KC52EVIL.DLL"));
}

// A count as large as the key allows costs no read per entry: the list is
// bounded and its section read once; entries past the bound are not installed.
TEST_F(InstallSafetyTest, AHugeCountOfListedFilesIsBoundedAndReadOnce) {
  const std::u16string ini = DriverFile(u"KC52M312.ini");
  for (const char16_t* name : {u"KC52A.TXT", u"KC52B.TXT", u"KC52C.TXT"}) WriteText(DriverFile(name), "x");
  PutIni(u"us", u"NumInstallfiles", u"65534", ini);
  PutIni(u"us", u"Installfiles1", u"%windir%KC52A.TXT", ini);
  PutIni(u"us", u"Installfiles65", u"%windir%KC52B.TXT", ini);
  PutIni(u"us", u"Installfiles65534", u"%windir%KC52C.TXT", ini);
  int reads = 0;
  kelp::sandbox::BeforeCall("GetPrivateProfileStringW", [&] {
    ++reads;
    return false;
  });
  EXPECT_EQ(InstInstallListedFiles(ctx_, 0), 1);
  kelp::sandbox::BeforeCall("GetPrivateProfileStringW", nullptr);
  EXPECT_LT(reads, 100);
  EXPECT_TRUE(Exists(u"C:\\Windows\\KC52A.TXT"));
  EXPECT_FALSE(Exists(u"C:\\Windows\\KC52B.TXT"));
  EXPECT_FALSE(Exists(u"C:\\Windows\\KC52C.TXT"));
}

// A default package of a few bytes may claim tens of thousands of listed
// presets and quality files; each list is read once, whatever its count says.
TEST_F(InstallSafetyTest, HugeCountsInADefaultPackageCostOneReadPerList) {
  const std::u16string ini = DriverFile(u"KC52M312.ini");
  const std::u16string package = DriverFile(u"KC52DEF.kst");
  WriteText(package, "[us]\r\nNumDeficonfiles=65534\r\nNumDefqualityfiles=-1\r\n");
  PutIni(u"us", u"DefaultKst", package.c_str(), ini);
  int reads = 0;
  kelp::sandbox::BeforeCall("GetPrivateProfileStringW", [&] {
    ++reads;
    return false;
  });
  EXPECT_TRUE(InstSplitDefaultSections(ctx_));
  EXPECT_EQ(InstInstallDefaultPresets(W(package), u"us", kInstDefaultsCopy, ctx_, 0, nullptr), 1);
  EXPECT_EQ(InstInstallDefaultQuality(W(package), u"us", kInstDefaultsCopy, ctx_), 1);
  kelp::sandbox::BeforeCall("GetPrivateProfileStringW", nullptr);
  EXPECT_LT(reads, 100);
}

TEST(PackageCounterTest, CalendarSecondsInBaseThirtySixWithCarriesBothWays) {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = 13;
  t.wHour = 19;
  WCHAR counter[kPkgCounterChars + 1];
  InstPackageCounter(t, counter);
  EXPECT_EQ(N(counter), "U9SY40");
  struct Case {
    const char16_t* before;
    const char* after;
  } cases[] = {{u"U9SY40", "U9SY41"}, {u"U9SY49", "U9SY4A"}, {u"U9SY4Z", "U9SY50"}, {u"ZZZZZZ", "000000"}};
  for (const Case& c : cases) {
    std::u16string text = c.before;
    PkgNextCounter(reinterpret_cast<WCHAR*>(text.data()));
    EXPECT_EQ(N(W(text)), c.after);
    PkgPrevCounter(reinterpret_cast<WCHAR*>(text.data()));
    EXPECT_EQ(text, std::u16string(c.before));
  }
}

TEST_F(InstallSafetyTest, APackageIsExportedWithoutSecretsAndRemovedOnlyInsideThePackageRoot) {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = 13;
  t.wHour = 19;
  kelp::sandbox::SetLocalTime(t);
  // Secrets in the context and in a preset's file must not travel.
  OptSetString(ctx_, OptFindKey(ctx_, opt::wdmAuthenticationNetworkKey), TEXT("NetKey4711"));
  OptSetString(ctx_, OptFindKey(ctx_, opt::kdmJOBPassword), TEXT("Job4711"));
  WCHAR key[kListKeyChars], preset[kPathBuffer] = {};
  ListMakePresetKey(key, 0, kListKeyPath);
  ListReadPath(ctx_, key, preset, kPathBuffer);
  SysIniWriteString(TEXT("Office"), TEXT("kdmStoredPassword"), TEXT("Stored4711"), preset);

  // The user's documents (the profile has them; made where it does not yet).
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Users\\KelpUser\\Documents"), nullptr) ||
              GetLastError() == ERROR_ALREADY_EXISTS);
  const WCHAR* user = TEXT("C:\\Users\\KelpUser\\Documents\\Office.kst");
  WCHAR package[kPathBuffer] = {};
  ASSERT_EQ(PkgMakeFolderAndName(user, package, ctx_), 1);
  EXPECT_EQ(N(package), "C:\\_kelp\\kelp\\20261213190000Office\\KU9SY401.ksb");
  ASSERT_TRUE(SetFileSave(package, kSfLanguageSection, ctx_));
  ASSERT_EQ(PkgExportSettings(user, package, ctx_), 1);
  ASSERT_TRUE(SetFileSave(user, 0, ctx_));
  const std::u16string folder = u"C:\\_kelp\\kelp\\20261213190000Office";
  for (const char16_t* file :
       {u"\\KU9SY400.ksd", u"\\KU9SY401.ksd", u"\\KU9SY402.ksd", u"\\KU9SY410.ksq", u"\\KU9SY411.ksq"})
    EXPECT_TRUE(Exists(folder + file)) << N(W(folder + file));
  const std::u16string pkg = N(package).empty() ? u"" : folder + u"\\KU9SY401.ksb";
  EXPECT_EQ(Ini(u"us", u"Deficonfiles3", pkg), "%sysdir%KU9SY402.ksd");
  EXPECT_EQ(Ini(u"us", u"Defqualityfiles1", pkg), "%sysdir%KU9SY410.ksq");
  EXPECT_EQ(Ini(u"us", u"FreeSizeCount", pkg), "10");
  EXPECT_EQ(Ini(u"FreeSize9us", u"wdmFreeSizeName", pkg), "Square 210 x 210 mm");
  EXPECT_EQ(Ini(u"Stamp2us", u"wdmWmCharName", pkg), "Copy");
  EXPECT_EQ(Ini(u"us", u"setname", folder + u"\\KU9SY401.ksd"), "Double-sided");
  const std::u16string list = u"C:\\Users\\KelpUser\\Documents\\Office.lst";
  EXPECT_EQ(Ini(u"ScenarioInstallData", u"DefaultKst", list), N(package));
  EXPECT_EQ(Ini(u"ScenarioInstallData", u"OtherFiles5", list), N(W(folder)) + "\\KU9SY411.ksq");
  EXPECT_EQ(
      Ini(u"ScenarioInstallData", u"DriverVersion", std::u16string(reinterpret_cast<const char16_t*>(user))),
      "7.62");
  for (const char* secret : {"NetKey4711", "Job4711", "Stored4711"}) {
    EXPECT_EQ(AllText(folder).find(secret), std::string::npos) << secret;
    EXPECT_EQ(FileText(u"C:\\Users\\KelpUser\\Documents\\Office.kst").find(secret), std::string::npos)
        << secret;
  }

  // Removal by the list file.
  EXPECT_EQ(PkgRemoveByList(user, ctx_), 1);
  EXPECT_FALSE(Exists(folder));
  EXPECT_FALSE(Exists(list));

  // A crafted list file names what is not a package folder: nothing goes but
  // the list file itself.
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\outside"), nullptr));
  WriteText(u"C:\\outside\\victim.txt", "precious");
  for (const char16_t* target : {u"C:\\outside\\victim.txt", u"C:\\_kelp\\KC52M310.ini",
                                 u"C:\\_kelp\\kelp\\..\\KC52M310.ini", u"C:\\_kelp\\kelp\\Office\\x.ksb"}) {
    PutIni(u"ScenarioInstallData", u"DefaultKst", target, list);
    EXPECT_EQ(PkgRemoveByList(user, ctx_), 1);
    EXPECT_FALSE(Exists(list));
  }
  EXPECT_EQ(FileText(u"C:\\outside\\victim.txt"), "precious");
  EXPECT_TRUE(Exists(kModelIni));
  // A link inside a package folder goes as the link.
  const std::u16string stale = u"C:\\_kelp\\kelp\\20261213190000Old";
  ASSERT_TRUE(CreateDirectoryW(W(stale), nullptr));
  fs::create_symlink(kelp::sandbox::HostPath(u"C:\\outside\\victim.txt"),
                     fs::path(kelp::sandbox::HostPath(stale)) / "KU9SY401.ksb");
  PutIni(u"ScenarioInstallData", u"DefaultKst", stale + u"\\KU9SY401.ksb", list);
  EXPECT_EQ(PkgRemoveByList(user, ctx_), 1);
  EXPECT_FALSE(Exists(stale));
  EXPECT_EQ(FileText(u"C:\\outside\\victim.txt"), "precious");
}

TEST_F(InstallSafetyTest, AnExportFailsOnAMissingStampAndWhenTheDataFolderLeavesNoRoom) {
  WCHAR package[kPathBuffer] = {};
  ASSERT_EQ(PkgMakeFolderAndName(TEXT("C:\\Office.kst"), package, ctx_), 1);
  ListSetStampCount(ctx_, 4);
  EXPECT_EQ(PkgExportSettings(TEXT("C:\\Office.kst"), package, ctx_), 0);
  EXPECT_EQ(PkgRemoveFolder(package, ctx_), 1);

  // A data folder of 240 characters leaves no room for the package's names.
  std::u16string deep = u"C:\\";
  deep.append(236, u'd');
  ASSERT_TRUE(CreateDirectoryW(W(deep), nullptr));
  std::u16string value = deep;
  ASSERT_TRUE(StoreWriteDriverRegistry(TEXT("_KELPDirectory"), W(value),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR))));
  EXPECT_EQ(PkgMakeFolderAndName(TEXT("C:\\Office.kst"), package, ctx_), 0);
  EXPECT_EQ(package[0], 0);
}

}  // namespace
