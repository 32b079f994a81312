// INI profile functions against their documented Windows behaviour.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <string>

#include "platform/win32.h"
#include "tests/support/sandbox_test.h"

namespace {

// Runs the INI profile functions on a small INI file that SetUp writes into the sandbox before
// each test. Reads go through Get or straight to the API; writes are judged by the file's whole
// text, its time on the host or a value read back. Expected values trace back to lines of that
// text, so a change to it reaches the expectations of several tests.
class ProfileTest : public kelptest::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    PutFile(u"C:\\_kelp\\model.ini",
            "; comment line\r\n"
            "[Printer One]\r\n"
            "  Name = Office Printer  \r\n"
            "Quoted=\"  spaced  \"\r\n"
            "Single='x'\r\n"
            "Count=42\r\n"
            "Negative=-7\r\n"
            "Hex=0x1F\r\n"
            "Text=12abc\r\n"
            "\r\n"
            "[Other]\r\n"
            "Key=second\r\n");
  }
  // The string is built from the returned count, not from the terminator, so a wrong count shows
  // up as a wrong string. The size must not exceed 64: it goes to the API as given, while buf is
  // fixed.
  std::u16string Get(LPCWSTR section, LPCWSTR key, LPCWSTR def = TEXT("dflt"), DWORD size = 64,
                     DWORD* ret = nullptr) {
    WCHAR buf[64];
    DWORD n = GetPrivateProfileStringW(section, key, def, buf, size, kFile);
    if (ret) *ret = n;
    return std::u16string(buf, n);
  }
  static constexpr LPCWSTR kFile = TEXT("C:\\_kelp\\model.ini");
};

TEST_F(ProfileTest, StringLookupsTrimsQuotesAndDefaults) {
  struct Case {
    LPCWSTR section, key, def;
    const char16_t* want;
    DWORD error;
  } cases[] = {
      {TEXT("printer one"), TEXT("NAME"), nullptr, u"Office Printer", ERROR_SUCCESS},
      {TEXT("Printer One"), TEXT("Quoted"), nullptr, u"  spaced  ", ERROR_SUCCESS},
      {TEXT("Printer One"), TEXT("Single"), nullptr, u"x", ERROR_SUCCESS},
      {TEXT("Printer One"), TEXT("Missing"), TEXT("def  "), u"def", ERROR_FILE_NOT_FOUND},
      {TEXT("Printer One"), TEXT("Missing"), nullptr, u"", ERROR_FILE_NOT_FOUND},
      {TEXT("No Section"), TEXT("Name"), TEXT("*"), u"*", ERROR_FILE_NOT_FOUND},
      {TEXT("Other"), TEXT("key"), nullptr, u"second", ERROR_SUCCESS},
  };
  // GetLastError has to be read right after Get, before another call can replace the error.
  for (const auto& c : cases) {
    EXPECT_EQ(Get(c.section, c.key, c.def), c.want);
    EXPECT_EQ(GetLastError(), c.error);
  }
  WCHAR buf[8];
  EXPECT_EQ(GetPrivateProfileStringW(TEXT("S"), TEXT("K"), TEXT("d"), buf, 8, TEXT("C:\\none.ini")), 1u);
  EXPECT_EQ(std::u16string(buf), u"d") << "a missing file gives the default";
}

