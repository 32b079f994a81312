// The printer's user code from each of its places: the values a print server
// pushed into the printer's data, the per-driver INI with the most recent code
// of any printer, and the outside provider (off in the build; a test turns it
// on) through its stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "common/context/driver_context.h"
#include "common/devquery/device_query_state.h"
#include "common/install/install_markers.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/user_code_ini.h"
#include "common/settingsfiles/settings_file.h"
#include "common/storage/stored_options.h"
#include "common/sys/path_join.h"
#include "common/tables/option_ids.h"
#include "tests/ui64/outside_fixture.h"
#include "ui64/usercode/user_code.h"

namespace kelptest {
namespace {

constexpr char16_t kProvider[] = u"C:\\Program Files\\orxucode\\ucprov.dll";
constexpr char16_t kProviderScript[] = u"C:\\Windows\\system32\\ucprov.ini";

class UserCodeTest : public OutsideTest {
 protected:
  void SetUp() override {
    OutsideTest::SetUp();
    printer_ = Add(u"P1");
    ctx_ = Build(printer_);
    ASSERT_NE(ctx_, nullptr);
    WCHAR path[MAX_PATH + 1];
    SysJoinDataFolder(path, MAX_PATH + 1, kPathUserIni, ctx_);
    ini_ = reinterpret_cast<const char16_t*>(path);
    DeleteFileW(ini_.c_str());
  }
  void TearDown() override {
    UcodeSetProviderSwitchForTest(-1);
    OutsideTest::TearDown();
  }
  std::u16string Code() {
    WCHAR buffer[32] = {};
    OptGetString(ctx_, OptFindKey(ctx_, opt::kdmLogCode), buffer, 32);
    return reinterpret_cast<const char16_t*>(buffer);
  }
  void SetByte(const std::u16string& name, const void* data, DWORD size) {
    std::u16string n = name;
    ASSERT_EQ(
        SetPrinterDataW(printer_, n.data(), REG_BINARY, static_cast<LPBYTE>(const_cast<void*>(data)), size),
        0u);
  }
  void InstallProvider(const std::u16string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\ORLIX\\orxucode\\Providers", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    RegSetValueExW(key, u"ProviderDLL", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>((path.size() + 1) * 2));
    RegCloseKey(key);
  }

  HANDLE printer_ = nullptr;
  DriverContext* ctx_ = nullptr;
  std::u16string ini_;
};

TEST_F(UserCodeTest, FirstUseWithoutTheIniWritesAnEmptyCode) {
  OptSetRaw(ctx_, opt::kdmLogCodeUse, 1);
  ASSERT_EQ(UcodeLoadFromIni(ctx_), 1);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmLogCodeUse), 0u);
  EXPECT_EQ(Code(), u"");
  EXPECT_EQ(IniText(ini_, u"P1", u"UserCode", u"missing"), u"0");
  EXPECT_EQ(IniText(ini_, u"P1", u"UserCodeString", u"missing"), u"");
  EXPECT_EQ(IniText(ini_, u"ORLIX UserCode", u"MRUUserCode", u"missing"), u"");
}

TEST_F(UserCodeTest, CodesFromTheIni) {
  struct Case {
    const char* what;
    std::u16string flag, code, fixed, mru;
    UINT64 use;
    std::u16string expected;
  } const cases[] = {
      {"the printer's own code", u"1", u"1234", u"1", u"", 1, u"1234"},
      {"no own code: the most recent one, unused", u"", u"", u"", u"5555", 0, u"5555"},
      {"a code longer than eight characters is cut", u"1", u"123456789ABC", u"0", u"", 1, u"12345678"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileW(ini_.c_str());
    Ini(ini_, u"ORLIX UserCode", u"MRUUserCode", c.mru);
    if (!c.flag.empty()) Ini(ini_, u"P1", u"UserCode", c.flag);
    if (!c.code.empty()) Ini(ini_, u"P1", u"UserCodeString", c.code);
    if (!c.fixed.empty()) Ini(ini_, u"P1", u"UserCodeFIX", c.fixed);
    ASSERT_EQ(UcodeLoadFromIni(ctx_), 1);
    EXPECT_EQ(OptGetRaw(ctx_, opt::kdmLogCodeUse), c.use);
    EXPECT_EQ(Code(), c.expected);
    EXPECT_EQ(OptGetRaw(ctx_, opt::kdmUserCodeFIX), c.fixed == u"1" ? 1u : 0u);
    if (c.code.empty() && !c.mru.empty()) {
      // The section was written with the code: it loads again without the MRU.
      WritePrivateProfileStringW(u"ORLIX UserCode", nullptr, nullptr, ini_.c_str());
      OptSetString(ctx_, OptFindKey(ctx_, opt::kdmLogCode), TEXT(""));
      ASSERT_EQ(UcodeLoadFromIni(ctx_), 1);
      EXPECT_EQ(Code(), c.mru) << "the section is written";
    }
  }
  // Saving makes the code the most recent one of the machine.
  OptSetString(ctx_, OptFindKey(ctx_, opt::kdmLogCode), TEXT("4711"));
  UcodeSaveToIni(ctx_);
  EXPECT_EQ(IniText(ini_, u"P1", u"UserCodeFIX"), u"1");
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmUserCodeFIX), 1u);
}

