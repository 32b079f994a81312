// Names and paths of the driver's files, and the print-notification probe
// through the stand-in of its module.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/names/companion_install.h"
#include "common/names/driver_files.h"
#include "common/names/print_notification.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"
#include "tests/common/storage/storage_fixture.h"
#include "tests/support/build_paths.h"

namespace {

using storagetest::StorageTest;
using DriverFilesTest = StorageTest;

// Pastes the u prefix onto a literal, so it takes string literals only; the cast relies on WCHAR
// being a 16-bit unit.
#define W(x) reinterpret_cast<const WCHAR*>(u##x)

// Copies the text so that EXPECT_EQ compares characters and not pointers; text must not be null.
std::u16string S(const WCHAR* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }
// Cuts each 16-bit unit to a char, which keeps ASCII only; it serves the failure messages.
std::string Narrow(const WCHAR* text) {
  const std::u16string s = S(text);
  return std::string(s.begin(), s.end());
}

int WINAPI TerminalServerYes() { return 1; }

TEST_F(DriverFilesTest, DriverDirectoryAndIniPaths) {
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  const std::u16string dir = S(CtxGetDriverDir(ctx));
  ASSERT_FALSE(dir.empty());
  // The expected paths below append a file name directly to dir, so the closing backslash is part
  // of the contract.
  EXPECT_EQ(dir.back(), u'\\');
  EXPECT_EQ(S(CtxGetDriverIniPath(ctx)), dir + u"KC52M312.ini");
  EXPECT_EQ(S(CtxGetInstallIniPath(ctx)), dir + u"KCINST.INI");
  EXPECT_EQ(S(CtxGetModelIniPath(ctx)), u"C:\\_kelp\\KC52M310.ini");
  WCHAR buffer[kPathBuffer];
  // The third argument picks the folder: 0 gives the machine's copy, the same path the context
  // returned above, and 1 gives the copy under the user's profile.
  ASSERT_EQ(SysBuildModelIniPath(buffer, nullptr, 0, printer_), 1);
  EXPECT_EQ(S(buffer), u"C:\\_kelp\\KC52M310.ini");
  ASSERT_EQ(SysBuildModelIniPath(buffer, nullptr, 1, printer_), 1);
  EXPECT_EQ(S(buffer), u"C:\\Users\\KelpUser\\_kelp\\KC52M310.ini");
  SysJoinDriverDir(buffer, kPathBuffer, W("KC10T520.dll"), printer_);
  EXPECT_EQ(S(buffer), dir + u"KC10T520.dll");
  EXPECT_EQ(S(CtxGetPrinterSection(ctx)), u"Office [A]");
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

TEST_F(DriverFilesTest, TerminalServerPutsTheModelIniInTheUsersFolder) {
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  kelp::sandbox::RegisterModule(
      u"KC10T520.dll", {{"_IsTSE_WMICOM_KELP_Printer_Driver", reinterpret_cast<void*>(TerminalServerYes)}});
  // Drops what was cached about the system, so that the path below is worked out with the module
  // just registered.
  SysResetCachedOsFacts();
  EXPECT_EQ(S(CtxGetModelIniPath(ctx)), u"C:\\Users\\KelpUser\\_kelp\\KC52M310.ini");
  // An install works on the machine's copy.
  ctx->work->kind |= kCtxKindInstalling;
  // The same context gave the user's path a moment ago, so the kind bit has to be honoured on
  // later calls too, not just on the first.
  EXPECT_EQ(S(CtxGetModelIniPath(ctx)), u"C:\\_kelp\\KC52M310.ini");
  // Unregistering alone is not enough: the cached facts must go as well, or the terminal-server
  // answer could reach later tests.
  kelp::sandbox::UnregisterModule(u"KC10T520.dll");
  SysResetCachedOsFacts();
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

// Companion files go from the driver directory into the system folder by
// their bare names only: a name read from the driver's INI that names
// another folder installs nothing, here or there.
TEST_F(DriverFilesTest, CompanionFilesInstallByBareNamesOnly) {
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  const std::u16string dir = S(CtxGetDriverDir(ctx));
  WCHAR system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  PutFile(dir + u"tool.dll", "tool");
  EXPECT_EQ(SysInstallToSystemDir(ctx, W("tool.dll"), nullptr, 1), 1);
  EXPECT_TRUE(Exists(S(system) + u"\\tool.dll"));
  // The first three rows have a bad target name and no source; the last two have a bare target but
  // a source that names a folder or drive, so both arguments must be checked.
  const struct {
    const WCHAR* name;
    const WCHAR* source;
  } refused[] = {
      {W("..\\tool.dll"), nullptr},      {W("sub\\tool.dll"), nullptr},     {W("C:tool.dll"), nullptr},
      {W("new.dll"), W("..\\tool.dll")}, {W("new.dll"), W("C:\\tool.dll")},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(SysInstallToSystemDir(ctx, r.name, r.source, 0), 0) << Narrow(r.name);
    EXPECT_EQ(SysInstallFile(ctx, r.name, r.source, 0), 0) << Narrow(r.name);
  }
  // new.dll is the target of the rows with a bad source, and C:\Windows\tool.dll is where
  // "..\tool.dll" would land from the system folder.
  EXPECT_FALSE(Exists(S(system) + u"\\new.dll"));
  EXPECT_FALSE(Exists(u"C:\\Windows\\tool.dll"));
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

TEST(ResourceNames, LanguageAndNeutralLibraries) {
  WCHAR path[kPathBuffer];
  ASSERT_TRUE(NameMakeUiResPath(path, W("C:\\drv\\"), W("KC52U1EN.DLL"), W("fr")));
  // The two letters before the extension are the language: EN becomes fr and the rest of the name
  // stays.
  EXPECT_EQ(S(path), u"C:\\drv\\KC52U1fr.DLL");
  ASSERT_TRUE(NameMakeNeutralResPath(path, W("C:\\drv\\"), W("KC52U1EN.DLL")));
  // The neutral name changes in two places, U to C and EN to XX.
  EXPECT_EQ(S(path), u"C:\\drv\\KC52C1XX.DLL");
  EXPECT_TRUE(NameIsJapaneseResPath(W("C:\\drv\\KC52U1jp.DLL")));
  EXPECT_TRUE(NameIsJapaneseResPath(W("C:\\drv\\KC52U1JP.DLL")));
  EXPECT_FALSE(NameIsJapaneseResPath(W("C:\\drv\\KC52U1EN.DLL")));
  // A name from the description or from printer data is a bare file name.
  EXPECT_FALSE(NameMakeUiResPath(path, W("C:\\drv\\"), W("..\\..\\x\\KC52U1EN.DLL"), W("fr")));
  // The buffer still held the neutral path from above, so a leading 0 shows that a refusal empties
  // it.
  EXPECT_EQ(path[0], 0);
  ASSERT_TRUE(NameMakeHelpFilePath(path, W("C:\\drv\\"), W("KC52H1EN.HLP"), W("C:\\drv\\KC52U1fr.DLL")));
  EXPECT_EQ(S(path), u"C:\\drv\\KC52H1EN.HLP");
  // A stored help name that has a folder, is empty or is null does not fail the call; the name is
  // then built from the resource library's, with the extension hlp.
  for (const WCHAR* stored :
       {W("C:\\evil\\x.hlp"), W("..\\x.hlp"), W(""), static_cast<const WCHAR*>(nullptr)}) {
    ASSERT_TRUE(NameMakeHelpFilePath(path, W("C:\\drv\\"), stored, W("C:\\drv\\KC52U1fr.DLL")));
    EXPECT_EQ(S(path), u"C:\\drv\\KC52U1fr.hlp");
  }
}

// The probe's answers come from QMPNInf.ini beside the stand-in.
class ProbeTest : public StorageTest {
 protected:
  // copy_file does not overwrite by default and throws if the target exists, so the module can be
  // installed once per fresh sandbox.
  void InstallModule() {
    std::filesystem::copy_file(kelptest::BinaryDir() + "/standins/QMPNInf.so",
                               Host(u"C:\\Windows\\system32") + "/QMPNInf.dll");
  }
  void Answer(const char* text) { PutFile(u"C:\\Windows\\system32\\QMPNInf.ini", text); }
};

TEST_F(ProbeTest, SupportAndSwitchBits) {
  struct Case {
    const char* what;
    bool module;
    const char* answers;
    DWORD flags;
    UINT64 support[2];
    UINT64 value[2];  // 530 and 531; they start as 1 and 0
  };
  // Bit 0 of Capability goes to 562 and bit 1 to 563; Value maps the same way to 530 and 531. With
  // Capability=3 and Value=2 the support pair is 1, 1 and the values become 0, 1. A nonzero result
  // or flag 1 leaves the values at 1, 0.
  const Case cases[] = {
      {"no module", false, "", 0, {0, 0}, {1, 0}},
      {"capability fails", true, "[Answer]\r\nCapabilityResult=5\r\nCapability=3\r\n", 0, {0, 0}, {1, 0}},
      {"both supported, errors on", true, "[Answer]\r\nCapability=3\r\nValue=2\r\n", 0, {1, 1}, {0, 1}},
      {"value not asked", true, "[Answer]\r\nCapability=1\r\nValue=2\r\n", 1, {1, 0}, {1, 0}},
      {"value fails", true, "[Answer]\r\nCapability=2\r\nValueResult=1\r\nValue=3\r\n", 0, {0, 1}, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.module) InstallModule();
    Answer(c.answers);
    DriverContext* ctx = Build();
    ASSERT_NE(ctx, nullptr);
    // Both support options start at 1, so an expected 0 proves that the probe cleared it rather
    // than left it alone.
    OptSetRaw(ctx, 562, 1);
    OptSetRaw(ctx, 563, 1);
    OptSetRaw(ctx, 530, 1);
    OptSetRaw(ctx, 531, 0);
    OptProbePrintNotification(ctx, c.flags);
    EXPECT_EQ(OptGetRaw(ctx, 562), c.support[0]);
    EXPECT_EQ(OptGetRaw(ctx, 563), c.support[1]);
    EXPECT_EQ(OptGetRaw(ctx, 530), c.value[0]);
    EXPECT_EQ(OptGetRaw(ctx, 531), c.value[1]);
    if (c.module) {
      EXPECT_NE(FileText(u"C:\\Windows\\system32\\QMPNInf.ini").find("Printer=Office [A]"),
                std::string::npos);
    }
    CtxReleaseAs(ctx, kCtxReleaseDestroy);
    // Gives the next case a new sandbox without this one's module and answers. The context has to
    // be released first, and the last SetUp is paired with the TearDown that the test framework
    // runs.
    TearDown();
    SetUp();
  }
}

}  // namespace