TEST_F(ProfileTest, TruncationAndListReturnValues) {
  DWORD n = 0;
  // Room for 7 leaves 6 characters and the terminator, so "Office Printer" is cut to "Office".
  EXPECT_EQ(Get(TEXT("Printer One"), TEXT("Name"), nullptr, 7, &n), u"Office");
  EXPECT_EQ(n, 6u) << "a cut value returns nSize - 1";

  WCHAR list[64];
  n = GetPrivateProfileStringW(nullptr, nullptr, nullptr, list, 64, kFile);
  // The length is given because the nulls inside would end the string early: 11 + 1 for "Printer
  // One" and 5 + 1 for "Other" make 18. The null at list[18] is the second one, which closes the
  // list.
  EXPECT_EQ(std::u16string(list, n), std::u16string(u"Printer One\0Other\0", 18));
  EXPECT_EQ(list[n], 0);
  n = GetPrivateProfileStringW(TEXT("Printer One"), nullptr, nullptr, list, 64, kFile);
  EXPECT_EQ(std::u16string(list, n),
            std::u16string(u"Name\0Quoted\0Single\0Count\0Negative\0Hex\0Text\0", 43));
  // Of the 8 places, 6 hold the start of "Printer One" and the last two hold the closing pair of
  // nulls.
  n = GetPrivateProfileStringW(nullptr, nullptr, nullptr, list, 8, kFile);
  EXPECT_EQ(n, 6u) << "a cut list returns nSize - 2";
  EXPECT_EQ(list[6], 0);
  EXPECT_EQ(list[7], 0);
  n = GetPrivateProfileSectionW(TEXT("other"), list, 64, kFile);
  EXPECT_EQ(std::u16string(list, n), std::u16string(u"Key=second\0", 11));
}

// The default counts only when the key is missing: "Office Printer" has no leading digits and
// gives 0, not 9. Reading stops at the first character that is no digit, so "12abc" gives 12, and
// 0x1F is read as hex, 31.
TEST_F(ProfileTest, Integers) {
  struct Case {
    LPCWSTR key;
    INT def;
    UINT want;
  } cases[] = {{TEXT("Count"), 5, 42}, {TEXT("Negative"), 0, static_cast<UINT>(-7)},
               {TEXT("Hex"), 0, 31},   {TEXT("Text"), 0, 12},
               {TEXT("Name"), 9, 0},   {TEXT("Missing"), 0x7FFF, 0x7FFF}};
  for (const auto& c : cases)
    EXPECT_EQ(GetPrivateProfileIntW(TEXT("Printer One"), c.key, c.def, kFile), c.want);
  EXPECT_EQ(GetPrivateProfileIntA("Printer One", "Count", 0, "C:\\_kelp\\model.ini"), 42u);
}

TEST_F(ProfileTest, WritesAddReplaceAndDelete) {
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("Printer One"), TEXT("count"), TEXT("43"), kFile));
  // A new key goes after the section's last key and before the blank line, so "New=v" follows
  // "Text=12abc".
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("Printer One"), TEXT("New"), TEXT("v"), kFile));
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("Brand New"), TEXT("A"), TEXT("1"), kFile));
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("Printer One"), TEXT("Single"), nullptr, kFile));
  // A null key removes the whole section, header included, where the null value above removed one
  // line.
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("Other"), nullptr, nullptr, kFile));
  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, kFile)) << "a flush reports FALSE";
  EXPECT_EQ(FileText(u"C:\\_kelp\\model.ini"),
            "; comment line\r\n"
            "[Printer One]\r\n"
            "  Name = Office Printer  \r\n"
            "Quoted=\"  spaced  \"\r\n"
            "Count=43\r\n"  // a key that is there keeps its spelling
            "Negative=-7\r\n"
            "Hex=0x1F\r\n"
            "Text=12abc\r\n"
            "New=v\r\n"
            "\r\n"
            "[Brand New]\r\n"
            "A=1\r\n");
  // The section's old content is replaced, so "A=1" goes. The literal's own terminator after the
  // written null gives the double null that ends the list.
  ASSERT_TRUE(WritePrivateProfileSectionW(TEXT("Brand New"), u"X=1\0Y=2\0", kFile));
  WCHAR list[32];
  DWORD n = GetPrivateProfileSectionW(TEXT("Brand New"), list, 32, kFile);
  EXPECT_EQ(std::u16string(list, n), std::u16string(u"X=1\0Y=2\0", 8));
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("S"), TEXT("K"), TEXT("V"), TEXT("fresh.ini")));
  EXPECT_EQ(FileText(u"C:\\Windows\\fresh.ini"), "[S]\r\nK=V\r\n")
      << "a bare name lives in the Windows folder";
}