TEST_F(UserCodeTest, CodesAreNeverStoredInTheClear) {
  OptSetRaw(ctx_, opt::kdmLogCodeUse, 1);
  OptSetString(ctx_, OptFindKey(ctx_, opt::kdmLogCode), TEXT("4711"));
  UcodeSaveToIni(ctx_);
  std::ifstream in(kelp::sandbox::HostPath(ini_), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find("4711"), std::string::npos) << text;
  EXPECT_EQ(IniText(ini_, u"P1", u"UserCodeString").rfind(u"{M}", 0), 0u) << "protected for the machine";
  // The user who saved it reads it back, as the printer's and as the most recent code.
  OptSetString(ctx_, OptFindKey(ctx_, opt::kdmLogCode), TEXT(""));
  ASSERT_EQ(UcodeLoadFromIni(ctx_), 1);
  EXPECT_EQ(Code(), u"4711");
  WritePrivateProfileStringW(u"P1", u"UserCodeString", nullptr, ini_.c_str());
  ASSERT_EQ(UcodeLoadFromIni(ctx_), 1);
  EXPECT_EQ(Code(), u"4711") << "from the most recent code";
  // Every other user of the machine reads it too: it is the printer's.
  UcodeSaveToIni(ctx_);
  kelp::sandbox::ImpersonateOnThread(u"Other", false);
  OptSetString(ctx_, OptFindKey(ctx_, opt::kdmLogCode), TEXT(""));
  ASSERT_EQ(UcodeLoadFromIni(ctx_), 1);
  EXPECT_EQ(Code(), u"4711");
  kelp::sandbox::StopImpersonationOnThread();
  // A plain code an installer left is read as it stands.
  Ini(ini_, u"P1", u"UserCodeString", u"2222");
  ASSERT_EQ(UcodeLoadFromIni(ctx_), 1);
  EXPECT_EQ(Code(), u"2222");
}

// An earlier build's form of a code: protected for the user who set it
// ("{P}"), so that only that user reads it.
std::u16string ForOneUser(const char* code) {
  std::u16string wide(code, code + std::strlen(code));
  DATA_BLOB in{static_cast<DWORD>(wide.size() * 2), reinterpret_cast<BYTE*>(wide.data())}, out{0, nullptr};
  EXPECT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
  std::u16string text = u"{P}";
  for (DWORD i = 0; i < out.cbData; ++i) {
    text += u"0123456789ABCDEF"[out.pbData[i] >> 4];
    text += u"0123456789ABCDEF"[out.pbData[i] & 15];
  }
  LocalFree(out.pbData);
  return text;
}

// The printer's code as the printer sheet's commit keeps it: one code for
// the printer, which the printer section's save writes for a user who may
// change the printer's settings and the next context of any user reads.
// Another user, who may only use the printer, changes nothing of it: his
// save of something else leaves it, his change of it is refused. A code an
// earlier build kept for one user is kept for the machine once that user,
// an administrator, reads it; another administrator who cannot read it
// leaves it as it is when he changes only its use.
TEST_F(UserCodeTest, ThePrinterSectionKeepsOneCodeForEveryUserOfThePrinter) {
  auto codeOf = [](DriverContext* c) {
    WCHAR buffer[32] = {};
    OptGetString(c, OptFindKey(c, opt::kdmLogCode), buffer, 32);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer));
  };
  OptSetRaw(ctx_, opt::kdmLogCodeUse, 1);
  OptSetString(ctx_, OptFindKey(ctx_, opt::kdmLogCode), TEXT("4711"));
  ASSERT_EQ(StoreSavePrinterSection(printer_, ctx_), 1);
  EXPECT_EQ(IniText(ini_, u"P1", u"UserCodeString").rfind(u"{M}", 0), 0u);
  EXPECT_EQ(IniText(ini_, u"P1", u"UserCode"), u"1");
  DriverContext* again = Build(printer_);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(codeOf(again), u"4711");
  EXPECT_EQ(OptGetRaw(again, opt::kdmLogCodeUse), 1u);

  kelp::sandbox::ImpersonateOnThread(u"Other", false);
  DriverContext* other = Build(printer_);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(codeOf(other), u"4711") << "every user's context has the printer's code";
  OptSetRaw(other, opt::kdmPrinterMemory, 512);
  StoreSavePrinterSection(printer_, other);
  OptSetString(other, OptFindKey(other, opt::kdmLogCode), TEXT(""));
  EXPECT_EQ(StoreSavePrinterSection(printer_, other), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  kelp::sandbox::StopImpersonationOnThread();
  DriverContext* later = Build(printer_);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(codeOf(later), u"4711") << "another user's saves left it alone";

  Ini(ini_, u"P1", u"UserCodeString", ForOneUser("5150"));
  kelp::sandbox::ImpersonateOnThread(u"Admin2", true);
  DriverContext* admin2 = Build(printer_);
  ASSERT_NE(admin2, nullptr);
  EXPECT_EQ(codeOf(admin2), u"") << "not his";
  OptSetRaw(admin2, opt::kdmLogCodeUse, 0);
  EXPECT_EQ(StoreSavePrinterSection(printer_, admin2), 1);
  EXPECT_EQ(IniText(ini_, u"P1", u"UserCode"), u"0");
  kelp::sandbox::StopImpersonationOnThread();
  DriverContext* owner = Build(printer_);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(codeOf(owner), u"5150") << "the code he could not read is kept";
  EXPECT_EQ(IniText(ini_, u"P1", u"UserCodeString").rfind(u"{M}", 0), 0u) << "kept for the machine now";
  kelp::sandbox::ImpersonateOnThread(u"Other", false);
  DriverContext* reader = Build(printer_);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(codeOf(reader), u"5150");
  kelp::sandbox::StopImpersonationOnThread();
}

