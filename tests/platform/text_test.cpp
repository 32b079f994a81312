// Wide string functions, wsprintf formats and code-page conversions.
#include <gtest/gtest.h>

#include <string>

#include "platform/sandbox.h"
#include "platform/win32.h"

namespace {

// These tests pin down the text functions a Win32 program relies on: copying and comparing wide
// strings, wsprintf output, and conversion between code pages and UTF-16. Expected values are
// written out as literal bytes and characters, mostly in case tables that a loop runs through. The
// active code page is shared state behind CP_ACP, GetACP and IsDBCSLeadByte, so a test that needs
// another page sets it first and the fixture puts it back.
class TextTest : public ::testing::Test {
 protected:
  // The tests for code pages 932 and 1250 change the ANSI page, while the 1252 test expects to
  // find its page already in place. Without this reset the outcome would depend on the order of
  // the tests.
  void TearDown() override { kelp::sandbox::ResetFacts(); }
};

TEST_F(TextTest, StringFunctionsFollowTheirBufferRules) {
  WCHAR buf[8];
  EXPECT_EQ(lstrlenW(TEXT("abc")), 3);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  lstrcpynW(buf, TEXT("abcdefghij"), 4);
  EXPECT_EQ(std::u16string(buf), u"abc") << "n - 1 characters and a terminator";
  lstrcpynW(buf, TEXT("ab"), 8);
  EXPECT_EQ(std::u16string(buf), u"ab");
  lstrcpyW(buf, TEXT("ab"));
  lstrcatW(buf, TEXT("cd"));
  EXPECT_EQ(std::u16string(buf), u"abcd");

  // The sign is that of a compared with b, case ignored. "ABD" against "abc" gives 1 because d
  // follows c, although a plain comparison of code units would put "B" before "b".
  struct Case {
    const char16_t *a, *b;
    int sign;
  } cases[] = {
      {u"Abc", u"aBC", 0},
      {u"abc", u"abd", -1},
      {u"ABD", u"abc", 1},
      {u"ab", u"abc", -1},
      {u"\u00e9t\u00e9", u"\u00c9T\u00c9", 0},
      {u"", u"", 0},
  };
  for (const auto& c : cases) {
    int r = lstrcmpiW(c.a, c.b);
    // The size of the result is not promised, so it is reduced to -1, 0 or 1 before comparing.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << std::string(c.a, c.a + 1);
  }
  EXPECT_NE(lstrcmpW(TEXT("Abc"), TEXT("abc")), 0);
  // CharUpperW changes the string in place, so it needs a writable array and not a literal.
  WCHAR up[] = u"mixed \u00e9";
  CharUpperW(up);
  EXPECT_EQ(std::u16string(up), u"MIXED \u00c9");
}

TEST_F(TextTest, WsprintfFormatsOfTheDriver) {
  // A width counts the sign: -7 with %04d gives "-007", four characters in all. With %u the 32
  // bits of -1 read as 4294967295.
  struct Case {
    const char16_t* fmt;
    int value;
    const char16_t* want;
  } cases[] = {
      {u"%ld", -5, u"-5"},     {u"%u", -1, u"4294967295"}, {u"%lu", 7, u"7"},     {u"%d", 42, u"42"},
      {u"%04d", 7, u"0007"},   {u"%04d", -7, u"-007"},     {u"%x", 255, u"ff"},   {u"%X", 255, u"FF"},
      {u"%-4d|", 3, u"3   |"}, {u"%5d", 3, u"    3"},      {u"%#x", 16, u"0x10"}, {u"%%%d", 1, u"%1"},
  };
  for (const auto& c : cases) {
    WCHAR out[64];
    int n = wsprintfW(out, reinterpret_cast<LPCWSTR>(c.fmt), c.value);
    EXPECT_EQ(std::u16string(out), c.want)
        << std::string(c.fmt, c.fmt + std::char_traits<char16_t>::length(c.fmt));
    // The returned count leaves out the terminator, as lstrlenW does.
    EXPECT_EQ(n, lstrlenW(out));
  }
  WCHAR out[64];
  wsprintfW(out, TEXT("%ld.%01d"), static_cast<LONG>(12), 5);
  EXPECT_EQ(std::u16string(out), u"12.5");
  // In the wide function %s takes a wide string and %hs a narrow one; a precision of 2 cuts "cut"
  // to "cu".
  wsprintfW(out, TEXT("[%s|%hs|%.2s]"), TEXT("wide"), "ansi", TEXT("cut"));
  EXPECT_EQ(std::u16string(out), u"[wide|ansi|cu]");
  char aout[32];
  wsprintfA(aout, "%s=%d", "key", 3);
  EXPECT_STREQ(aout, "key=3");
  std::u16string big(2000, u'x');
  // The buffer has room for the 1,024 characters wsprintfW may write, 1,023 of text and the
  // terminator, though the input has 2,000.
  WCHAR huge[1100];
  EXPECT_EQ(wsprintfW(huge, TEXT("%s"), big.c_str()), 1023) << "output stops at 1,024 characters";
}

TEST_F(TextTest, Cp1252RoundTripAndUnmappableCharacters) {
  ASSERT_EQ(GetACP(), 1252u);
  const char ansi[] = "Gr\xfc\xdf \x80";  // "Grüß €"
  // Six characters and the terminator make 7. A size of 0 asks for the count and writes nothing.
  int n = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
  ASSERT_EQ(n, 7) << "the size includes the terminator with -1";
  WCHAR wide[8];
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, 8), 7);
  EXPECT_EQ(std::u16string(wide), u"Gr\u00fc\u00df \u20ac");
  char back[8];
  // It starts as TRUE so that the FALSE below shows the call really wrote it.
  BOOL used = TRUE;
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, 8, nullptr, &used), 7);
  EXPECT_STREQ(back, ansi);
  EXPECT_FALSE(used);
  // An explicit length of 2 converts just those characters and adds no terminator, so the result
  // is read with its length. The first character has no place in code page 1252 and becomes "?".
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u65e5x", 2, back, 8, nullptr, &used), 2);
  EXPECT_EQ(std::string(back, 2), "?x");
  EXPECT_TRUE(used);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // An input length of 0 is an error, not an empty conversion; -1 is the value that means "up to
  // the terminator".
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, ansi, 0, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(IsDBCSLeadByte(0x82));
}

