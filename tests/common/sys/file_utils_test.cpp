// File helpers: delete, wildcard delete, copy, folders and time comparisons.
#include <gtest/gtest.h>

#include "common/sys/file_utils.h"
#include "tests/support/sandbox_test.h"

namespace {

using kelptest::SandboxTest;
using FileUtilsTest = SandboxTest;

// Pastes the u prefix onto the argument, so it accepts only a string literal, and casts the
// char16_t text to the WCHAR pointer the calls under test take.
#define W(x) reinterpret_cast<const WCHAR*>(u##x)

// The file must already exist, because OPEN_EXISTING creates nothing. A failed ASSERT here returns
// from this helper only; the calling test goes on.
void SetWriteTime(const WCHAR* path, ULONGLONG ticks) {
  HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // FILETIME holds the low 32 bits first, then the high 32 bits.
  FILETIME t{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // The null creation and access times leave those two stamps unchanged.
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &t));
  // The handle was opened with share mode 0, so it has to be closed before another open of the
  // file can succeed.
  CloseHandle(h);
}

TEST_F(FileUtilsTest, DeleteReportsWhetherTheFileWentAway) {
  PutFile(u"C:\\_kelp\\ro.kst", "x");
  // Windows refuses to delete a read-only file, so the 1 expected next needs the attribute dealt
  // with first.
  ASSERT_TRUE(SetFileAttributesW(W("C:\\_kelp\\ro.kst"), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(SysDeleteFile(W("C:\\_kelp\\ro.kst")), 1);
  EXPECT_FALSE(Exists(u"C:\\_kelp\\ro.kst"));
  EXPECT_EQ(SysDeleteFile(W("C:\\_kelp\\ro.kst")), 0);
  EXPECT_EQ(SysDeleteFile(nullptr), 0);
  // A folder is not a file: not deleted, and not reported as deleted.
  ASSERT_TRUE(SysCreateDirectory(W("C:\\_kelp\\sub")));
  EXPECT_EQ(SysDeleteFile(W("C:\\_kelp\\sub")), 0);
  EXPECT_TRUE(Exists(u"C:\\_kelp\\sub"));
}

TEST_F(FileUtilsTest, DeleteMatchingFiles) {
  PutFile(u"C:\\_kelp\\a.ksr", "1");
  PutFile(u"C:\\_kelp\\b.KSR", "2");
  PutFile(u"C:\\_kelp\\c.kst", "3");
  ASSERT_TRUE(SysCreateDirectory(W("C:\\_kelp\\d.ksr")));
  // The result is a flag, not a count: two files go, since matching ignores case, yet it is 1.
  EXPECT_EQ(SysDeleteMatchingFiles(W("C:\\_kelp\\*.ksr")), 1);
  EXPECT_FALSE(Exists(u"C:\\_kelp\\a.ksr"));
  EXPECT_FALSE(Exists(u"C:\\_kelp\\b.KSR"));
  EXPECT_TRUE(Exists(u"C:\\_kelp\\c.kst"));
  EXPECT_TRUE(Exists(u"C:\\_kelp\\d.ksr"));
  // Only the folder d.ksr still matches, and it doesn't count as a deletion.
  EXPECT_EQ(SysDeleteMatchingFiles(W("C:\\_kelp\\*.ksr")), 0);
}

TEST_F(FileUtilsTest, CopyCreateAndExists) {
  PutFile(u"C:\\src\\f.ini", "[s]\r\n");
  EXPECT_TRUE(SysFileExists(W("C:\\src\\f.ini")));
  EXPECT_FALSE(SysFileExists(W("C:\\src\\none.ini")));
  ASSERT_TRUE(SysCopyFile(W("C:\\src\\f.ini"), W("C:\\dst.ini"), TRUE));
  EXPECT_EQ(FileText(u"C:\\dst.ini"), "[s]\r\n");
  EXPECT_EQ(GetFileAttributesW(W("C:\\dst.ini")), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  // TRUE forbids overwriting, and the first copy already made the target.
  EXPECT_FALSE(SysCopyFile(W("C:\\src\\f.ini"), W("C:\\dst.ini"), TRUE));
  EXPECT_TRUE(SysCreateDirectory(W("C:\\newdir")));
  // An existing folder counts as success; a file of that name, as below, does not.
  EXPECT_TRUE(SysCreateDirectory(W("C:\\newdir")));
  EXPECT_FALSE(SysCreateDirectory(W("C:\\dst.ini")));
  ASSERT_TRUE(SetFileAttributesW(W("C:\\dst.ini"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(SysClearReadOnly(W("C:\\dst.ini")), 1);
  EXPECT_EQ(GetFileAttributesW(W("C:\\dst.ini")), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
}

TEST_F(FileUtilsTest, CompareFileTimes) {
  PutFile(u"C:\\old", "o");
  PutFile(u"C:\\new", "n");
  PutFile(u"C:\\same", "s");
  SetWriteTime(W("C:\\old"), 130000000000000000ull);
  SetWriteTime(W("C:\\same"), 130000000000000000ull);
  // 10,000,000 ticks of 100 ns later than the others, which is one second.
  SetWriteTime(W("C:\\new"), 130000000010000000ull);
  struct Case {
    const WCHAR* first;
    const WCHAR* second;
    int mode;
    BOOL expected;
  };
  // Mode 0 asks for equal times and mode 1 for a first time no later than the second, so equal
  // times pass both but fail mode 2. A missing file gives FALSE on either side.
  const Case cases[] = {
      {W("C:\\old"), W("C:\\same"), 0, TRUE},  {W("C:\\old"), W("C:\\new"), 0, FALSE},
      {W("C:\\old"), W("C:\\new"), 1, TRUE},   {W("C:\\new"), W("C:\\old"), 1, FALSE},
      {W("C:\\old"), W("C:\\same"), 1, TRUE},  {W("C:\\old"), W("C:\\same"), 2, FALSE},
      {W("C:\\old"), W("C:\\none"), 0, FALSE}, {W("C:\\none"), W("C:\\old"), 1, FALSE},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    EXPECT_EQ(SysCompareFileTimes(cases[i].first, cases[i].second, cases[i].mode), cases[i].expected) << i;
}

}  // namespace
