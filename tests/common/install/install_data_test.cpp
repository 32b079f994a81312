// The single install steps on a context of the sample printer: locale codes,
// the batch keys of the family INI, the install keys, the model registry, the
// repair of damaged lists, the folder and spool keys, the default preset files
// with their limit of sixteen, the one-time preset refresh and the split of
// the package's container of sections.
#include <gtest/gtest.h>

#include <string>

#include "common/install/batch_install.h"
#include "common/install/default_lists.h"
#include "common/install/install_keys.h"
#include "common/install/list_defaults.h"
#include "common/install/model_registry.h"
#include "common/install/printer_info.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/list_keys.h"
#include "common/lists/stamps.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/printer_data.h"
#include "common/storage/stored_options.h"
#include "common/sys/file_utils.h"
#include "common/valuemap/option_choices.h"
#include "tests/support/install_fixture.h"

namespace {

using kelptest::N;
using kelptest::W;

// Gives each test a printer named Office and a context built for it, with the data folder already
// made. The printer name doubles as the INI section of the printer's own keys, so expectations
// look under Office. A fatal failure in SetUp keeps the test body from running, which is why the
// bodies use ctx_ without checking it.
class InstallDataTest : public kelptest::InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    printer_ = AddPrinter(u"Office");
    ctx_ = Build(printer_);
    ASSERT_NE(ctx_, nullptr);
    ASSERT_TRUE(CtxCreateDataFolder(ctx_));
  }
  // Returns a string option as narrow text for comparison. The buffer starts zeroed, so an option
  // that puts nothing in it reads as an empty string.
  std::string Text(WORD id) {
    WCHAR buffer[200] = {};
    OptGetString(ctx_, OptFindKey(ctx_, id), buffer, 200);
    return N(buffer);
  }

  HANDLE printer_ = nullptr;
  DriverContext* ctx_ = nullptr;
};

TEST_F(InstallDataTest, TheLocaleCodeIsTheFirstDigitOfAnAmericanCountryCode) {
  // Country codes starting with 5 show the first-digit rule: Mexico's 52 and Brazil's 55 both give
  // 5. Britain's 44 and Germany's 49 lie outside the Americas, so the code is 0, not 4, and the
  // paper is 9 (DMPAPER_A4) instead of 1 (DMPAPER_LETTER).
  struct Case {
    LCID lcid;
    WORD code;
    WORD paper;
    WORD unit;
  } cases[] = {{0x0409, 1, 1, 1}, {0x1009, 2, 1, 1}, {0x080A, 5, 1, 1},
               {0x0416, 5, 1, 1}, {0x0809, 0, 9, 0}, {0x0407, 0, 9, 0}};
  for (const Case& c : cases) {
    kelp::sandbox::SetUserLocale(c.lcid);
    EXPECT_EQ(InstGetLocaleCode(ctx_), c.code) << std::hex << c.lcid;
    InstApplyLocaleCode(ctx_);
    EXPECT_EQ(OptGetRaw(ctx_, opt::kdmLocaleID), c.code);
    EXPECT_EQ(ctx_->work->install.pendingPaper, c.paper);
    EXPECT_EQ(ctx_->work->install.pendingUnit, c.unit);
  }
}

