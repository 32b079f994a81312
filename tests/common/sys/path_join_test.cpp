// Path joins at the 260-character edge, the walk up the system folder, and
// the name rules of settings files.
#include <gtest/gtest.h>

#include <string>

#include "common/paths/file_names.h"
#include "common/sys/path_join.h"
#include "tests/support/sandbox_test.h"

namespace {

using kelptest::SandboxTest;
using PathJoinTest = SandboxTest;

// A null pointer reads as an empty string, so a comparison with u"" passes for either. The cast
// relies on WCHAR being a 16-bit unit.
std::u16string S(const WCHAR* text) {
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : u"";
}
// Windows names its folders in any case (Wine's is C:\windows): paths compare
// ignoring it.
std::u16string Up(std::u16string s) {
  for (auto& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
  return s;
}
// Cuts each 16-bit unit to a char, which keeps ASCII only; that is enough for trace and failure
// text.
std::string Narrow(const WCHAR* text) {
  std::u16string s = S(text);
  return std::string(s.begin(), s.end());
}

// The sandbox's Windows folder is C:\Windows (10 characters) and its system
// folder C:\Windows\system32 (19).
TEST_F(PathJoinTest, JoinFitsExactlyAndOneMoreGivesEmpty) {
  struct Case {
    const char* what;
    WCHAR* (*join)(WCHAR*, DWORD, const WCHAR*);
    DWORD folderLength;
    std::u16string folder;
  };
  const Case cases[] = {
      {"windows", SysJoinWindowsDir, 10, u"C:\\Windows"},
      {"system", SysJoinSystemDir, 19, u"C:\\Windows\\system32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A name that makes the result exactly 260 characters.
    std::u16string name(MAX_PATH - c.folderLength - 1, u'n');
    WCHAR buffer[kPathBuffer + 8];
    // For C:\Windows the name has 260 - 10 - 1 = 249 characters, the 1 being the backslash, so the
    // path is 260 long and its terminator must still fit.
    c.join(buffer, kPathBuffer, reinterpret_cast<const WCHAR*>(name.c_str()));
    EXPECT_EQ(Up(S(buffer)), Up(c.folder + u"\\" + name));
    // One more character makes 261. The buffer still holds the path joined before, so the empty
    // result shows that a refused join clears it.
    name += u'n';
    c.join(buffer, kPathBuffer, reinterpret_cast<const WCHAR*>(name.c_str()));
    EXPECT_EQ(S(buffer), u"");
    // A buffer too small for the folder itself.
    c.join(buffer, c.folderLength, TEXT("x"));
    // A size of 10 holds the ten characters of C:\Windows but no terminator.
    EXPECT_EQ(S(buffer), u"");
  }
}

TEST_F(PathJoinTest, SystemRelativePaths) {
  struct Case {
    const WCHAR* path;
    // Counts the terminator, so a path of 18 characters needs 19.
    DWORD size;
    std::u16string expected;
  };
  const Case cases[] = {
      {TEXT("..\\foo.ini"), kPathBuffer, u"C:\\Windows\\foo.ini"},
      {TEXT("..\\..\\foo"), kPathBuffer, u"C:\\foo"},
      {TEXT("..\\sub\\x.dll"), kPathBuffer, u"C:\\Windows\\sub\\x.dll"},
      {TEXT("foo.ini"), kPathBuffer, u""},
      {TEXT(".\\foo.ini"), kPathBuffer, u""},
      {TEXT("..\\..\\..\\foo"), kPathBuffer, u""},
      {TEXT("..\\foo.ini"), 18, u""},  // C:\Windows\foo.ini is 18 characters
      {TEXT("..\\foo.ini"), 19, u"C:\\Windows\\foo.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    // Starts as "x" so that a refused path has to write the empty string itself.
    WCHAR buffer[kPathBuffer] = {'x', 0};
    SysResolveSystemRelative(buffer, c.size, c.path);
    EXPECT_EQ(Up(S(buffer)), Up(c.expected));
  }
}

TEST(FileNames, PartsAndExtensions) {
  struct Case {
    const WCHAR* path;
    std::u16string file;
    std::u16string extension;
    // Counts up to the first dot of the file name, not the last: plain.tar.gz gives 5, and .kst
    // gives 0.
    DWORD baseLength;
    // TRUE needs both a base name and an extension of one to three characters: long has four, and
    // .kst has no base.
    BOOL shortExtension;
  };
  const Case cases[] = {
      {TEXT("C:\\_kelp\\user0001.kst"), u"user0001.kst", u"kst", 8, TRUE},
      {TEXT("C:\\a.b\\name"), u"name", u"", 4, FALSE},
      {TEXT("plain.tar.gz"), u"plain.tar.gz", u"gz", 5, TRUE},
      {TEXT("x.long"), u"x.long", u"long", 1, FALSE},
      {TEXT("C:\\dir\\.kst"), u".kst", u"kst", 0, FALSE},
      {TEXT("trailing."), u"trailing.", u"", 8, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file.begin(), c.file.end()));
    EXPECT_EQ(S(StrFileNamePart(c.path)), c.file);
    // No row expects 99, so a length left unwritten fails.
    DWORD length = 99;
    EXPECT_EQ(S(StrFindExtension(c.path, &length)), c.extension);
    EXPECT_EQ(length, c.extension.size());
    StrFindBaseName(c.path, &length);
    EXPECT_EQ(length, c.baseLength);
    EXPECT_EQ(StrHasShortExtension(c.path), c.shortExtension);
  }
}

TEST(FileNames, ReplaceExtension) {
  WCHAR buffer[kPathBuffer];
  // Only the last extension changes; .set stays part of the name.
  ASSERT_TRUE(SysQualityFileName(buffer, TEXT("C:\\_kelp\\my.set.kst")));
  EXPECT_EQ(S(buffer), u"C:\\_kelp\\my.set.ksq");
  // A folder's dot is not the file's extension.
  ASSERT_TRUE(SysReplaceExtension(buffer, TEXT("C:\\v1.2\\settings"), TEXT("ksr")));
  EXPECT_EQ(S(buffer), u"C:\\v1.2\\settings.ksr");
  // No cut path: a result over 260 characters is refused.
  std::u16string longName = u"C:\\" + std::u16string(254, u'a') + u".k";
  // The path is 3 + 254 + 2 = 259 characters; two more for kst make 261.
  EXPECT_FALSE(SysReplaceExtension(buffer, reinterpret_cast<const WCHAR*>(longName.c_str()), TEXT("kst")));
  EXPECT_EQ(S(buffer), u"");
}

TEST(FileNames, BareNames) {
  EXPECT_TRUE(PathIsBareFileName(TEXT("KC52U1EN.HLP")));
  // A separator of either kind, a drive colon or a dot entry would let the name point outside the
  // folder it is joined to.
  for (const WCHAR* bad : {TEXT(""), TEXT("."), TEXT(".."), TEXT("..\\x.hlp"), TEXT("C:x.hlp"), TEXT("a/b"),
                           TEXT("\\\\server\\share\\x")})
    EXPECT_FALSE(PathIsBareFileName(bad)) << Narrow(bad);
  EXPECT_FALSE(PathIsBareFileName(nullptr));
}

}  // namespace
