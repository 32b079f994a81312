/*
 * Puts each input in a zero-filled buffer, runs CtxExpandPathMacros on it in place, and checks
 * both the flag and the text left behind. Refused inputs must come back unchanged. Expected paths
 * come from the directories the system reports, so no drive letter is assumed.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/paths/path_macros.h"

namespace {

std::u16string Str(const WCHAR* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

std::u16string SystemDriveRoot() {
  WCHAR dir[MAX_PATH + 1];
  GetSystemDirectoryW(dir, MAX_PATH + 1);
  // Keeps the root's backslash: C:\Windows\system32 gives C:\, so the cases append _kelp without a
  // separator.
  return Str(dir).substr(0, 3);
}

std::u16string WindowsDir() {
  WCHAR dir[MAX_PATH + 1];
  GetWindowsDirectoryW(dir, MAX_PATH + 1);
  return Str(dir);
}

TEST(PathMacros, ExpandsOrRefuses) {
  const std::u16string drive = SystemDriveRoot(), windows = WindowsDir();
  struct Case {
    std::u16string in;
    BOOL ok;
    std::u16string out;
  } const cases[] = {
      {u"%SYSTEMDRIVE%\\_kelp", TRUE, drive + u"_kelp"},
      {u"%systemdrive%\\_kelp", TRUE, drive + u"_kelp"},
      {u"%SystemRoot%\\temp\\PrintLog", TRUE, windows + u"\\temp\\PrintLog"},
      {u"%SYSTEMROOT%", TRUE, windows},
      {u"D:\\data\\x.ini", TRUE, u"D:\\data\\x.ini"},
      {u"data\\x.ini", FALSE, u"data\\x.ini"},
      {u"%TEMP%\\x", FALSE, u"%TEMP%\\x"},
      {u"", FALSE, u""},
  };
  for (const Case& c : cases) {
    WCHAR buf[MAX_PATH + 1] = {};
    c.in.copy(reinterpret_cast<char16_t*>(buf), c.in.size());
    EXPECT_EQ(CtxExpandPathMacros(buf, MAX_PATH + 1, nullptr), c.ok) << std::string(c.in.begin(), c.in.end());
    EXPECT_EQ(Str(buf), c.out) << std::string(c.in.begin(), c.in.end());
  }
}

}  // namespace