// The user code of one user (from her INI, or from the provider) is kept
// from what every user of the printer reads: the printer's data holds it only
// emptied (a clear value stored before is wiped), a new context reads none
// from there, and the client-state INI of the data folder holds none.
TEST_F(UserCodeTest, TheUserCodeNeverReachesPrinterDataOrSharedFiles) {
  SetByte(u"DllUserCode", "OLD12345", 9);
  OptSetRaw(ctx_, opt::kdmLogCodeUse, 1);
  OptSetString(ctx_, OptFindKey(ctx_, opt::kdmLogCode), TEXT("4711"));
  UcodeSaveToIni(ctx_);
  ASSERT_EQ(UcodeLoadFromIni(ctx_), 1);
  WCHAR code[16] = {};
  OptGetString(ctx_, OptFindKey(ctx_, opt::kdmDllLogCode), code, 16);
  ASSERT_EQ(std::u16string(reinterpret_cast<const char16_t*>(code)), u"4711") << "the context has it";
  StoreSaveKeys(printer_, ctx_, kStorePrinterSection, 0x80000000u);
  auto stored = [&] {
    BYTE bytes[32] = {};
    DWORD type = 0, needed = 0;
    std::u16string name = u"DllUserCode";
    GetPrinterDataW(printer_, name.data(), &type, bytes, sizeof bytes, &needed);
    return std::string(reinterpret_cast<const char*>(bytes), needed);
  };
  EXPECT_EQ(stored(), std::string(9, '\0'));

  DriverContext* other = Build(printer_);
  ASSERT_NE(other, nullptr);
  SetByte(u"DllUserCode", "OLD12345", 9);
  StoreLoadSections(printer_, kStoreAllSections, other);
  OptGetString(other, OptFindKey(other, opt::kdmDllLogCode), code, 16);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(code)), u"") << "nothing read from there";

  WCHAR client[MAX_PATH + 1];
  ASSERT_TRUE(BidiClientIniPath(ctx_, client));
  ASSERT_EQ(BidiSaveClientSection(ctx_), 1);
  std::ifstream in(kelp::sandbox::HostPath(reinterpret_cast<const char16_t*>(client)), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find("4711"), std::string::npos);

  // The provider's code stays in the context too.
  InstallStandin("ucprov.so", kProvider);
  InstallProvider(kProvider);
  Ini(kProviderScript, u"Provider", u"Code", u"99887766");
  UcodeSetProviderSwitchForTest(1);
  UcodeSetFlags(ctx_);
  EXPECT_EQ(Code(), u"99887766");
  EXPECT_EQ(stored(), std::string(9, '\0'));
}

