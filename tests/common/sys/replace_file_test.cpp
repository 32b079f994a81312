// Replacing a file through a new file beside it, in a folder where other
// users may plant entries: whatever is planted there (a link included) is
// neither written through nor left behind, and a failed write keeps the old
// file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>

#include "common/sys/file_utils.h"
#include "platform/sandbox.h"
#include "tests/support/sandbox_test.h"

namespace {

using kelptest::SandboxTest;
using ReplaceFileTest = SandboxTest;

#define W(x) reinterpret_cast<const WCHAR*>(u##x)

std::set<std::u16string> Entries(const WCHAR* pattern) {
  std::set<std::u16string> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    names.insert(reinterpret_cast<const char16_t*>(found.cFileName));
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

TEST_F(ReplaceFileTest, APlantedLinkBesideTheFileIsNeverWrittenThrough) {
  PutFile(u"C:\\_kelp\\KC52M310.ini", "old");
  PutFile(u"C:\\Windows\\system32\\victim.ini", "victim");
  // The names a writer might take beside the file, each a link to the victim.
  for (const char* name : {"KC52M310.ini~", "KC52M310.ini.tmp", "KC52M310.ini.~"})
    ASSERT_EQ(::symlink(Host(u"C:\\Windows\\system32\\victim.ini").c_str(),
                        (Host(u"C:\\_kelp") + "/" + name).c_str()),
              0);
  const std::string text = "[Office]\r\nkey=new\r\n";
  const SysFilePart parts[] = {{text.data(), 10}, {text.data() + 10, static_cast<DWORD>(text.size() - 10)}};
  DWORD error = 1;
  ASSERT_TRUE(SysReplaceFile(W("C:\\_kelp\\KC52M310.ini"), parts, 2, &error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(FileText(u"C:\\_kelp\\KC52M310.ini"), text);
  EXPECT_EQ(FileText(u"C:\\Windows\\system32\\victim.ini"), "victim");
  EXPECT_EQ(GetFileAttributesW(W("C:\\_kelp\\KC52M310.ini")) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
      << "the file is the new file, not a link";
  // Nothing of the writer is left beside the file; the planted links stay.
  EXPECT_EQ(
      Entries(W("C:\\_kelp\\*.ini*")),
      (std::set<std::u16string>{u"KC52M310.ini", u"KC52M310.ini~", u"KC52M310.ini.tmp", u"KC52M310.ini.~"}));
}

TEST_F(ReplaceFileTest, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
  PutFile(u"C:\\_kelp\\KC52M310.ini", "old");
  const std::string text(100000, 'x');
  const SysFilePart part{text.data(), static_cast<DWORD>(text.size())};
  struct Case {
    const char* call;
    DWORD error;
  } const cases[] = {{"WriteFile", ERROR_DISK_FULL}, {"MoveFileExW", ERROR_ACCESS_DENIED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    kelp::sandbox::FailCall(c.call, c.error);
    DWORD error = 0;
    EXPECT_FALSE(SysReplaceFile(W("C:\\_kelp\\KC52M310.ini"), &part, 1, &error));
    kelp::sandbox::ClearCallFailures();
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(FileText(u"C:\\_kelp\\KC52M310.ini"), "old");
    EXPECT_EQ(Entries(W("C:\\_kelp\\*")), (std::set<std::u16string>{u".", u"..", u"KC52M310.ini"}));
  }
}

}  // namespace
