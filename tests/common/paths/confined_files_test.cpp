// File work in folders users may write to, judged by the handles: paths that
// leave their folder, links planted in a copy's target, in the folders on its
// way, in the folder itself, in a tree being removed and among the entries
// being secured. Nothing behind a link is written, deleted or re-secured.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/paths/confined_files.h"
#include "common/paths/folder_security.h"
#include "platform/sandbox.h"
#include "tests/support/install_fixture.h"
#include "tests/support/sandbox_test.h"

namespace {

namespace fs = std::filesystem;
using kelptest::W;

// Runs the confined copy, delete, remove and folder security functions against a sandboxed C:
// drive on which links have been planted. Each test starts with the folder C:\root, in which the
// work is allowed, and C:\outside with a file that reads "precious". Links are made as symbolic
// links on the host, for files and folders alike. After an operation the tests check its result,
// and then that the file or the recorded security behind the link is unchanged.
class ConfinedFilesTest : public kelptest::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // Parents come before their children, because CreateDirectoryW makes only the last folder of a
    // path.
    for (const char16_t* folder : {u"C:\\root", u"C:\\root\\sub", u"C:\\outside", u"C:\\source"})
      ASSERT_TRUE(CreateDirectoryW(W(folder), nullptr));
    Write(u"C:\\outside\\victim.txt", "precious");
    Write(u"C:\\source\\new.txt", "installed");
  }

 public:
  // The helpers are public because the lambdas of the copy test reach the fixture through a
  // ConfinedFilesTest reference, which protected access doesn't permit.
  fs::path Host(const std::u16string& p) { return kelp::sandbox::HostPath(p); }
  void Write(const std::u16string& path, const std::string& text) {
    HANDLE h = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // ASSERT_NE returns from the enclosing function, which is why this helper has to return void.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    CloseHandle(h);
  }
  // A link named `link` (Windows path) to the host folder or file `target`.
  void Link(const std::u16string& link, const std::u16string& target) {
    // Only the parent folder is mapped to the host, and the last component is appended as it
    // stands. It is narrowed character by character, so link names must be ASCII.
    fs::path where = fs::path(Host(link.substr(0, link.rfind(u'\\')))) /
                     std::string(link.begin() + static_cast<long>(link.rfind(u'\\')) + 1, link.end());
    fs::create_symlink(Host(target), where);
  }
  std::string Victim() { return FileText(u"C:\\outside\\victim.txt"); }
};

