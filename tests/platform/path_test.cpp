// Windows paths on the sandbox: full path names, case-insensitive lookup, the
// system folders and the user's folders.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win32.h"
#include "tests/support/sandbox_test.h"

namespace {

using PathTest = kelptest::SandboxTest;

TEST_F(PathTest, FullPathNames) {
  struct Case {
    const char16_t *in, *out;
  } cases[] = {
      {u"C:\\a\\b\\..\\c.ini", u"C:\\a\\c.ini"},
      {u"c:/a//./b", u"c:\\a\\b"},  // the drive letter keeps its case
      {u"C:\\..\\..\\x", u"C:\\x"},
      {u"\\Windows\\x", u"C:\\Windows\\x"},
      {u"rel\\f.txt", u"C:\\rel\\f.txt"},
      {u"C:\\dir\\", u"C:\\dir\\"},
      {u"C:\\name. ", u"C:\\name"},
      {u"\\\\srv\\share\\a\\..\\b", u"\\\\srv\\share\\b"},
  };
  for (const auto& c : cases) {
    WCHAR buf[MAX_PATH];
    LPWSTR part = nullptr;
    DWORD n = GetFullPathNameW(reinterpret_cast<LPCWSTR>(c.in), MAX_PATH, buf, &part);
    EXPECT_EQ(std::u16string(buf), c.out);
    EXPECT_EQ(n, std::char_traits<char16_t>::length(c.out));
  }
  WCHAR small[4];
  EXPECT_EQ(GetFullPathNameW(TEXT("C:\\abcdef"), 4, small, nullptr), 10u)
      << "too small: the size with terminator";
  WCHAR buf[MAX_PATH];
  LPWSTR part = nullptr;
  GetFullPathNameW(TEXT("C:\\dir\\file.ini"), MAX_PATH, buf, &part);
  EXPECT_EQ(std::u16string(part), u"file.ini");
}

TEST_F(PathTest, LookupIgnoresCase) {
  PutFile(u"C:\\Data\\Model.INI", "x");
  EXPECT_NE(GetFileAttributesW(TEXT("c:\\DATA\\model.ini")), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Host(u"c:\\data\\MODEL.ini"), root_ + "/C/Data/Model.INI");
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\data\\nothing.ini")), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\nofolder\\x.ini")), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\bad|name")), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

// Paths resolved before are remembered, but never past a change on disk
// made behind the layer's back: a file renamed to another case, a folder
// renamed, a missing name made in a folder that had settled.
TEST_F(PathTest, RememberedPathsFollowChangesOnDisk) {
  PutFile(u"C:\\Data\\Model.INI", "x");
  EXPECT_EQ(Host(u"c:\\data\\model.ini"), root_ + "/C/Data/Model.INI");
  ASSERT_EQ(std::rename((root_ + "/C/Data/Model.INI").c_str(), (root_ + "/C/Data/MODEL.ini").c_str()), 0);
  EXPECT_EQ(Host(u"c:\\data\\model.ini"), root_ + "/C/Data/MODEL.ini");
  ASSERT_EQ(std::rename((root_ + "/C/Data").c_str(), (root_ + "/C/DATA").c_str()), 0);
  EXPECT_EQ(Host(u"c:\\data\\model.ini"), root_ + "/C/DATA/MODEL.ini");
  // A missing name, asked once the folder's times lie in the past, then made
  // (in another case) by someone else.
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\DATA\\later.ini")), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\DATA\\later.ini")), INVALID_FILE_ATTRIBUTES);
  std::ofstream(root_ + "/C/DATA/LATER.INI") << "y";
  EXPECT_NE(GetFileAttributesW(TEXT("C:\\DATA\\later.ini")), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Host(u"C:\\DATA\\later.ini"), root_ + "/C/DATA/LATER.INI");
  // A file that went is gone, and a folder in its place is a folder.
  ASSERT_EQ(std::remove((root_ + "/C/DATA/LATER.INI").c_str()), 0);
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\DATA\\later.ini")), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\DATA\\later.ini"), nullptr));
  EXPECT_NE(GetFileAttributesW(TEXT("C:\\DATA\\later.ini")) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(PathTest, SystemFoldersAndTheirSizeProtocol) {
  struct Case {
    UINT (*fn)(LPWSTR, UINT);
    const char16_t* want;
  } cases[] = {{GetWindowsDirectoryW, u"C:\\Windows"},
               {GetSystemWindowsDirectoryW, u"C:\\Windows"},
               {GetSystemDirectoryW, u"C:\\Windows\\system32"}};
  for (const auto& c : cases) {
    WCHAR buf[MAX_PATH];
    UINT n = c.fn(buf, MAX_PATH);
    EXPECT_EQ(std::u16string(buf), c.want);
    EXPECT_EQ(n, std::char_traits<char16_t>::length(c.want));
    EXPECT_EQ(c.fn(buf, n), n + 1) << "a buffer without room for the terminator gets the size needed";
    EXPECT_NE(GetFileAttributesW(buf) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  }
}

TEST_F(PathTest, ProfileAndKnownFolderFollowTheUser) {
  kelp::sandbox::SetUser(u"alice", false);
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD size = 0;
  EXPECT_FALSE(GetUserProfileDirectoryW(token, nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 15u);
  WCHAR dir[MAX_PATH];
  size = MAX_PATH;
  ASSERT_TRUE(GetUserProfileDirectoryW(token, dir, &size));
  EXPECT_EQ(std::u16string(dir), u"C:\\Users\\alice");
  CloseHandle(token);
  PWSTR low = nullptr;
  ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_LocalAppDataLow, 0, nullptr, &low), S_OK);
  EXPECT_EQ(std::u16string(low), u"C:\\Users\\alice\\AppData\\LocalLow");
  EXPECT_NE(GetFileAttributesW(low), INVALID_FILE_ATTRIBUTES) << "the folder exists in the sandbox";
  CoTaskMemFree(low);
}

}  // namespace