TEST_F(InstallDataTest, PendingUserIniValuesAreTakenOnceWithTheirUserCode) {
  const std::u16string user = u"C:\\_kelp\\KC10T730.ini";
  // KelpInstDone=0 marks these values as waiting. The first call moves them into the options and
  // sets the key to 1, which is what makes a second call ignore them.
  WriteText(user,
            "[Office]\r\nKelpInstDone=0\r\nDispLang=1\r\nDefPaper=1\r\nDefUnit=1\r\nUserCode=1\r\n"
            "UserCodeFIX=1\r\nUserCodeString=87654321\r\n");
  InstApplyLocaleDefaults(TEXT("Office"), ctx_);
  EXPECT_EQ(Text(opt::kdmLogCode), "87654321");
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmLogCodeUse), 1u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmUserCodeFIX), 1u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::dmPaperSize), 1u);
  EXPECT_EQ(Ini(u"Office", u"KelpInstDone", user), "1");
  // Taken: the next install computes the defaults from the locale.
  kelp::sandbox::SetUserLocale(0x0407);
  // The file gave DefPaper=1 at first. With KelpInstDone at 1 the German locale decides instead,
  // so 9 ends up in the option and also replaces the 1 in the file.
  InstApplyLocaleDefaults(TEXT("Office"), ctx_);
  EXPECT_EQ(OptGetRaw(ctx_, opt::dmPaperSize), 9u);
  EXPECT_EQ(Ini(u"Office", u"DefPaper", user), "9");
}

TEST_F(InstallDataTest, TheUserCodeOfTheUserIniIsKeptProtectedAndReadBack) {
  const std::u16string user = u"C:\\_kelp\\KC10T730.ini";
  OptSetRaw(ctx_, opt::kdmLogCodeUse, 1);
  OptSetString(ctx_, OptFindKey(ctx_, opt::kdmLogCode), TEXT("24681357"));
  InstSaveUserIniDefaults(TEXT("Office"), ctx_);
  // rfind with start position 0 can match only at the beginning, so a result of 0 means the stored
  // value begins with {M}.
  EXPECT_EQ(Ini(u"Office", u"UserCodeString", user).rfind("{M}", 0), 0u);
  EXPECT_EQ(FileText(user).find("24681357"), std::string::npos);
  // Read back as the code, not as the first characters of its stored form.
  EXPECT_EQ(N(ctx_->work->install.pendingUserCode), "24681357");
  EXPECT_EQ(Ini(u"Office", u"UserCode", user), "1");
}

