// The job's strings from the job-control library at the start of each
// document, as the stream's job text carries them: with the library present,
// absent, failing and answering badly; two users' jobs in one process; a PDEV
// reset in the middle of a document.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/build_paths.h"
#include "tests/support/freed_secrets.h"
#include "tests/support/print_fixture.h"
#include "tools/gdiplay/gdi_player.h"
#include "tools/stream/stream_decoder.h"

namespace kelptest {
namespace {

constexpr char16_t kScript[] = u"C:\\Windows\\system32\\ORXJC64.ini";

const char kThreePages[] =
    "document \"Jobs\"\n"
    "page\n"
    "rect 36 36 100 50\n"
    "page\n"
    "rect 36 36 100 50\n"
    "page\n"
    "rect 36 36 100 50\n";

class JobControlPrintTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    DeleteFileW(kScript);
  }
  void InstallLibrary() {
    namespace fs = std::filesystem;
    std::error_code ec;
    ASSERT_TRUE(fs::copy_file(fs::path(BinaryDir()) / "standins" / "ORXJC64.so", dir_ / "ORXJC64.DLL",
                              fs::copy_options::overwrite_existing, ec))
        << ec.message();
  }
  static void Script(const char16_t* section, const char16_t* key, const char16_t* value) {
    WritePrivateProfileStringW(section, key, value, kScript);
  }
  static std::u16string Asked(const char16_t* key) {
    WCHAR buffer[256] = {};
    GetPrivateProfileStringW(u"Asked", key, u"", buffer, 256, kScript);
    return reinterpret_cast<const char16_t*>(buffer);
  }
  // The job text of each job header in the stream, joined.
  std::string Print(kelpplay::PrintOptions o = {}, const char* script = kThreePages) {
    kelpplay::PageScript s;
    std::string why;
    EXPECT_TRUE(kelpplay::ParsePageScript(script, s, &why)) << why;
    o.printer = kPrintPrinter;
    report_ = kelpplay::PrintScript(s, o);
    EXPECT_TRUE(report_.ok) << report_.error;
    kelpstream::Stream stream = kelpstream::DecodeStream(StreamBytes());
    EXPECT_TRUE(stream.problems.empty());
    std::string all;
    for (const auto& t : stream.jobTexts) all += t;
    return all;
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  kelpplay::PrintReport report_;
};

TEST_F(JobControlPrintTest, TheLibrarysStringsReachTheJobText) {
  InstallLibrary();
  Script(u"Items", u"1", u"4711");
  Script(u"Items", u"4", u"alice");
  Script(u"Items", u"6", u"0123456789");  // the telephone number is never asked
  std::string job = Print();
  EXPECT_NE(job.find("@PJL SET USERCODE = \"4711\""), std::string::npos) << job;
  EXPECT_NE(job.find("@PJL SET USERID = \"alice\""), std::string::npos) << job;
  // Items 1-5, 8, 9-11 asked once on one connection, then released.
  EXPECT_EQ(Asked(u"Gets"), u"1,2,3,4,5,8,9,10,11");
  EXPECT_EQ(Asked(u"Opens"), u"1");
  EXPECT_EQ(Asked(u"Closes"), u"1");
  EXPECT_EQ(Asked(u"Interfaces"), u"517,642");
  EXPECT_EQ(Asked(u"Disposed"), u"2");
  EXPECT_EQ(Asked(u"Printer"), u"KELP Sample");
}

TEST_F(JobControlPrintTest, ThePasswordIsReadThroughTheSecuredInterface) {
  InstallLibrary();
  Script(u"Items", u"9", u"alice");
  Script(u"Items", u"10", u"secret");
  Script(u"Items", u"11", u"key");
  // Without the printer's secure mode the plain connection asks for no
  // credentials; with it the user's credentials go first.
  for (DWORD secure : {0u, 1u}) {
    SCOPED_TRACE(secure);
    WritePrivateProfileStringW(u"Asked", nullptr, nullptr, kScript);
    HANDLE printer = nullptr;
    std::u16string name = kPrintPrinter;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &all));
    std::u16string value = u"AuthenticationSecureMode";
    ASSERT_EQ(SetPrinterDataW(printer, value.data(), REG_DWORD, reinterpret_cast<BYTE*>(&secure), 4), 0u);
    ClosePrinter(printer);
    Print();
    EXPECT_EQ(Asked(u"Credentials"), secure ? u"256" : u"");
    EXPECT_EQ(Asked(u"Interfaces"), u"517,642");
    EXPECT_EQ(Asked(u"Disposed"), u"2");
  }
}

// The authentication password and the network key the library answers pass
// through the rendering library's blocks on their way into the job: every
// block that held one is wiped before it is freed.
TEST_F(JobControlPrintTest, NoFreedBlockKeepsThePasswordOrTheNetworkKey) {
  InstallLibrary();
  Script(u"Items", u"9", u"alice");
  Script(u"Items", u"10", u"Pw4Secret9");
  Script(u"Items", u"11", u"NetKey7731");
  HANDLE printer = nullptr;
  std::u16string name = kPrintPrinter;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &all));
  std::u16string value = u"AuthenticationSecureMode";
  DWORD secure = 1;
  ASSERT_EQ(SetPrinterDataW(printer, value.data(), REG_DWORD, reinterpret_cast<BYTE*>(&secure), 4), 0u);
  ClosePrinter(printer);
  // The driver's blocks: the job-control library's stand-in, in the same
  // process, keeps its scripted answers in C++ strings of its own.
  FreedSecretWatch watch({"Pw4Secret9", "NetKey7731"}, false);
  Print();
  EXPECT_EQ(Asked(u"Credentials"), u"256");
  EXPECT_EQ(watch.found(), 0);
}