TEST_F(TextTest, Cp932KeepsDoubleByteCharactersWhole) {
  ASSERT_TRUE(kelp::sandbox::SetAnsiCodePage(932));
  EXPECT_EQ(GetACP(), 932u);
  const char sjis[] = "A\x82\xa0\x93\xfa";  // "Aあ日"
  EXPECT_TRUE(IsDBCSLeadByte(0x82));
  // Lead bytes of code page 932 lie in two ranges, 0x81 to 0x9F and 0xE0 to 0xFC. 0xA0 falls
  // between them, though it serves as the second byte of a character in the string above.
  EXPECT_TRUE(IsDBCSLeadByte(0xE0));
  EXPECT_FALSE(IsDBCSLeadByte('A'));
  EXPECT_FALSE(IsDBCSLeadByte(0xA0));
  WCHAR wide[8];
  // Five bytes make three characters, and the terminator brings the count to 4.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, sjis, -1, wide, 8), 4);
  EXPECT_EQ(std::u16string(wide), u"A\u3042\u65e5");
  // The buffer holds "A" and one byte more: the double-byte character is not split.
  char out[8] = {};
  // The first two characters need 1 + 2 = 3 bytes, one more than the buffer is said to hold.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, 2, out, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Three characters take 1 + 2 + 2 = 5 bytes; with -1 the terminator makes it 6.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, 3, nullptr, 0, nullptr, nullptr), 5);
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, out, 8, nullptr, nullptr), 6);
  EXPECT_STREQ(out, sjis);
  // A lead byte at the end of the input is not a character.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "A\x82", 2, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST_F(TextTest, LaterCodePagesAndUtf8) {
  struct Case {
    UINT cp;
    const char* bytes;
    const char16_t* wide;
  } cases[] = {
      {1250, "\x8a\xe8", u"\u0160\u010d"},
      {950, "\xa4\xa4", u"\u4e2d"},
      {CP_UTF8, "\xe2\x82\xac", u"\u20ac"},
  };
  for (const auto& c : cases) {
    WCHAR wide[8] = {};
    // The length is given without the terminator, so n and m count characters and bytes alone and
    // the strings are built from them.
    int n = MultiByteToWideChar(c.cp, 0, c.bytes, static_cast<int>(std::char_traits<char>::length(c.bytes)),
                                wide, 8);
    EXPECT_EQ(std::u16string(wide, n), c.wide) << c.cp;
    char back[8] = {};
    int m = WideCharToMultiByte(c.cp, 0, wide, n, back, 8, nullptr, nullptr);
    EXPECT_EQ(std::string(back, m), c.bytes) << c.cp;
  }
  EXPECT_TRUE(kelp::sandbox::SetAnsiCodePage(1250));
  EXPECT_TRUE(kelp::sandbox::SetAnsiCodePage(950));
  EXPECT_TRUE(IsDBCSLeadByte(0xA4));
  // 65001 is CP_UTF8, which the conversions above accept by name; as the machine's ANSI page it is
  // refused.
  EXPECT_FALSE(kelp::sandbox::SetAnsiCodePage(65001));
}

TEST_F(TextTest, TranslateCharsetInfoByCodePage) {
  struct Case {
    UINT cp, charset;
  } cases[] = {
      {1252, ANSI_CHARSET}, {932, SHIFTJIS_CHARSET}, {1250, EASTEUROPE_CHARSET}, {950, CHINESEBIG5_CHARSET}};
  for (const auto& c : cases) {
    // With TCI_SRCCODEPAGE the code page number itself travels in the pointer argument, so it is
    // cast and not passed by address.
    CHARSETINFO info{};
    ASSERT_TRUE(
        TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(c.cp)), &info, TCI_SRCCODEPAGE));
    EXPECT_EQ(info.ciCharset, c.charset);
    EXPECT_EQ(info.ciACP, c.cp);
  }
  CHARSETINFO info{};
  EXPECT_FALSE(
      TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(12345)), &info, TCI_SRCCODEPAGE));
}

TEST_F(TextTest, MulDivRoundsAndRefusesZero) {
  // Halves round away from zero: 30 / 4 = 7.5 gives 8, and -7.5 gives -8. The third case divides
  // evenly, 304800 / 100 = 3048. A zero divisor returns -1.
  EXPECT_EQ(MulDiv(10, 3, 4), 8);
  EXPECT_EQ(MulDiv(-10, 3, 4), -8);
  EXPECT_EQ(MulDiv(1200, 254, 100), 3048);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

}  // namespace
