// The user-interface library's client of the job-control library, against
// the library's stand-in in the driver directory: items read into the
// settings and written back, the identity items, and a library that is
// absent, failing or answering badly.
#include <gtest/gtest.h>

#include <string>

#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/plugins/job_control_ops.h"
#include "common/sys/path_join.h"
#include "common/tables/option_ids.h"
#include "tests/ui64/outside_fixture.h"
#include "ui64/jobctl/job_control.h"

namespace kelptest {
namespace {

constexpr char16_t kScript[] = u"C:\\Windows\\system32\\ORXJC64.ini";

class JobControlTest : public OutsideTest {
 protected:
  void SetUp() override {
    OutsideTest::SetUp();
    DeleteFileW(kScript);
    printer_ = Add(u"P1");
    ctx_ = Build(printer_);
    ASSERT_NE(ctx_, nullptr);
  }
  void Install() { InstallStandin("ORXJC64.so", InDriverDir(u"ORXJC64.DLL")); }
  static void Script(const char16_t* section, const char16_t* key, const char16_t* value) {
    WritePrivateProfileStringW(section, key, value, kScript);
  }
  static std::u16string Asked(const char16_t* key) { return IniText(kScript, u"Asked", key); }
  std::u16string Text(WORD id) {
    WCHAR text[300] = {};
    OptGetString(ctx_, OptFindKey(ctx_, id), text, 300);
    return reinterpret_cast<const char16_t*>(text);
  }
  void SetText(WORD id, const std::u16string& text) {
    OptSetString(ctx_, OptFindKey(ctx_, id), text.c_str());
  }

  HANDLE printer_ = nullptr;
  DriverContext* ctx_ = nullptr;
};

TEST_F(JobControlTest, TheLibrarysItemsComeIntoTheSettings) {
  Install();
  Script(u"Items", u"1", u"4711");
  Script(u"Items", u"2", std::u16string(40, u'o').c_str());  // longer than the owner name holds
  Script(u"Items", u"5", u"");                               // empty: the option keeps its value
  Script(u"Items", u"7", u"3");
  Script(u"Items", u"8", u"pass\\r\\nword");  // would break a job line: refused
  Script(u"Items", u"9", u"alice");
  SetText(opt::kdmUserID, u"kept");  // no item 4: attribute clear, the option stays
  SetText(opt::kdmDocumentName, u"Report");
  SetText(opt::kdmStoredPassword, u"old");
  EXPECT_EQ(JobCtlReadMasked(ctx_, 0x38FF), 0u);
  EXPECT_EQ(Text(opt::kdmUserCode), u"4711");
  const std::u16string owner = Text(opt::kdmOwnerName);
  EXPECT_FALSE(owner.empty());
  EXPECT_LT(owner.size(), 40u);
  EXPECT_EQ(owner, std::u16string(owner.size(), u'o'));
  EXPECT_EQ(Text(opt::kdmUserID), u"kept");
  EXPECT_EQ(Text(opt::kdmDocumentName), u"Report");
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmTelLine), 3u);
  EXPECT_EQ(Text(opt::kdmStoredPassword), u"old");
  EXPECT_EQ(Text(opt::wdmAuthenticationUserName), u"alice");
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmUserCodeGet), 0u);
  // One connection, closed, the table given back and the library unloaded.
  EXPECT_EQ(Asked(u"Opens"), u"1");
  EXPECT_EQ(Asked(u"Closes"), u"1");
  EXPECT_EQ(Asked(u"Disposed"), u"1");
  EXPECT_EQ(Asked(u"Printer"), u"P1");
  EXPECT_EQ(ctx_->work->jobControl.module, nullptr);
}

TEST_F(JobControlTest, ItemsAndTheIdentityAreWritten) {
  Install();
  SetText(opt::kdmUserCode, u"0815");
  OptSetRaw(ctx_, opt::kdmTelLine, 9);
  OptSetRaw(ctx_, opt::kdmLanguageID, 17);  // primary 0x04, sub-language 1
  EXPECT_EQ(JobCtlWriteMasked(ctx_, 0x741), 0u);
  EXPECT_EQ(Asked(u"Set1"), u"0815");
  EXPECT_EQ(Asked(u"Set7"), u"9");
  EXPECT_EQ(Asked(u"Set256"), u"KELP");
  EXPECT_EQ(Asked(u"Set257"), Text(opt::wdmDriverVersion).substr(0, 15));
  EXPECT_EQ(Asked(u"Set258"), u"1028");
  // The second write mode clears first: the telephone line goes back to its
  // default and that is what is sent.
  ASSERT_EQ(JobCtlOpen(ctx_), 0u);
  JobCtlSetLanguage(ctx_);
  JobCtlWriteItemsAlt(ctx_, 0x41);
  EXPECT_EQ(JobCtlCallNotify(ctx_, 256), 0u);
  EXPECT_EQ(JobCtlClose(ctx_), 0u);
  const auto line = static_cast<DWORD>(DescGetDefaultValue(opt::kdmTelLine, ctx_));
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmTelLine), line);
  const std::string digits = std::to_string(line);
  EXPECT_EQ(Asked(u"Set7"), std::u16string(digits.begin(), digits.end()));
  EXPECT_EQ(Text(opt::kdmUserCode), u"");
  EXPECT_EQ(Asked(u"Set1"), u"");
  EXPECT_EQ(Asked(u"Language"), u"4/1");
  EXPECT_EQ(Asked(u"Notices"), u"256");
}