TEST_F(InstallDataTest, TheUserCodeKeyOfTheFamilyIniIsAppliedOnceAsItsValueSays) {
  struct Case {
    const char* value;  // null: no key
    // Expected to be 1 whenever the key is present, even if its value is rejected: 12a45 contains
    // a letter, so the code stays empty and its use off, yet it counts as a change. Only the
    // missing key gives 0.
    int changed;
    UINT64 printLog;
    UINT64 use;
    const char* code;
  } cases[] = {
      {"12345678", 1, 1, 1, "12345678"}, {"12a45", 1, 0, 0, ""}, {"", 1, 0, 0, ""}, {nullptr, 0, 0, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(none)");
    // These two options are reset for every case, but kdmPrintLog is not: the 1 from the first
    // case must be turned off by the second, and the later zeros build on that. Keep this in mind
    // when reordering the cases.
    OptSetRaw(ctx_, opt::kdmLogCodeUse, 0);
    OptSetString(ctx_, OptFindKey(ctx_, opt::kdmLogCode), TEXT(""));
    WriteText(kFamilyIni,
              c.value ? "[Office]\r\nSetUserCode=" + std::string(c.value) + "\r\n" : "[Office]\r\n");
    // Starts at -1, a value no case expects, so the 0 for a missing key must have been written by
    // the call. The return value is 1 in all four cases and does not tell whether a code was
    // applied.
    int changed = -1;
    EXPECT_EQ(InstApplyUserCodeKey(W(kFamilyIni), TEXT("Office"), &changed, ctx_), 1);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(OptGetRaw(ctx_, opt::kdmPrintLog), c.printLog);
    EXPECT_EQ(OptGetRaw(ctx_, opt::kdmLogCodeUse), c.use);
    EXPECT_EQ(Text(opt::kdmLogCode), c.code);
    EXPECT_EQ(FileText(kFamilyIni).find("SetUserCode"), std::string::npos);
  }
}

TEST_F(InstallDataTest, IdentityAndAuthenticationKeysAreCheckedAppliedAndRemoved) {
  // A bad value costs only its own key: the user ID and the user name are refused, while the owner
  // name and the network key of the same section are applied.
  WriteText(
      kFamilyIni,
      "[Office]\r\nSetUserID=ABCDEFGHI\r\nSetOwnerID=Front Office\r\nSetAuthenticationNetworkKey=Key2024\r\n"
      "SetAuthenticationSecureMode=0\r\nSetAuthenticationUserName=front-desk\r\n");
  EXPECT_EQ(InstApplyIdentityKeys(W(kFamilyIni), TEXT("Office"), ctx_), 1);
  EXPECT_EQ(Text(opt::kdmUserID), "");  // nine letters: too long
  EXPECT_EQ(Text(opt::kdmOwnerName), "Front Office");
  EXPECT_EQ(Text(opt::wdmAuthenticationNetworkKey), "Key2024");
  EXPECT_EQ(Text(opt::wdmAuthenticationUserName), "");  // "-" is neither letter nor digit
  EXPECT_EQ(OptGet(ctx_, opt::kdmPrnFuncAuthenticationMode), 1u);
  EXPECT_EQ(OptGet(ctx_, opt::kdmPrnFuncAuthenticationSecureMode), 1u);
  EXPECT_EQ(Ini(u"Office", u"DrvInstSet", kFamilyIni), "1");
  // SetAuthentication is a common prefix, so one search covers the network key, secure mode and
  // user name entries, refused ones included. The network key is also searched for by value, in
  // case it stayed under another name.
  for (const char* key : {"SetUserID", "SetOwnerID", "SetAuthentication", "Key2024"})
    EXPECT_EQ(FileText(kFamilyIni).find(key), std::string::npos) << key;
  // Only the secure mode: it and the authentication mode are set.
  WriteText(kFamilyIni, "[Office]\r\nSetAuthenticationSecureMode=1\r\nSetAuthenticationMode=0\r\n");
  // The first half left both modes at 1. They are cleared so that the values checked below can
  // come only from the second call.
  OptSet(ctx_, opt::kdmPrnFuncAuthenticationMode, 0);
  OptSet(ctx_, opt::kdmPrnFuncAuthenticationSecureMode, 0);
  EXPECT_EQ(InstApplyIdentityKeys(W(kFamilyIni), TEXT("Office"), ctx_), 1);
  EXPECT_EQ(OptGet(ctx_, opt::kdmPrnFuncAuthenticationSecureMode), 1u);
  EXPECT_EQ(OptGet(ctx_, opt::kdmPrnFuncAuthenticationMode), 1u);
  EXPECT_EQ(Ini(u"Office", u"SetAuthenticationMode", kFamilyIni), "");
  // A section of only a folder key holds batch keys.
  WriteText(kFamilyIni, "[Office]\r\nKELPDirectory=%SYSTEMROOT%\r\n");
  EXPECT_TRUE(InstSectionHasBatchKeys(W(kFamilyIni), TEXT("Office")));
  WriteText(kFamilyIni, "[Office]\r\nSetUserID=\r\nDefaultKst=\r\n");
  EXPECT_FALSE(InstSectionHasBatchKeys(W(kFamilyIni), TEXT("Office")));
}

TEST_F(InstallDataTest, FolderAndSpoolKeysNameExistingFoldersAndAreRemovedKeepingTheFileTime) {
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Windows\\KelpData"), nullptr));
  // Three characters of drive and 197 letters make a path of 200, which with its terminator gives
  // the 201 characters, or 402 bytes, expected as the stored size further down.
  std::u16string spool = u"C:\\";
  spool.append(197, u's');
  ASSERT_TRUE(CreateDirectoryW(W(spool), nullptr));
  WriteText(kFamilyIni,
            "[Office]\r\nKELPDirectory=%SYSTEMROOT%\\KelpData\r\nKELPDirectoryClient=D:\\Client\r\n"
            "SpoolDirectory=" +
                N(W(spool)) + "\r\n");
  FILETIME before{}, after{};
  // Taken before either step runs and compared after both, since removing the keys rewrites the
  // file and would normally move its time forward.
  SysGetLastWriteTime(W(kFamilyIni), &before);
  EXPECT_EQ(InstApplyFolderKeysFamilyIni(printer_, TEXT("Office")), 1);
  EXPECT_EQ(InstApplySpoolKeys(W(kFamilyIni), TEXT("Office"), ctx_), 1);
  WCHAR value[kPathBuffer] = {};
  EXPECT_TRUE(StoreReadDriverRegistry(TEXT("_KELPDirectory"), value, kPathBuffer));
  // The machine folder has %SYSTEMROOT% expanded and _kelp appended, while the client folder below
  // is stored exactly as written.
  EXPECT_EQ(N(value), "C:\\Windows\\KelpData\\_kelp");
  WCHAR client[kPathBuffer] = {};
  DWORD got = 0;
  EXPECT_TRUE(PathReadPrinterDataSized(printer_, client, sizeof(client), TEXT("_KELPDirectoryClient"), &got));
  EXPECT_EQ(N(client), "D:\\Client");
  EXPECT_EQ(got, 10u * sizeof(WCHAR));  // with its terminator
  WCHAR spooled[kPathBuffer] = {};
  EXPECT_TRUE(PathReadPrinterDataSized(printer_, spooled, sizeof(spooled), TEXT("SpoolDirectory"), &got));
  EXPECT_EQ(N(spooled), N(W(spool)));
  EXPECT_EQ(got, 201u * sizeof(WCHAR));
  EXPECT_EQ(FileText(kFamilyIni).find("Directory"), std::string::npos);
  SysGetLastWriteTime(W(kFamilyIni), &after);
  EXPECT_EQ(CompareFileTime(&before, &after), 0);
}

TEST_F(InstallDataTest, InstallKeysTakeTheDriverDefaultsOrKeepThePrintersOwn) {
  const std::u16string driverIni = DriverFile(u"KC52M312.ini");
  PutIni(u"Office", u"DrvDefJobMergePath", u"D:\\Mine", kModelIni);
  PutIni(u"Office", u"APIAPLName", u"Mine", kModelIni);
  PutIni(u"us", u"APIAPLName", u"", driverIni);
  PutIni(u"Office", u"wdmChapterMax", u"4", kModelIni);
  EXPECT_EQ(InstWriteInstallKeys(ctx_, kInstKeysFillDefaults, nullptr), 1);
  EXPECT_EQ(Ini(u"Office", u"DrvDefJobMergePath", kModelIni), "D:\\Mine");  // the driver gives one: kept
  EXPECT_EQ(Ini(u"Office", u"APIAPLName", kModelIni), "");                  // the driver gives none: cleared
  EXPECT_EQ(Ini(u"Office", u"PresetRefresh", kModelIni), "1");
  EXPECT_EQ(Ini(u"Office", u"wdmChapterMax", kModelIni), "4");
  // A driver INI without the limits empties none of the printer's.
  SysIniWriteString(TEXT("us"), TEXT("wdmChapterMax"), nullptr, W(driverIni));
  EXPECT_EQ(InstWriteInstallKeys(ctx_, kInstKeysFillDefaults, nullptr), 1);
  EXPECT_EQ(Ini(u"Office", u"wdmChapterMax", kModelIni), "4");
  // The driver INI now offers 10, different from the printer's 4, so the 4 checked below shows
  // that the value was kept and not copied.
  PutIni(u"us", u"wdmChapterMax", u"10", driverIni);
  EXPECT_EQ(InstWriteInstallKeys(ctx_, kInstKeysDefaults, nullptr), 1);
  EXPECT_EQ(Ini(u"Office", u"DrvDefJobMergePath", kModelIni), "C:\\KELP\\KMP");
  EXPECT_EQ(Ini(u"Office", u"PresetRefresh", kModelIni), "0");
  // The model's chapter limits, which the chapter list is read against: the
  // printer's own stays, the one it lacks comes from the driver INI.
  EXPECT_EQ(Ini(u"Office", u"wdmChapterMax", kModelIni), "4");
  EXPECT_EQ(Ini(u"Office", u"wdmChapterTrayMax", kModelIni), "3");
  EXPECT_EQ(InstWriteInstallKeys(ctx_, kInstKeysBatch, TEXT("C:\\batch.kst")), 1);
  EXPECT_EQ(Ini(u"Office", u"BatchInstKst", kModelIni), "C:\\batch.kst");
  EXPECT_EQ(InstWriteInstallKeys(ctx_, kInstKeysNoBatch, nullptr), 1);
  EXPECT_EQ(Ini(u"Office", u"BatchInstKst", kModelIni), "");
  EXPECT_EQ(Ini(u"Office", u"DefaultKst", kModelIni), "C:\\batch.kst");
}

TEST_F(InstallDataTest, NumberedModelEntriesAreRegisteredInsteadOfTheSingleOne) {
  const std::u16string driverIni = DriverFile(u"KC52M312.ini");
  const std::u16string registry = u"C:\\Windows\\system32\\orxdb.ini";
  EXPECT_TRUE(InstWriteModelRegistry(ctx_));
  EXPECT_EQ(Ini(u"KELP 4520 Status", u"ResDll", registry), "Quodat64.dll");
  EXPECT_FALSE(InstUpdateModelRegistry(ctx_));  // current
  // The blanks in front of Entry One must not become part of the name: the section is looked up
  // and registered without them.
  PutIni(u"Models1", u"KELP 4520", u"  Entry One", driverIni);
  PutIni(u"Models2", u"KELP 4520", u"Entry Two", driverIni);
  PutIni(u"Entry One", u"ResDll", u"KC52S1.dll", driverIni);
  PutIni(u"Entry Two", u"ResDll", u"KC52S2.dll", driverIni);
  // ResDll comes from the driver INI, but the version comes from KCINST.INI, where it is called
  // Version32; the registry stores it as Version.
  PutIni(u"Entry Two", u"Version32", u"3.0", DriverFile(u"KCINST.INI"));
  EXPECT_TRUE(InstUpdateModelRegistry(ctx_));
  EXPECT_EQ(Ini(u"Entry One", u"ResDll", registry), "KC52S1.dll");
  EXPECT_EQ(Ini(u"Entry Two", u"ResDll", registry), "KC52S2.dll");
  EXPECT_EQ(Ini(u"Entry Two", u"Version", registry), "3.0");
  EXPECT_EQ(Ini(u"Entry One", u"LoadDll", registry), "");
}

TEST_F(InstallDataTest, DamagedListsAreRebuiltFromTheDriverIni) {
  InstUpdatePrinterInfo(printer_, 0, FALSE, ctx_);
  EXPECT_EQ(Ini(u"us", u"StampCount", kModelIni), "3");
  EXPECT_EQ(Ini(u"FreeSize4us", u"wdmFreeSizeWidth", kModelIni), "9921");
  EXPECT_EQ(Ini(u"PrinterInformation", u"ORLIXINFO", kModelIni).substr(0, 4), "KELP");
  // A size without its width, a stamp list emptied.
  PutIni(u"FreeSize4us", u"wdmFreeSizeWidth", u"", kModelIni);
  // A marker on an entry that is itself whole. The repair replaces it, which shows that one
  // damaged size makes the list be copied again, not just the entry without a width.
  PutIni(u"FreeSize7us", u"wdmFreeSizeName", u"Mine", kModelIni);
  PutIni(u"us", u"StampCount", u"0", kModelIni);
  EXPECT_EQ(InstRepairLists(ctx_), 1);
  EXPECT_EQ(Ini(u"FreeSize4us", u"wdmFreeSizeWidth", kModelIni), "9921");
  EXPECT_EQ(Ini(u"FreeSize7us", u"wdmFreeSizeName", kModelIni), "Statement 5.5 x 8.5 in");
  EXPECT_EQ(Ini(u"us", u"StampCount", kModelIni), "3");
  EXPECT_EQ(Ini(u"Stamp1us", u"wdmWmCharName", kModelIni), "Draft");
  // Whole lists stay as they are; a current version skips the copy.
  PutIni(u"FreeSize7us", u"wdmFreeSizeName", u"Mine", kModelIni);
  // The same marker now survives, because the size has its width again and the stamp count is back
  // at 3.
  EXPECT_EQ(InstRepairLists(ctx_), 1);
  EXPECT_EQ(Ini(u"FreeSize7us", u"wdmFreeSizeName", kModelIni), "Mine");
  InstUpdatePrinterInfo(printer_, 0, FALSE, ctx_);
  EXPECT_EQ(Ini(u"FreeSize7us", u"wdmFreeSizeName", kModelIni), "Mine");
}

TEST_F(InstallDataTest, AtMostSixteenDefaultPresetsAreRegisteredAndANamelessOneIsNoName) {
  std::string package = "[us]\r\nNumDeficonfiles=20\r\n";
  for (int i = 1; i <= 20; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "P%02d.ksd", i);
    package += "Deficonfiles" + std::to_string(i) + "=%sysdir%" + name + "\r\n";
    // The names run from P01.ksd to P20.ksd, always seven characters, so name + 7 is the end of
    // the text and the range widens it character by character. Only the first file has an empty
    // setname.
    WriteText(u"C:\\_kelp\\" + std::u16string(name, name + 7),
              i == 1 ? "[us]\r\nsetname=\r\n" : "[us]\r\nsetname=Preset " + std::to_string(i) + "\r\n");
  }
  WriteText(u"C:\\_kelp\\many.ksb", package);
  EXPECT_EQ(InstInstallDefaultPresets(TEXT("C:\\_kelp\\many.ksb"), TEXT("us"), kInstDefaultsRegister, ctx_, 0,
                                      nullptr),
            1);
  // Package entries count from 1 and the stored list from 0, so entry 16 lands in PresetList15 and
  // entries 17 to 20 are dropped. The registered file is the .ksr in the data folder, not the .ksd
  // named by the package.
  EXPECT_EQ(ListGetPresetCount(ctx_), 16);
  EXPECT_EQ(Ini(u"Office", u"PresetList0Name", kModelIni), "NoName");
  EXPECT_EQ(Ini(u"Office", u"PresetList15Name", kModelIni), "Preset 16");
  EXPECT_EQ(Ini(u"Office", u"PresetList0", kModelIni), "C:\\_kelp\\P01.ksr");
}

