// The job-control library of the sample install (standins/job_store) as the
// driver's clients use it: a user's texts for a printer outlive the library's
// unload (another process of the same user finds them), another user finds
// none, no file holds a text in the clear, and a text is gone from the store
// once it is replaced, declared invalid or its printer is deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/plugins/job_control_ops.h"
#include "tests/support/build_paths.h"
#include "tests/support/sandbox_test.h"

namespace kelptest {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kLibrary[] = u"C:\\Windows\\system32\\ORXJC64.DLL";
constexpr DWORD kPassword = 3, kUserId = 4, kOwner = 2;

class JobStoreTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    std::error_code ec;
    ASSERT_TRUE(fs::copy_file(fs::path(BinaryDir()) / "standins" / "job_store" / "ORXJC64.so", Host(kLibrary),
                              fs::copy_options::overwrite_existing, ec))
        << ec.message();
  }
  void TearDown() override {
    Unload();
    kelp::sandbox::SetUser(u"KelpUser", true);
    SandboxTest::TearDown();
  }

  // The library loaded (as each exchange of the driver loads it) and the
  // printer opened.
  const JobCtlOps* Load(const char16_t* printer = u"KELP Sample") {
    module_ = LoadLibraryW(kLibrary);
    if (!module_) return nullptr;
    JobCtlGetInterfaceFn get = nullptr;
    JobCtlDisposeInterfaceFn dispose = nullptr;
    if (!PlugJobControlEntries(module_, &get, &dispose)) return nullptr;
    const void* table = nullptr;
    if (get(517, &table) != 0) return nullptr;
    ops_ = static_cast<const JobCtlOps*>(table);
    handle_ = nullptr;
    if (ops_->open(reinterpret_cast<const WCHAR*>(printer), &handle_) != 0) return nullptr;
    return ops_;
  }
  void Unload() {
    if (ops_ && handle_) ops_->close(handle_);
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    ops_ = nullptr;
    handle_ = nullptr;
  }
  DWORD Set(DWORD item, const std::u16string& text) {
    return ops_->setItem(handle_, item, 1, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
  }
  // The item's text; "(none)" when the library has none.
  std::u16string Get(DWORD item) {
    DWORD needed = 0, attributes = 0;
    ops_->getItemAttributes(handle_, item, &attributes);
    if (ops_->getItem(handle_, item, 1, nullptr, 0, &needed) == 13) return attributes ? u"(attr)" : u"(none)";
    std::u16string text(needed / 2, u'\0');
    if (ops_->getItem(handle_, item, 1, text.data(), needed, &needed) != 0 || !attributes) return u"(bad)";
    return text.c_str();
  }
  // The files of the sandbox that hold `text` as 8-bit or UTF-16 text.
  std::string FilesHolding(const std::string& text) const {
    std::string wide, found;
    for (char c : text) wide.append({c, '\0'});
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      std::ifstream in(it->path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.find(text) != std::string::npos || bytes.find(wide) != std::string::npos)
        found += it->path().string() + "\n";
    }
    return found;
  }

  HMODULE module_ = nullptr;
  const JobCtlOps* ops_ = nullptr;
  void* handle_ = nullptr;
};

TEST_F(JobStoreTest, AUsersTextsOutliveTheLibraryForHimAloneAndNeverInTheClear) {
  ASSERT_NE(Load(), nullptr);
  EXPECT_EQ(Set(kPassword, u"86420135"), 0u);
  EXPECT_EQ(Set(kUserId, u"alice"), 0u);
  Unload();

  ASSERT_NE(Load(u"kelp sample"), nullptr) << "the printer's name in another case";
  EXPECT_EQ(Get(kPassword), u"86420135");
  EXPECT_EQ(Get(kUserId), u"alice");
  EXPECT_EQ(Get(kOwner), u"(none)");
  Unload();
  ASSERT_NE(Load(u"Another Printer"), nullptr);
  EXPECT_EQ(Get(kPassword), u"(none)") << "another printer";
  Unload();
  // The longest name the spooler gives a printer, with brackets in it.
  const std::u16string longest = u"[A]" + std::u16string(217, u'x');
  ASSERT_NE(Load(longest.c_str()), nullptr);
  EXPECT_EQ(Set(kPassword, u"11223344"), 0u);
  Unload();
  ASSERT_NE(Load(longest.c_str()), nullptr);
  EXPECT_EQ(Get(kPassword), u"11223344") << "a long name";
  Unload();

  kelp::sandbox::SetUser(u"bob", false);
  ASSERT_NE(Load(), nullptr);
  EXPECT_EQ(Get(kPassword), u"(none)") << "another user";
  EXPECT_EQ(Set(kPassword, u"13572468"), 0u);
  Unload();
  kelp::sandbox::SetUser(u"KelpUser", true);
  ASSERT_NE(Load(), nullptr);
  EXPECT_EQ(Get(kPassword), u"86420135") << "his text is his own";
  Unload();

  for (const char* text : {"86420135", "13572468", "alice", "11223344"})
    EXPECT_EQ(FilesHolding(text), "") << text;
}

