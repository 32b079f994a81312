// Text conversion between the ANSI code page and UTF-16, the decimal comma and
// the user-interface language table.
#include "common/text/text_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/text/ui_language.h"
#include "platform/sandbox.h"
#include "tests/support/option_context.h"

namespace {

// Sets the ANSI code page for one scope and puts back 1252 at its end, so later tests start from
// the same page. It restores that fixed page and not the previous one, so nested guards would not
// return to the outer page.
struct CodePage {
  explicit CodePage(UINT cp) { EXPECT_TRUE(kelp::sandbox::SetAnsiCodePage(cp)); }
  ~CodePage() { kelp::sandbox::SetAnsiCodePage(1252); }
};

struct ToWideCase {
  UINT codePage;
  const char* text;
  // The output size in wide characters, terminator included. A value below 1 means the byte length
  // of the text plus 1.
  int length;
  std::u16string expected;
};

TEST(TextConvert, AnsiToWideCutsAfterWholeCharacters) {
  const ToWideCase cases[] = {
      {1252, "abc", 0, u"abc"},
      {1252, "abcdef", 4, u"abc"},
      {1252, "caf\xE9", 0, u"caf\u00E9"},
      {1252, "", 1, u""},
      {932, "\x83\x7B\x83\x7D", 0, u"\u30DC\u30DE"},
      {932, "\x83\x7B\x83\x7Dx", 2, u"\u30DC"},
      {932, "a\x95\x5C", 3, u"a\u8868"},
  };
  for (const ToWideCase& c : cases) {
    CodePage cp(c.codePage);
    WCHAR out[16];
    // The filler makes a missing terminator visible, since the buffer holds no zero before the
    // conversion.
    std::fill(std::begin(out), std::end(out), u'#');
    StrAnsiToWide(out, c.text, c.length);
    EXPECT_EQ(std::u16string(out), c.expected) << c.text;
    int length = c.length < 1 ? static_cast<int>(std::strlen(c.text)) + 1 : c.length;
    // The last slot must be zero even when the text is shorter. Two double-byte characters with
    // length 0 give 4 + 1 = 5 slots, of which the text and its terminator fill only three, yet
    // slot 4 must be cleared as well.
    EXPECT_EQ(out[length - 1], 0) << c.text;
  }
}

TEST(TextConvert, WideToAnsiZeroFillsAndNeverSplitsACharacter) {
  {
    char out[8];
    std::memset(out, '#', sizeof out);
    StrWideToAnsi(out, u"abcde", 4);
    EXPECT_EQ(std::string(out, 4), std::string("abc\0", 4));
    EXPECT_EQ(out[4], '#') << "only the given size is written";
  }
  {
    CodePage cp(932);
    char out[8];
    std::memset(out, '#', sizeof out);
    // Two double-byte characters need five bytes; in four only the first fits.
    StrWideToAnsi(out, u"\u30DC\u30DE", 4);
    EXPECT_EQ(std::string(out, 4), std::string("\x83\x7B\0\0", 4));
    StrWideToAnsi(out, u"\u30DC\u30DE", 0);
    // The length counts wide characters, so two of them give 3 bytes: one double-byte character
    // and the terminator. Size 0 therefore cuts double-byte text short; a caller who wants all of
    // it passes the buffer size, as below.
    EXPECT_EQ(std::string(out, 3), std::string("\x83\x7B\0", 3)) << "size 0: the text's length + 1 bytes";
    StrWideToAnsi(out, u"\u30DC\u30DE", 8);
    EXPECT_STREQ(out, "\x83\x7B\x83\x7D");
  }
}

// Only points after the last opening parenthesis change: in 1.5 (2.5) the first number keeps its
// point. Without a parenthesis each point in the text becomes a comma.
TEST(TextConvert, DecimalCommaStopsAtTheLastParenthesis) {
  const char16_t* cases[][2] = {{u"1.5 (2.5)", u"1.5 (2,5)"},
                                {u"12.50", u"12,50"},
                                {u"(1.5)", u"(1,5)"},
                                {u"a.b.c", u"a,b,c"},
                                {u"", u""}};
  for (auto& c : cases) {
    std::u16string text = c[0];
    // The text is changed in place and keeps its length, so it needs a writable buffer.
    StrUseDecimalComma(text.data());
    EXPECT_EQ(text, c[1]);
  }
}

TEST(UiLanguage, TableHoldsNineteenLanguagesAndTheEndRecord) {
  const LanguageRecord* t = TblGetLanguageTable();
  int n = 0;
  while (t[n].code) ++n;
  EXPECT_EQ(n, 19);
  // The end record is known by its null code; its three numbers are all 0xFFFF.
  EXPECT_EQ(t[n].index, 0xFFFF);
  EXPECT_EQ(t[n].primary, 0xFFFF);
  EXPECT_EQ(t[n].sub, 0xFFFF);
  for (uint32_t index = 0; index <= 18; ++index) EXPECT_TRUE(StrIsKnownLangIndex(index)) << index;
  EXPECT_FALSE(StrIsKnownLangIndex(19));
  EXPECT_EQ(std::u16string(t[n - 1].code), u"ru") << "Russian stands last";
}

// The code is the two letters before the last dot, in either case, so x.y.KC52R1jp.chm gives jp.
// An unknown code, a missing dot, a name too short or null falls back to us, index 1.
TEST(UiLanguage, CodesFromFileNamesAndCodes) {
  struct {
    const char16_t* name;
    const char16_t* code;
    uint16_t index;
  } names[] = {
      {u"KC52R1FR.DLL", u"fr", 6}, {u"c:\\drv\\kc52r1gm.dll", u"gm", 4}, {u"KC52R1ZZ.DLL", u"us", 1},
      {u"NODOT", u"us", 1},        {u"x.y.KC52R1jp.chm", u"jp", 0},      {u"A.DLL", u"us", 1},
      {nullptr, u"us", 1},
  };
  for (auto& n : names) {
    EXPECT_EQ(std::u16string(StrLangCodeFromFileName(n.name)), n.code);
    EXPECT_EQ(StrLangIndexFromFileName(n.name), n.index);
  }
  EXPECT_EQ(StrFindLangIndexByCode(u"KR"), 18);
  EXPECT_EQ(StrFindLangIndexByCode(u"xx"), 1);
  EXPECT_EQ(StrFindLangIndexByCode(nullptr), 1);
  EXPECT_EQ(std::u16string(StrFindLangCode(u"Cs")), u"cs");
  EXPECT_EQ(std::u16string(StrGetLangCode(15)), u"ru");
  EXPECT_EQ(std::u16string(StrGetLangCode(40)), u"us");
}

// An LCID holds the primary language in its low ten bits and the sub-language above them: 0x0804
// is primary 4, sub 2. A locale without a row gives 0xFFFF here, not the fallback 1 of the code
// lookups.
TEST(UiLanguage, LocalesMatchTheirLanguageRow) {
  struct {
    LCID lcid;
    uint16_t index;
  } cases[] = {
      {0x0804, 16}, {0x0404, 17}, {0x0C04, 0xFFFF},  // Chinese: only the two listed sub-languages
      {0x0409, 1},  {0x0809, 1},  {0x0009, 1},       // English: the row fits every sub-language
      {0x0411, 0},  {0x0407, 4},  {0x0419, 15},     {0x0412, 18}, {0x0436, 0xFFFF},
  };
  for (auto& c : cases) EXPECT_EQ(StrLangIndexFromLcid(c.lcid), c.index) << std::hex << c.lcid;
}

TEST(UiLanguage, CodeOfTheContextsLanguage) {
  kelptest::OptionContext ctx;
  EXPECT_EQ(std::u16string(StrGetUiLangCode(ctx.get())), u"jp") << "index 0 in a zeroed block";
  OptSetRaw(ctx.get(), opt::kdmLanguageID, 6);
  EXPECT_EQ(std::u16string(StrGetUiLangCode(ctx.get())), u"fr");
  OptSetRaw(ctx.get(), opt::kdmLanguageID, 19);
  EXPECT_EQ(std::u16string(StrGetUiLangCode(ctx.get())), u"us");
}

TEST(UiLanguage, UserDefaultLocale) {
  kelp::sandbox::SetUserLocale(0x0407);
  EXPECT_EQ(StrGetUserDefaultLangIndex(), 4);
  kelp::sandbox::SetUserLocale(0x0804);
  EXPECT_EQ(StrGetUserDefaultLangIndex(), 16);
  // The locale is set for the whole sandbox, so it is reset for the tests that follow.
  kelp::sandbox::ResetFacts();
}

TEST(UiLanguage, LanguageIdOfAnIndex) {
  // Starts at 99 so that the 0 expected for index 15 must have been written by the call.
  uint16_t sub = 99;
  EXPECT_EQ(StrGetLangIdOfIndex(15, &sub), 0x19);
  EXPECT_EQ(sub, 0);
  EXPECT_EQ(StrGetLangIdOfIndex(16, &sub), 0x04);
  EXPECT_EQ(sub, 2);
  // 0x111 has the low byte 0x11, which is 17, the second Chinese row: primary 0x04, sub 1.
  EXPECT_EQ(StrGetLangIdOfIndex(0x111, &sub), 0x04) << "the low byte of the index counts";
  EXPECT_EQ(sub, 1);
  EXPECT_EQ(StrGetLangIdOfIndex(19, &sub), 0);
  EXPECT_EQ(StrGetPrimaryLangId(0), 0x11);
}

}  // namespace