TEST_F(InstallDataTest, ThePresetRefreshRunsOnceAndNotWhenTheUserCancels) {
  PutIni(u"Office", u"PackInstallDone", u"1", kModelIni);
  PutIni(u"Office", u"DefaultKst", W(DriverFile(u"KC52DEF.ksb")), kModelIni);
  InstInstallListedFiles(ctx_, 0);
  // The printer sheet with the package installed: nothing to ask.
  EXPECT_EQ(InstApplyPackInstall(ctx_, 2), 1);
  EXPECT_EQ(Ini(u"Office", u"PresetRefresh", kModelIni), "");
  // The document sheet: the user cancels the sub-dialog.
  PutIni(u"Office", u"PackInstallDone", u"0", kModelIni);
  static int answer = 0;
  InstSeamsInUse().subDialog = [](DriverContext*, UINT, int) { return answer; };
  // Cancelling still returns 1; the empty PresetRefresh is what shows that the refresh has not
  // been done.
  EXPECT_EQ(InstApplyPackInstall(ctx_, 0), 1);
  EXPECT_EQ(Ini(u"Office", u"PresetRefresh", kModelIni), "");
  // Confirmed: the refresh runs once and is recorded in both places.
  answer = 1;
  EXPECT_EQ(InstApplyPackInstall(ctx_, 0), 1);
  EXPECT_EQ(Ini(u"Office", u"PresetRefresh", kModelIni), "1");
  DWORD refresh = 0;
  EXPECT_TRUE(StoreReadPrinterData(printer_, &refresh, sizeof(refresh), TEXT("PresetRefresh")));
  EXPECT_EQ(refresh, 1u);
  // Of the listed defaults after the first, those whose conditions hold are
  // in the list: both need the duplex unit, which is installed.
  EXPECT_EQ(ListGetPresetCount(ctx_), 2);
  EXPECT_EQ(Ini(u"Office", u"PresetList0Name", kModelIni), "Double-sided");
  EXPECT_EQ(Ini(u"Office", u"PresetList1Name", kModelIni), "Handout");
}