TEST_F(JobControlPrintTest, WithoutAWorkingLibraryTheJobPrintsWithoutItsStrings) {
  struct Case {
    const char* what;
    bool installed;
    const char16_t* key;
    const char16_t* value;
  };
  const Case cases[] = {
      {"absent", false, nullptr, nullptr},
      {"no interface", true, u"Interface", u"5"},
      {"no secured interface", true, u"Secure", u"5"},
      {"no data for the printer", true, u"Open", u"536870912"},
      {"a table with an empty slot", true, u"Bad", u"3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir_ / "ORXJC64.DLL");
    DeleteFileW(kScript);
    if (c.installed) InstallLibrary();
    Script(u"Items", u"1", u"4711");
    if (c.key) Script(u"Library", c.key, c.value);
    std::string job = Print();
    EXPECT_EQ(job.find("4711"), std::string::npos);
    EXPECT_EQ(report_.pages, 3);
    EXPECT_EQ(Asked(u"Gets"), u"");
  }
}

TEST_F(JobControlPrintTest, BadAnswersNeverReachTheJobText) {
  InstallLibrary();
  // A user id that would add a line of its own, a document name far beyond
  // its size, and a size answer of 2 GB for every item.
  Script(u"Items", u"1", u"4711");
  Script(u"Items", u"4", u"bob\\r\\n@PJL SET EVIL = 1");
  std::string job = Print();
  EXPECT_EQ(job.find("EVIL"), std::string::npos) << job;
  EXPECT_EQ(job.find("bob"), std::string::npos) << job;
  EXPECT_NE(job.find("USERCODE = \"4711\""), std::string::npos) << job;

  Script(u"Library", u"Bad", u"1");
  job = Print();
  EXPECT_EQ(job.find("4711"), std::string::npos) << job;
  EXPECT_EQ(report_.pages, 3);

  // Texts that fill the buffer with no end are cut to the item's size.
  Script(u"Library", u"Bad", u"2");
  Script(u"Items", u"1", u"12345678901234567890");
  job = Print();
  EXPECT_NE(job.find("USERCODE = \"12345678\""), std::string::npos) << job;
}

TEST_F(JobControlPrintTest, ASecondUsersJobCarriesNothingOfTheFirst) {
  InstallLibrary();
  // The rendering library stays loaded between the jobs, as in a print
  // server's process, so that its context cache lives on.
  HMODULE keep = LoadLibraryW((DriverDir() + u"kelpgr.dll").c_str());
  ASSERT_NE(keep, nullptr);
  Script(u"Items", u"1", u"1111");
  Script(u"Items", u"4", u"alice");
  kelpplay::PrintOptions alice;
  alice.user = u"alice";
  std::string first = Print(alice);
  ASSERT_NE(first.find("USERCODE = \"1111\""), std::string::npos) << first;
  ASSERT_NE(first.find("USERID = \"alice\""), std::string::npos) << first;
  // The library has nothing for bob; the rendering context of alice's job is
  // still in the cache when his job starts.
  DeleteFileW(kScript);
  // His application gives no device mode: only the context's settings count.
  kelpplay::PrintOptions bob;
  bob.user = u"bob";
  bob.withDevmode = false;
  std::string second = Print(bob);
  EXPECT_EQ(second.find("1111"), std::string::npos) << second;
  EXPECT_EQ(second.find("alice"), std::string::npos) << second;
  FreeLibrary(keep);
}

TEST_F(JobControlPrintTest, AResetPdevKeepsTheJobStrings) {
  InstallLibrary();
  Script(u"Items", u"1", u"4711");
  Script(u"Items", u"4", u"carol");
  for (bool raster : {false, true}) {
    SCOPED_TRACE(raster ? "raster" : "vector");
    kelpplay::PrintOptions o;
    o.resetBeforePage = 2;
    if (raster) o.settings = {{"kdmImagePrint", 1}, {"kdmColorProcess", 1}, {"dmColor", 1}};
    std::string job = Print(o);
    ASSERT_EQ(report_.resets, 1);
    EXPECT_EQ(report_.pages, 3);
    EXPECT_EQ(report_.raster, raster);
    // The first page's header and the header after the reset both carry them.
    EXPECT_EQ(Count(job, "@PJL SET USERCODE = \"4711\""), 2u) << job;
    EXPECT_EQ(Count(job, "@PJL SET USERID = \"carol\""), 2u) << job;
    // The library was asked once, at the one start of the document.
    EXPECT_EQ(Asked(u"Opens"), raster ? u"2" : u"1");
  }
}

}  // namespace
}  // namespace kelptest
