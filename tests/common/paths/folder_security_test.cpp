// The data folder's owner and access list, applied to the folder and its
// entries as the flags say, and never through a link planted in the folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/paths/folder_security.h"
#include "platform/sandbox.h"
#include "tests/support/sandbox_test.h"

namespace {

using kelptest::SandboxTest;
using FolderSecurityTest = SandboxTest;

#define W(x) reinterpret_cast<const WCHAR*>(u##x)

// Owner BUILTIN\Administrators; authenticated users modify (0x1301bf),
// administrators and the system full control (0x1f01ff), each inherited by
// files and subfolders (0x3).
constexpr char kOwner[] = "O:S-1-5-32-544";
constexpr char kDacl[] = "D:(A;0x3;0x1301bf;S-1-5-11)(A;0x3;0x1f01ff;S-1-5-32-544)(A;0x3;0x1f01ff;S-1-5-18)";

bool HasDacl(const std::u16string& path) {
  return kelp::sandbox::RecordedSecurity(path).find(kDacl) != std::string::npos;
}
bool HasOwner(const std::u16string& path) {
  return kelp::sandbox::RecordedSecurity(path).find(kOwner) != std::string::npos;
}

class FolderTree : public FolderSecurityTest {
 protected:
  void SetUp() override {
    FolderSecurityTest::SetUp();
    PutFile(u"C:\\_kelp\\a.ini", "a");
    PutFile(u"C:\\_kelp\\sub\\b.kst", "b");
  }
};

TEST_F(FolderTree, FlagsChooseWhatGetsTheAccessList) {
  struct Case {
    DWORD flags;
    bool file;
    bool sub;
    bool deep;
  };
  const Case cases[] = {
      {kApplyPathOnly, false, false, false}, {0, true, false, false},
      {kApplySubfolders, true, true, false}, {kApplySubfolders | kApplyRecurse, true, true, true},
      {kApplyRecurse, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    TearDown();
    SetUp();
    ASSERT_TRUE(SysSetFolderDacl(W("C:\\_kelp"), c.flags));
    EXPECT_TRUE(HasDacl(u"C:\\_kelp"));
    EXPECT_EQ(HasDacl(u"C:\\_kelp\\a.ini"), c.file);
    EXPECT_EQ(HasDacl(u"C:\\_kelp\\sub"), c.sub);
    EXPECT_EQ(HasDacl(u"C:\\_kelp\\sub\\b.kst"), c.deep);
  }
  ASSERT_TRUE(SysSetFolderOwnerAdmins(W("C:\\_kelp"), 0));
  EXPECT_TRUE(HasOwner(u"C:\\_kelp"));
  EXPECT_TRUE(HasOwner(u"C:\\_kelp\\a.ini"));
  EXPECT_FALSE(SysSetFolderDacl(W("C:\\missing"), 0));
}

TEST_F(FolderTree, LinksPlantedInTheFolderAreNotFollowed) {
  // Another user plants links to a file and a folder outside.
  PutFile(u"C:\\Windows\\system32\\victim.dll", "v");
  PutFile(u"C:\\Windows\\victims\\keep.txt", "k");
  ASSERT_EQ(::symlink(Host(u"C:\\Windows\\system32\\victim.dll").c_str(),
                      (Host(u"C:\\_kelp") + "/planted.ini").c_str()),
            0);
  ASSERT_EQ(::symlink(Host(u"C:\\Windows\\victims").c_str(), (Host(u"C:\\_kelp") + "/junction").c_str()), 0);
  EXPECT_TRUE(PathIsLink(W("C:\\_kelp\\planted.ini")));
  EXPECT_TRUE(PathIsLink(W("C:\\_kelp\\junction")));

  ASSERT_TRUE(SysSetFolderDacl(W("C:\\_kelp"), kApplySubfolders | kApplyRecurse));
  ASSERT_TRUE(SysSetFolderOwnerAdmins(W("C:\\_kelp"), kApplySubfolders | kApplyRecurse));
  EXPECT_TRUE(HasDacl(u"C:\\_kelp\\a.ini"));
  for (const char16_t* p :
       {u"C:\\_kelp\\planted.ini", u"C:\\Windows\\system32\\victim.dll", u"C:\\_kelp\\junction",
        u"C:\\Windows\\victims", u"C:\\Windows\\victims\\keep.txt"})
    EXPECT_EQ(kelp::sandbox::RecordedSecurity(p), "")
        << std::string(p, p + std::char_traits<char16_t>::length(p));

  // Removing the tree removes the links, not what they point at.
  ASSERT_TRUE(SysRemoveTree(W("C:\\_kelp")));
  EXPECT_FALSE(Exists(u"C:\\_kelp"));
  EXPECT_EQ(FileText(u"C:\\Windows\\system32\\victim.dll"), "v");
  EXPECT_EQ(FileText(u"C:\\Windows\\victims\\keep.txt"), "k");
}

// Another user swaps a subfolder for a link to a folder outside just when the
// work lists it: the folder being worked on is held, so the swap fails, and
// nothing outside is secured or deleted.
TEST_F(FolderTree, AFolderSwappedForALinkWhileItIsWorkedOnIsNotFollowed) {
  for (bool removing : {false, true}) {
    SCOPED_TRACE(removing ? "removing the tree" : "securing the tree");
    TearDown();
    SetUp();
    PutFile(u"C:\\outside\\victim.txt", "v");
    int listings = 0;
    bool swapped = false;
    kelp::sandbox::BeforeCall("FindFirstFileW", [&] {
      if (++listings < 2) return false;
      // The second listing is the subfolder's.
      if (MoveFileExW(TEXT("C:\\_kelp\\sub"), TEXT("C:\\_kelp\\moved"), 0))
        swapped = ::symlink(Host(u"C:\\outside").c_str(), (Host(u"C:\\_kelp") + "/sub").c_str()) == 0;
      return true;
    });
    if (removing)
      SysRemoveTree(W("C:\\_kelp"));
    else
      SysSetFolderDacl(W("C:\\_kelp"), kApplySubfolders | kApplyRecurse);
    kelp::sandbox::ClearCallFailures();
    EXPECT_FALSE(swapped) << "the folder could be renamed while it was worked on";
    EXPECT_EQ(FileText(u"C:\\outside\\victim.txt"), "v");
    EXPECT_EQ(kelp::sandbox::RecordedSecurity(u"C:\\outside\\victim.txt"), "");
    EXPECT_EQ(kelp::sandbox::RecordedSecurity(u"C:\\outside"), "");
    if (removing)
      EXPECT_FALSE(Exists(u"C:\\_kelp"));
    else
      EXPECT_TRUE(HasDacl(u"C:\\_kelp\\sub\\b.kst"));
    std::filesystem::remove_all(Host(u"C:\\outside"));
  }
}

TEST_F(FolderSecurityTest, AFolderThatIsItselfALinkIsRefused) {
  PutFile(u"C:\\elsewhere\\f.txt", "f");
  ASSERT_EQ(::symlink(Host(u"C:\\elsewhere").c_str(), (Host(u"C:\\") + "/_kelp").c_str()), 0);
  EXPECT_FALSE(SysSetFolderDacl(W("C:\\_kelp"), 0));
  EXPECT_EQ(kelp::sandbox::RecordedSecurity(u"C:\\elsewhere"), "");
  EXPECT_EQ(kelp::sandbox::RecordedSecurity(u"C:\\elsewhere\\f.txt"), "");
}

}  // namespace
