// The machine and per-user data folders: the three rules, the folder a
// server names for its connections, and creating the folder with its owner
// and access list.
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/paths/data_folder.h"
#include "common/paths/printer_data.h"
#include "common/sys/path_join.h"
#include "tests/common/storage/storage_fixture.h"

namespace {

using storagetest::StorageTest;
using DataFolderTest = StorageTest;

// Pasting the u prefix makes this work on string literals only; the cast then presents the UTF-16
// text as the WCHAR the API takes.
#define W(x) reinterpret_cast<const WCHAR*>(u##x)

std::u16string S(const WCHAR* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }

// The size counts bytes and includes the terminator: D:\drv is 6 characters, so (6 + 1) * 2 = 14
// bytes. SetPrinterValue receives the value as such raw bytes.
std::string Utf16Bytes(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2);
}

// A failed ASSERT leaves only this helper, not the calling test, which then runs on without the
// registry value.
void SetMachineFolder(const std::u16string& folder) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, W("SOFTWARE\\ORLIX\\KelpDrv"), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, W("_KELPDirectory"), 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                           static_cast<DWORD>((folder.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(DataFolderTest, DefaultFolderAndTheModelIniJoin) {
  WCHAR buffer[kPathBuffer];
  // The return value counts characters without the terminator: C:\_kelp is 8.
  EXPECT_EQ(SysGetDefaultDataFolder(buffer, kPathBuffer), 8u);
  EXPECT_EQ(S(buffer), u"C:\\_kelp");
  EXPECT_EQ(SysGetDataFolderForPrinter(buffer, kPathBuffer, printer_), 8u);
  EXPECT_EQ(S(buffer), u"C:\\_kelp");
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  SysJoinDataFolder(buffer, kPathBuffer, W("KC52M310.ini"), ctx);
  EXPECT_EQ(S(buffer), u"C:\\_kelp\\KC52M310.ini");
  // Too small for the folder: empty.
  EXPECT_EQ(SysGetDataFolder(buffer, 8, ctx), 0u);
  // The path needs 9 units with its terminator, so a capacity of 8 gives length 0 and an empty
  // string, never a cut path.
  EXPECT_EQ(buffer[0], 0);
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

TEST_F(DataFolderTest, RulesInOrder) {
  struct Case {
    const char* what;
    bool connection;
    std::u16string client;    // printer data "_KELPDirectoryClient"
    std::u16string registry;  // "_KELPDirectory"
    std::u16string expected;
  };
  // 3 + 217 = 220 characters. With no registry value set in that case, the refusal shows as the
  // default folder.
  const std::u16string tooLong = u"C:\\" + std::u16string(217, u'x');
  // An accepted client folder gets \_kelp appended, but under the user profile _kelp goes before
  // the rest of the path. The system root climb resolves to the existing C:\Windows\shared and is
  // still refused, so the ".." itself rules it out.
  const Case cases[] = {
      {"registry for a local printer", false, u"D:\\drv", u"E:\\data", u"E:\\data"},
      {"client folder for a connection", true, u"D:\\drv", u"E:\\data", u"D:\\drv\\_kelp"},
      {"client folder with a backslash", true, u"D:\\drv\\", u"", u"D:\\drv\\_kelp"},
      {"system root macro", true, u"%systemroot%\\shared", u"", u"C:\\Windows\\shared\\_kelp"},
      {"missing folder falls through", true, u"%SYSTEMROOT%\\none", u"E:\\data", u"E:\\data"},
      {"220 characters are too long", true, tooLong, u"", u"C:\\_kelp"},
      {"user profile macro", true, u"%USERPROFILE%\\sub", u"", u"C:\\Users\\KelpUser\\_kelp\\sub"},
      {"climbing out of the system root", true, u"%SYSTEMROOT%\\..\\Windows\\shared", u"E:\\data",
       u"E:\\data"},
      {"climbing out of the user's folder", true, u"%USERPROFILE%\\sub\\..\\..\\x", u"E:\\data", u"E:\\data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The keep files make the client folders exist; %SYSTEMROOT%\none is left out on purpose, to
    // reach the fall-through.
    PutFile(u"C:\\Windows\\shared\\keep", "");
    PutFile(u"D:\\drv\\keep", "");
    if (c.connection) UseConnection();
    // An empty string in the table means the value is not set at all, not that it is set empty.
    if (!c.client.empty()) SetPrinterValue(u"_KELPDirectoryClient", Utf16Bytes(c.client), REG_SZ);
    if (!c.registry.empty()) SetMachineFolder(c.registry);
    WCHAR buffer[kPathBuffer];
    UINT n = SysGetDataFolderOfPrinter(buffer, kPathBuffer, printer_);
    EXPECT_EQ(S(buffer), c.expected);
    EXPECT_EQ(n, c.expected.size());
    // Each case needs a fresh fixture: an E:\data left over from the fifth case would replace the
    // default the sixth expects. The last SetUp leaves a live fixture for the framework's own
    // TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(DataFolderTest, CreatedHiddenWithOwnerAndAccessList) {
  ASSERT_EQ(SysCreateDataFolder(printer_), 1);
  DWORD attributes = GetFileAttributesW(W("C:\\_kelp"));
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  // Comparing the whole string also fixes the order of the entries and rules out an additional
  // one.
  EXPECT_EQ(
      kelp::sandbox::RecordedSecurity(u"C:\\_kelp"),
      "O:S-1-5-32-544D:(A;0x3;0x1301bf;S-1-5-11)(A;0x3;0x1f01ff;S-1-5-32-544)(A;0x3;0x1f01ff;S-1-5-18)");
  // An existing folder counts as created.
  EXPECT_EQ(SysCreateDataFolder(printer_), 1);
  EXPECT_EQ(SysRemoveDefaultDataFolder(), 1);
  EXPECT_FALSE(Exists(u"C:\\_kelp"));
}

// Creating the folder is securing it: a caller that cannot give the folder
// its owner (no administrator) or its access list is told so.
TEST_F(DataFolderTest, AFolderThatCannotBeSecuredIsReported) {
  // RemoveDirectoryW fails on a missing or non-empty folder, so the fixture must have supplied an
  // empty one.
  ASSERT_TRUE(RemoveDirectoryW(W("C:\\_kelp")));
  kelp::sandbox::ImpersonateOnThread(u"bob", false);
  EXPECT_EQ(SysCreateDataFolder(printer_), 0);
  kelp::sandbox::StopImpersonationOnThread();
  EXPECT_EQ(kelp::sandbox::RecordedSecurity(u"C:\\_kelp").find("O:S-1-5-32-544"), std::string::npos);
  EXPECT_EQ(SysCreateDataFolder(printer_), 1) << "an administrator secures the folder that is there";
  EXPECT_NE(kelp::sandbox::RecordedSecurity(u"C:\\_kelp").find("O:S-1-5-32-544"), std::string::npos);
  // The folder already has its owner and list here, so a result of 0 shows that they are applied
  // again on every call, not taken as given.
  kelp::sandbox::FailCall("SetSecurityInfo", ERROR_ACCESS_DENIED);
  EXPECT_EQ(SysCreateDataFolder(printer_), 0);
  kelp::sandbox::ClearCallFailures();
}

TEST_F(DataFolderTest, ALinkInThePlaceOfTheFolderIsNotUsed) {
  PutFile(u"C:\\Windows\\system32\\config\\keep", "k");
  // symlink fails when the name is taken, so the real folder has to go first.
  ASSERT_TRUE(RemoveDirectoryW(W("C:\\_kelp")));
  ASSERT_EQ(::symlink(Host(u"C:\\Windows\\system32\\config").c_str(), (Host(u"C:\\") + "/_kelp").c_str()), 0);
  EXPECT_EQ(SysCreateDataFolder(printer_), 0);
  EXPECT_EQ(kelp::sandbox::RecordedSecurity(u"C:\\Windows\\system32\\config"), "");
  // Following the link would have hidden the target. A failed query returns all bits set, so a
  // missing target fails this check too.
  EXPECT_EQ(GetFileAttributesW(W("C:\\Windows\\system32\\config")) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

}  // namespace