TEST_F(InstallDataTest, TheContainerOfSectionsIsSplitIntoTheListedDefaultFiles) {
  const std::u16string driverIni = DriverFile(u"KC52M312.ini");
  // Each section name is a kind followed by its target file: [conditionKC52P001.ksd] becomes
  // [condition] in KC52P001.ksd, and the disable and us sections with that file name join it
  // there. [usKC52Q001.ksq] goes to a quality file of its own.
  WriteText(DriverFile(u"KC52SECT.ini"),
            "[conditionKC52P001.ksd]\r\nConditionOption0_0=KPD_COND_COLORMODEL\r\n"
            "[disableKC52P001.ksd]\r\nKELP 3510=1\r\n"
            "[usKC52P001.ksd]\r\nsetname=From the container\r\n"
            "[usKC52Q001.ksq]\r\nqualityname=Container quality\r\n");
  // Entry 0 of the preset list and entry 0 of the quality list name the same container, so one
  // split produces files of both kinds.
  PutIni(u"us", u"Deficonfiles0", u"KC52SECT.ini", DriverFile(u"KC52DEF.ksb"));
  PutIni(u"us", u"Defqualityfiles0", u"KC52SECT.ini", DriverFile(u"KC52DEF.ksb"));
  EXPECT_TRUE(InstSplitDefaultSections(ctx_));
  EXPECT_EQ(Ini(u"us", u"setname", u"C:\\_kelp\\KC52P001.ksd"), "From the container");
  EXPECT_EQ(Ini(u"condition", u"ConditionOption0_0", u"C:\\_kelp\\KC52P001.ksd"), "KPD_COND_COLORMODEL");
  EXPECT_EQ(Ini(u"disable", u"KELP 3510", u"C:\\_kelp\\KC52P001.ksd"), "1");
  EXPECT_EQ(Ini(u"us", u"qualityname", u"C:\\_kelp\\KC52Q001.ksq"), "Container quality");
  EXPECT_FALSE(Exists(u"C:\\_kelp\\KC52P002.ksd"));  // no sections for it
}

TEST_F(InstallDataTest, SecretsAreNeverSavedByKeyNameEvenWithoutTheFeatureModules) {
  // Cleared before the context is built, so that bare comes up without the feature modules and
  // keeping the secrets out has to rest on the key names.
  CtxSeams().modules.table = nullptr;
  DriverContext* bare = Build(printer_);
  ASSERT_NE(bare, nullptr);
  OptSetString(bare, OptFindKey(bare, opt::wdmAuthenticationNetworkKey), TEXT("NetKey4711"));
  OptSetString(bare, OptFindKey(bare, opt::wdmAuthenticationPassword), TEXT("Pass4711"));
  StoreSaveDocumentSections(printer_, bare);
  const std::string ini = FileText(kModelIni);
  EXPECT_EQ(ini.find("NetKey4711"), std::string::npos);
  EXPECT_EQ(ini.find("Pass4711"), std::string::npos);
}

}  // namespace