// Replaced, emptied, declared invalid, the printer deleted: each text is gone
// from the store, and the store's file keeps nothing of it.
TEST_F(JobStoreTest, ATextIsGoneOnceReplacedEmptiedDeclaredInvalidOrItsPrinterDeleted) {
  ASSERT_NE(Load(), nullptr);
  ASSERT_EQ(Set(kPassword, u"86420135"), 0u);
  ASSERT_EQ(Set(kUserId, u"alice"), 0u);
  ASSERT_EQ(Set(kOwner, u"Alice Smith"), 0u);
  const std::string file = Host(u"C:\\Users\\KelpUser\\AppData\\Local\\ORLIX\\JobControl.ini");
  ASSERT_TRUE(fs::exists(file));
  auto bytes = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string before = bytes();

  ASSERT_EQ(Set(kPassword, u"24681357"), 0u);
  EXPECT_EQ(Get(kPassword), u"24681357") << "replaced";
  ASSERT_EQ(Set(kUserId, u""), 0u);
  EXPECT_EQ(Get(kUserId), u"(none)") << "emptied";
  EXPECT_EQ(ops_->notify(handle_, kOwner), 0u);
  EXPECT_EQ(Get(kOwner), u"(none)") << "declared invalid";
  // Nothing of the texts as they were is left in the file: each value
  // written before is gone.
  const std::string after = bytes();
  for (size_t at = before.find("={P}"); at != std::string::npos; at = before.find("={P}", at + 1)) {
    const std::string blob = before.substr(at + 1, before.find_first_of("\r\n", at) - at - 1);
    EXPECT_EQ(after.find(blob), std::string::npos) << "an earlier value is still in the store";
  }

  EXPECT_EQ(ops_->notify(handle_, 256), 0u);
  EXPECT_EQ(Get(kPassword), u"(none)") << "the printer deleted";
  EXPECT_EQ(bytes().find("{P}"), std::string::npos) << bytes();
}

// A plain text someone put into the store's file, and a damaged protected
// one, are no texts of the user's.
TEST_F(JobStoreTest, OnlyTheUsersOwnProtectedFormIsTakenBack) {
  ASSERT_NE(Load(), nullptr);
  ASSERT_EQ(Set(kPassword, u"86420135"), 0u);
  const std::u16string store = u"C:\\Users\\KelpUser\\AppData\\Local\\ORLIX\\JobControl.ini";
  WCHAR section[64] = {};
  ASSERT_GT(GetPrivateProfileSectionNamesW(section, 64, reinterpret_cast<const WCHAR*>(store.c_str())), 0u);
  WCHAR stored[2100] = {};
  GetPrivateProfileStringW(section, u"3", u"", stored, 2100, reinterpret_cast<const WCHAR*>(store.c_str()));
  std::u16string damaged = reinterpret_cast<const char16_t*>(stored);
  ASSERT_GT(damaged.size(), 10u);
  damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == u'0' ? u'1' : u'0';
  WritePrivateProfileStringW(section, u"3", reinterpret_cast<const WCHAR*>(damaged.c_str()),
                             reinterpret_cast<const WCHAR*>(store.c_str()));
  WritePrivateProfileStringW(section, u"4", u"mallory", reinterpret_cast<const WCHAR*>(store.c_str()));
  EXPECT_EQ(Get(kPassword), u"(none)") << "damaged";
  EXPECT_EQ(Get(kUserId), u"(none)") << "plain";
}

}  // namespace
}  // namespace kelptest