TEST_F(JobControlTest, WithoutAWorkingLibraryTheSettingsKeepTheirValues) {
  struct Case {
    const char* what;
    bool installed;
    const char16_t* key;
    const char16_t* value;
    DWORD open;  // JobCtlOpen's status; ~0: any non-zero status
  };
  const Case cases[] = {
      {"absent", false, nullptr, nullptr, ~0u},
      {"no interface", true, u"Interface", u"5", 5},
      {"a table with an empty slot", true, u"Bad", u"3", ERROR_INVALID_FUNCTION},
      {"no data for the printer", true, u"Open", u"536870912", kJobCtlNoData},
      {"a size of 2 GB", true, u"Bad", u"1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileW(InDriverDir(u"ORXJC64.DLL").c_str());
    DeleteFileW(kScript);
    if (c.installed) Install();
    if (c.key) Script(u"Library", c.key, c.value);
    Script(u"Items", u"1", u"4711");
    SetText(opt::kdmUserCode, u"1234");
    const DWORD open = JobCtlOpen(ctx_);
    if (c.open == ~0u)
      EXPECT_NE(open, 0u);
    else
      EXPECT_EQ(open, c.open);
    EXPECT_EQ(JobCtlReadItems(ctx_, 0x1), 0u);
    EXPECT_EQ(JobCtlWriteItems(ctx_, 0x1), 0u);
    EXPECT_EQ(JobCtlClose(ctx_), 0u);
    EXPECT_EQ(Text(opt::kdmUserCode), u"1234");
    EXPECT_EQ(ctx_->work->jobControl.module, nullptr);
    EXPECT_EQ(JobCtlProbe(ctx_), c.open == 0 ? 1 : 0);
  }
}

TEST_F(JobControlTest, WithoutTheLibraryTheStoredUserCodeIsTaken) {
  WCHAR path[MAX_PATH + 1];
  SysJoinDataFolder(path, MAX_PATH + 1, u"KC10T730.ini", ctx_);
  Ini(reinterpret_cast<const char16_t*>(path), u"P1", u"UserCode", u"1");
  Ini(reinterpret_cast<const char16_t*>(path), u"P1", u"UserCodeString", u"2468");
  OptSetRaw(ctx_, opt::kdmUserCodeGet, 1);
  OptSetRaw(ctx_, opt::kdmUserCodeDLL, 1);
  JobCtlSyncUserCode(ctx_);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmUserCodeGet), 0u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmUserCodeDLL), 0u);
  EXPECT_EQ(Text(opt::kdmUserCode), u"2468");
  // With the library and its data, the library's code stands.
  Install();
  SetText(opt::kdmUserCode, u"1357");
  JobCtlSyncUserCode(ctx_);
  EXPECT_EQ(Text(opt::kdmUserCode), u"1357");
  EXPECT_EQ(Asked(u"Set256"), u"KELP");
}

TEST_F(JobControlTest, SavedItemsNeverHoldASecret) {
  SetText(opt::kdmUserCode, u"4711");
  SetText(opt::kdmJOBPassword, u"secret");
  SetText(opt::wdmAuthenticationNetworkKey, u"key");
  JobCtlSaveItems(ctx_, 0x389F);
  // The job's user code is written emptied (the printer's code is kept
  // protected, and the user-code sync hands it on): nothing of it comes back.
  SetText(opt::kdmUserCode, u"9999");
  SetText(opt::kdmJOBPassword, u"");
  SetText(opt::wdmAuthenticationNetworkKey, u"");
  JobCtlLoadSavedItems(ctx_, 0x389F);
  EXPECT_EQ(Text(opt::kdmUserCode), u"");
  {
    std::u16string n = u"kdmUserCode";
    DWORD type = 0, needed = 0;
    BYTE data[64] = {};
    ASSERT_EQ(GetPrinterDataW(printer_, n.data(), &type, data, sizeof data, &needed), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), needed), std::string(needed, '\0'));
  }
  EXPECT_EQ(Text(opt::kdmJOBPassword), u"");
  EXPECT_EQ(Text(opt::wdmAuthenticationNetworkKey), u"");
  for (const char16_t* name : {u"kdmJOBPassword", u"wdmAuthenticationNetworkKey"}) {
    std::u16string n = name;
    DWORD type = 0, needed = 0;
    BYTE data[64];
    EXPECT_NE(GetPrinterDataW(printer_, n.data(), &type, data, sizeof data, &needed), 0u);
  }
}

}  // namespace
}  // namespace kelptest