// A write whose file text would stay as it is writes nothing: the file keeps
// its time (one from the past, set on the host), comment and blanks included;
// a write that changes a value rewrites it.
TEST_F(ProfileTest, AWriteThatChangesNothingLeavesTheFile) {
  const std::string host = Host(u"C:\\_kelp\\model.ini");
  // Both the access and the modification time are set; a rewrite would move the second to the
  // present.
  const struct timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimes(host.c_str(), past), 0);
  struct stat st {};
  EXPECT_TRUE(WritePrivateProfileStringW(TEXT("Other"), TEXT("Key"), TEXT("second"), kFile));
  EXPECT_TRUE(WritePrivateProfileSectionW(TEXT("Other"), TEXT("Key=second\0"), kFile));
  ASSERT_EQ(::stat(host.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000000);
  EXPECT_TRUE(WritePrivateProfileStringW(TEXT("Other"), TEXT("Key"), TEXT("third"), kFile));
  ASSERT_EQ(::stat(host.c_str(), &st), 0);
  EXPECT_NE(st.st_mtime, 1000000000);
  EXPECT_EQ(Get(TEXT("Other"), TEXT("Key")), u"third");
  EXPECT_EQ(Get(TEXT("Printer One"), TEXT("Name")), u"Office Printer");
}

TEST_F(ProfileTest, AFailedWriteLeavesTheFileWhole) {
  // The text is taken before the failing calls, so the comparison at the end covers both of them.
  std::string before = FileText(u"C:\\_kelp\\model.ini");
  SetFileAttributesW(kFile, FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(WritePrivateProfileStringW(TEXT("Printer One"), TEXT("Count"), TEXT("1"), kFile));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(WritePrivateProfileStringW(TEXT("S"), TEXT("K"), TEXT("V"), TEXT("C:\\nofolder\\x.ini")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(FileText(u"C:\\_kelp\\model.ini"), before);
}

TEST_F(ProfileTest, EncodingsOfTheFile) {
  // The code page must be set before the read, since the file has no byte order mark and its bytes
  // are decoded as ANSI text.
  kelp::sandbox::SetAnsiCodePage(932);
  PutFile(u"C:\\j.ini", "[S]\r\nK=\x93\xfa\x96\x7b\r\n");
  WCHAR buf[8];
  GetPrivateProfileStringW(TEXT("S"), TEXT("K"), nullptr, buf, 8, TEXT("C:\\j.ini"));
  EXPECT_EQ(std::u16string(buf), u"\u65e5\u672c");
  // The value takes four bytes in this code page and only three fit beside the terminator. The
  // third would be half a character, so the text stops after two bytes, while the count returned
  // is still 3.
  char abuf[4];
  DWORD n = GetPrivateProfileStringA("S", "K", nullptr, abuf, 4, "C:\\j.ini");
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(std::string(abuf), "\x93\xfa") << "the ANSI copy keeps whole double-byte characters";
  PutFile(u"C:\\u.ini", std::string("\xFF\xFE[\0S\0]\0\r\0\n\0", 12));
  // The first character has no place in code page 932, so it would not survive a rewrite of the
  // file as ANSI text.
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("S"), TEXT("K"), u"\u00e9\u65e5", TEXT("C:\\u.ini")));
  WCHAR w[8];
  GetPrivateProfileStringW(TEXT("S"), TEXT("K"), nullptr, w, 8, TEXT("C:\\u.ini"));
  EXPECT_EQ(std::u16string(w), u"\u00e9\u65e5") << "a UTF-16 file stays UTF-16";
  EXPECT_EQ(FileText(u"C:\\u.ini").substr(0, 2), "\xFF\xFE");
}

}  // namespace