TEST(ConfinedPathTest, APathIsInsideItsFolderOnlyByPlainComponents) {
  // No folder is created for these cases, so the answers rest on the spelling of the paths. Case
  // doesn't matter and a trailing backslash on the folder is accepted, but the folder itself isn't
  // inside itself. C:\_kelpx\a shows that a common prefix is not enough: the match must end at a
  // separator.
  struct Case {
    const char16_t* folder;
    const char16_t* path;
    bool inside;
  } cases[] = {
      {u"C:\\_kelp", u"C:\\_kelp\\KC52M310.ini", true},
      {u"C:\\_kelp\\", u"C:\\_kelp\\a\\b.ksd", true},
      {u"C:\\_kelp", u"c:\\_KELP\\A.INI", true},
      {u"C:\\", u"C:\\x.txt", true},
      {u"C:\\_kelp", u"C:\\_kelp", false},
      {u"C:\\_kelp", u"C:\\_kelp\\", false},
      {u"C:\\_kelp", u"C:\\_kelpx\\a", false},
      {u"C:\\_kelp", u"C:\\_kelp\\..\\Windows\\win.ini", false},
      {u"C:\\_kelp", u"C:\\_kelp\\.\\a", false},
      {u"C:\\_kelp", u"C:\\_kelp\\a\\\\b", false},
      {u"C:\\_kelp", u"C:\\_kelp\\D:x", false},
      {u"C:\\_kelp", u"C:\\_kelp\\a/../../x", false},
      {u"C:\\_kelp", u"C:\\_kelp\\*.ini", false},
      {u"_kelp", u"_kelp\\a", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PathIsInsideFolder(W(c.folder), W(c.path)) != FALSE, c.inside)
        << kelptest::N(W(c.folder)) << " / " << kelptest::N(W(c.path));
}

TEST_F(ConfinedFilesTest, ACopyReplacesWhatIsInTheTargetsPlaceAndNeverWritesThroughALink) {
  struct Case {
    const char* name;
    std::function<void(ConfinedFilesTest&)> plant;
    const char16_t* source;
    const char16_t* target;
    // A link in the target's own place doesn't stop the copy, since the link is replaced. A link
    // as the source or as a folder on the way does.
    bool copied;
  } cases[] = {
      {"plain", [](ConfinedFilesTest&) {}, u"C:\\source\\new.txt", u"C:\\root\\sub\\new.txt", true},
      {"link in the target's place",
       [](ConfinedFilesTest& t) { t.Link(u"C:\\root\\sub\\new.txt", u"C:\\outside\\victim.txt"); },
       u"C:\\source\\new.txt", u"C:\\root\\sub\\new.txt", true},
      {"link under the new file's name",
       [](ConfinedFilesTest& t) { t.Link(u"C:\\root\\sub\\new.txt~", u"C:\\outside\\victim.txt"); },
       u"C:\\source\\new.txt", u"C:\\root\\sub\\new.txt", true},
      {"folder on the way is a junction",
       [](ConfinedFilesTest& t) { t.Link(u"C:\\root\\away", u"C:\\outside"); }, u"C:\\source\\new.txt",
       u"C:\\root\\away\\victim.txt", false},
      {"source is a link",
       [](ConfinedFilesTest& t) { t.Link(u"C:\\source\\linked.txt", u"C:\\outside\\victim.txt"); },
       u"C:\\source\\linked.txt", u"C:\\root\\linked.txt", false},
      {"target climbs out", [](ConfinedFilesTest&) {}, u"C:\\source\\new.txt",
       u"C:\\root\\..\\outside\\victim.txt", false},
      {"target is another folder", [](ConfinedFilesTest&) {}, u"C:\\source\\new.txt",
       u"C:\\outside\\victim.txt", false},
      {"missing folder on the way", [](ConfinedFilesTest&) {}, u"C:\\source\\new.txt",
       u"C:\\root\\none\\new.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.plant(*this);
    EXPECT_EQ(PathConfinedCopyFile(W(c.source), W(c.target), TEXT("C:\\root")) != FALSE, c.copied);
    EXPECT_EQ(Victim(), "precious");
    if (c.copied) {
      EXPECT_EQ(FileText(c.target), "installed");
      // Reading the text follows links, so it can't tell a new file from a link to one. This check
      // shows that the target is a file of its own.
      EXPECT_FALSE(fs::is_symlink(Host(c.target)));
      for (const auto& e : fs::directory_iterator(fs::path(Host(c.target)).parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << "the new file left behind";
    }
    // remove_all deletes links without following them, so the victim survives the cleanup. The
    // next case then starts without the links planted below C:\root.
    fs::remove_all(Host(u"C:\\root"));
    ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\root"), nullptr));
    ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\root\\sub"), nullptr));
  }
  // A root that is itself a link confines nothing.
  fs::remove_all(Host(u"C:\\root"));
  Link(u"C:\\root", u"C:\\outside");
  // The target lies below the root by its spelling, so the refusal has to come from the root being
  // a link.
  EXPECT_FALSE(
      PathConfinedCopyFile(TEXT("C:\\source\\new.txt"), TEXT("C:\\root\\victim.txt"), TEXT("C:\\root")));
  EXPECT_EQ(Victim(), "precious");
}

TEST_F(ConfinedFilesTest, RemovingATreeRemovesLinksAsLinksAndNothingBehindThem) {
  Write(u"C:\\root\\a.ini", "a");
  Write(u"C:\\root\\sub\\b.ini", "b");
  Link(u"C:\\root\\to-folder", u"C:\\outside");
  Link(u"C:\\root\\sub\\to-file", u"C:\\outside\\victim.txt");
  // The tree holds a link to a folder at the top and one to a file a level down, so both kinds are
  // met on the way. Following either would reach the victim.
  EXPECT_TRUE(PathConfinedRemoveTree(TEXT("C:\\root")));
  EXPECT_FALSE(fs::exists(Host(u"C:\\root")));
  EXPECT_EQ(Victim(), "precious");
  // A folder that is itself a junction goes as the junction.
  Link(u"C:\\junction", u"C:\\outside");
  EXPECT_TRUE(SysRemoveTree(TEXT("C:\\junction")));
  EXPECT_EQ(Victim(), "precious");
  // Checked apart from the file, since the emptied folder itself could have been removed as well.
  EXPECT_TRUE(fs::exists(Host(u"C:\\outside")));
  // A file deleted inside its folder: a link in its place goes as the link.
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\root"), nullptr));
  Link(u"C:\\root\\x.ksr", u"C:\\outside\\victim.txt");
  EXPECT_TRUE(PathConfinedDeleteFile(TEXT("C:\\root\\x.ksr"), TEXT("C:\\root")));
  EXPECT_EQ(Victim(), "precious");
  // The target is an ordinary file, and the delete is refused because it isn't inside the given
  // folder.
  EXPECT_FALSE(PathConfinedDeleteFile(TEXT("C:\\outside\\victim.txt"), TEXT("C:\\root")));
  EXPECT_EQ(Victim(), "precious");
}

TEST_F(ConfinedFilesTest, SecuringAFolderLeavesLinksAndSharedFilesAlone) {
  Write(u"C:\\root\\plain.ini", "p");
  Write(u"C:\\outside\\shared.txt", "s");
  // A hard link is a second name for the same file, so securing hard.ini would change shared.txt
  // too. Unlike a symbolic link it has no target to look at.
  fs::create_hard_link(Host(u"C:\\outside\\shared.txt"), fs::path(Host(u"C:\\root")) / "hard.ini");
  Link(u"C:\\root\\soft.ini", u"C:\\outside\\victim.txt");
  ASSERT_TRUE(SysSetFolderDacl(TEXT("C:\\root"), 0));
  EXPECT_FALSE(kelp::sandbox::RecordedSecurity(u"C:\\root").empty());
  EXPECT_FALSE(kelp::sandbox::RecordedSecurity(u"C:\\root\\plain.ini").empty());
  // Empty means that no security was set through this name. The outside names are checked as well,
  // because a change made through a link could be recorded there.
  EXPECT_TRUE(kelp::sandbox::RecordedSecurity(u"C:\\root\\hard.ini").empty());
  EXPECT_TRUE(kelp::sandbox::RecordedSecurity(u"C:\\outside\\shared.txt").empty());
  EXPECT_TRUE(kelp::sandbox::RecordedSecurity(u"C:\\root\\soft.ini").empty());
  EXPECT_TRUE(kelp::sandbox::RecordedSecurity(u"C:\\outside\\victim.txt").empty());
  // A folder that is a link is not secured at all.
  Link(u"C:\\linked", u"C:\\outside");
  EXPECT_FALSE(SysSetFolderOwnerAdmins(TEXT("C:\\linked"), 0));
  EXPECT_TRUE(kelp::sandbox::RecordedSecurity(u"C:\\outside").empty());
}

}  // namespace