// The job's user code (which the user-code sync copies in) in a settings
// file: a preset's file of the data folder and a plain settings file hold it
// emptied, and reading either back leaves the code in force as it is.
TEST_F(UserCodeTest, TheJobsUserCodeNeverReachesASettingsFile) {
  WCHAR preset[MAX_PATH + 1] = {};
  ASSERT_TRUE(SysJoinDataFolder(preset, MAX_PATH + 1, TEXT("user0042.kst"), ctx_));
  CreateDirectoryW(TEXT("C:\\kst"), nullptr);
  const std::pair<const WCHAR*, DWORD> files[] = {{preset, kSfPreset}, {TEXT("C:\\kst\\plain.kst"), 0}};
  for (const auto& [file, mode] : files) {
    SCOPED_TRACE(mode);
    OptSetString(ctx_, OptFindKey(ctx_, opt::kdmUserCode), TEXT("5566"));
    ASSERT_NE(SetFileSave(file, mode, ctx_), 0);
    const std::string text = FileText(reinterpret_cast<const char16_t*>(file));
    ASSERT_NE(text.find("kdmUserCode="), std::string::npos) << text;
    EXPECT_EQ(text.find("5566"), std::string::npos) << text;
    OptSetString(ctx_, OptFindKey(ctx_, opt::kdmUserCode), TEXT("7788"));
    SetFileLoad(file, mode, ctx_);
    WCHAR code[16] = {};
    OptGetString(ctx_, OptFindKey(ctx_, opt::kdmUserCode), code, 16);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(code)), u"7788");
  }
}

TEST_F(UserCodeTest, ServerPushedValuesComeFirst) {
  Ini(ini_, u"P1", u"UserCodeString", u"1111");
  const BYTE one = 1;
  SetByte(u"ServerUse", &one, 1);
  SetByte(u"UserCodeUse", &one, 1);
  SetByte(u"UserCode", "987654321", 9);  // nine bytes, no terminator
  ASSERT_EQ(UcodeLoadServerPushed(ctx_), 1);
  EXPECT_EQ(Code(), u"98765432");
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmLogCodeUse), 1u);
  // Without the server's mark the INI decides.
  const BYTE zero = 0;
  SetByte(u"ServerUse", &zero, 1);
  ASSERT_EQ(UcodeLoadServerPushed(ctx_), 1);
  EXPECT_EQ(Code(), u"1111");
}

TEST_F(UserCodeTest, TheProviderOnlyWhenItsSwitchIsOn) {
  InstallStandin("ucprov.so", kProvider);
  InstallProvider(kProvider);
  Ini(kProviderScript, u"Provider", u"Code", u"77001234XYZ");
  OptSetString(ctx_, OptFindKey(ctx_, opt::kdmLogCode), TEXT("1111"));
  // Off, as built: nothing happens.
  UcodeSetFlags(ctx_);
  UcodeSaveMru(ctx_);
  EXPECT_EQ(UcodeLoadFromProvider(ctx_), 1);
  EXPECT_EQ(UcodeRefreshFromProvider(ctx_), 1);
  EXPECT_EQ(IniText(kProviderScript, u"Asked", u"Opens"), u"");
  EXPECT_EQ(Code(), u"1111");
  EXPECT_FALSE(Exists(ini_));

  UcodeSetProviderSwitchForTest(1);
  UcodeSetFlags(ctx_);
  EXPECT_EQ(IniText(kProviderScript, u"Asked", u"Opens"), u"1");
  EXPECT_EQ(IniText(kProviderScript, u"Asked", u"Closes"), u"1");
  EXPECT_EQ(Code(), u"77001234") << "at most eight characters of the provider's answer";
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmUserCodeGet), 1u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmUserCodeDLL), 1u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmLogCodeUse), 1u);
  EXPECT_EQ(Data(printer_, u"DllUserCodeUse"), 1u);
  // The printer's own code is put back after the provider's code was saved.
  OptSetString(ctx_, OptFindKey(ctx_, opt::kdmLogCode), TEXT("1111"));
  UcodeSaveMru(ctx_);
  EXPECT_EQ(Code(), u"1111");
  WritePrivateProfileStringW(u"P1", u"UserCodeString", nullptr, ini_.c_str());
  ASSERT_EQ(UcodeLoadFromIni(ctx_), 1);
  EXPECT_EQ(Code(), u"77001234") << "the provider's code became the most recent one";

  // No code from the provider.
  Ini(kProviderScript, u"Provider", u"Status", u"232");
  UcodeSetFlags(ctx_);
  EXPECT_EQ(Code(), u"");
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmLogCodeUse), 0u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmUserCodeGet), 1u) << "the provider answered";
}

TEST_F(UserCodeTest, AProviderNamedWithoutAFullPathIsNotLoaded) {
  UcodeSetProviderSwitchForTest(1);
  InstallStandin("ucprov.so", u"C:\\Windows\\system32\\ucprov.dll");
  for (const std::u16string path :
       {u"ucprov.dll", u"..\\system32\\ucprov.dll", u"C:\\Windows\\system32\\..\\system32\\ucprov.dll"}) {
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    InstallProvider(path);
    UcodeSetFlags(ctx_);
    EXPECT_EQ(OptGetRaw(ctx_, opt::kdmUserCodeGet), 0u);
    EXPECT_EQ(IniText(kProviderScript, u"Asked", u"Opens"), u"");
  }
}

}  // namespace
}  // namespace kelptest
