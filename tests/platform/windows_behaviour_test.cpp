// Where the layer once differed from Windows (found by running the same calls
// through Wine, tests/probe): code pages, word sort, case tables, wsprintf,
// INI files, registry text values, full path names and the heap. Each case is
// what Windows does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/sandbox_test.h"

namespace {

using WindowsBehaviour = kelptest::SandboxTest;

// Reads up to the first NUL, so results that hold several NUL-separated strings are built from a
// pointer and a length instead.
std::u16string S(const WCHAR* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }
const WCHAR* W(const char16_t* s) { return reinterpret_cast<const WCHAR*>(s); }

// Each row converts into a buffer filled with '#', then checks the return value, the exact bytes
// and the first byte after them. A call that returns 0 for lack of room must still leave the
// characters that fitted, so the bytes are compared on failure too.
TEST_F(WindowsBehaviour, WideCharToMultiByteWritesWhatFitsAndFitsBest) {
  struct Case {
    const char* what;
    UINT cp;
    std::u16string text;
    int cb;
    DWORD flags;
    int ret;
    DWORD error;
    std::string written;  // the bytes written into the buffer
    BOOL used;
  };
  const Case cases[] = {
      {"cut, characters that fit written", 1252, u"Hello", 3, 0, 0, ERROR_INSUFFICIENT_BUFFER, "Hel", FALSE},
      {"cut before the terminator", 1252, std::u16string(u"Hello", 6), 5, 0, 0, ERROR_INSUFFICIENT_BUFFER,
       "Hello", FALSE},
      {"never half a double-byte character", 932, u"a\u3042\u3044", 4, 0, 0, ERROR_INSUFFICIENT_BUFFER,
       "a\x82\xA0", FALSE},
      {"never half a UTF-8 character", CP_UTF8, u"a\u00E9\u20AC", 4, 0, 0, ERROR_INSUFFICIENT_BUFFER,
       "a\xC3\xA9", FALSE},
      {"best fit in 1252", 1252, u"\u0100\u0101\u0141\u0130\uFF21\u2212\u2002", 16, 0, 7, 0, "AaLIA- ",
       FALSE},
      {"no best fit asked", 1252, u"\u0100\u0141", 16, WC_NO_BEST_FIT_CHARS, 2, 0, "??", TRUE},
      {"best fit in 932", 932, u"\u00A5\u00E9", 16, 0, 2, 0, "\\e", FALSE},
      {"932 keeps Latin Extended-A out of its best fit", 932, u"\u0100", 16, 0, 1, 0, "?", TRUE},
      {"932 private-use and U+0080", 932, u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3", 16, 0, 5, 0,
       "\x80\xA0\xFD\xFE\xFF", FALSE},
      {"932 duplicates: the IBM row", 932, u"\u7E8A\u2252", 16, 0, 4, 0, "\xFA\x5C\x81\xE0", FALSE},
      {"950 duplicates: the standard row", 950, u"\u5341\u5345", 16, 0, 4, 0, "\xA4\x51\xA4\xCA", FALSE},
      {"950 user-defined area", 950, u"\uE000\uEEB8", 16, 0, 4, 0, "\xFA\x40\x81\x40", FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Larger than the largest cb of 16, and the '#' after the expected bytes is looked up at
    // written.size(), so a new row must expect fewer than 20 bytes.
    char buf[20];
    std::memset(buf, '#', sizeof buf);
    // Neither TRUE nor FALSE, so a call that leaves the flag alone fails the comparison below.
    BOOL used = 7;
    SetLastError(0);
    bool utf8 = c.cp == CP_UTF8;
    // The length is explicit, so a terminator is converted only when the row's text holds one. For
    // CP_UTF8 the pointer to the used-default flag must be null, or Windows refuses the call with
    // ERROR_INVALID_PARAMETER.
    int n = WideCharToMultiByte(c.cp, c.flags, W(c.text.c_str()), static_cast<int>(c.text.size()), buf, c.cb,
                                nullptr, utf8 ? nullptr : &used);
    EXPECT_EQ(n, c.ret);
    // The last error means something only after a failure; a successful call need not reset it.
    if (!n) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(std::string(buf, c.written.size()), c.written);
    EXPECT_EQ(buf[c.written.size()], '#') << "nothing beyond";
    if (!utf8) {
      EXPECT_EQ(used, c.used);
    }
  }
}

// The opposite direction, checked in the same way: return value, the units written, and an
// untouched '#' after them. A row with an empty expected text thus requires that the first unit
// was not written.
TEST_F(WindowsBehaviour, MultiByteToWideCharOf932950AndCutBuffers) {
  struct Case {
    const char* what;
    UINT cp;
    std::string bytes;
    int cch;
    DWORD flags;
    int ret;
    std::u16string written;
  };
  // The five lead bytes FA to FE carry 157 characters each, 785 in all, so they run from U+E000 to
  // U+E000 + 784 = U+E310, which is what FE FE gives. In the last row 'a' takes one of two units
  // and the pair needs two, so only 'a' is written.
  const Case cases[] = {
      {"932 single bytes of their own", 932, "\x80\xA0\xFD\xFE\xFF", 16, 0, 5,
       u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"},
      {"932 0x80 is a valid character", 932, "\x80", 16, MB_ERR_INVALID_CHARS, 1, u"\u0080"},
      {"932 0xA0 decodes but counts as invalid", 932, "\xA0", 16, MB_ERR_INVALID_CHARS, 0, u""},
      {"950 user-defined rows", 950, "\x81\x40\xFA\x40\xFE\xFE", 16, 0, 3, u"\uEEB8\uE000\uE310"},
      {"cut: what fits written", 1252, "abcdef", 3, 0, 0, u"abc"},
      {"cut: a surrogate pair kept whole", CP_UTF8, "a\xF0\x9F\x98\x80", 2, 0, 0, u"a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.cp == CP_UTF8 && kelptest::RunningUnderWine()) continue;  // a listed Wine quirk (m2w.cut_pair)
    std::vector<WCHAR> buf(20, static_cast<WCHAR>('#'));
    int n = MultiByteToWideChar(c.cp, c.flags, c.bytes.data(), static_cast<int>(c.bytes.size()), buf.data(),
                                c.cch);
    EXPECT_EQ(n, c.ret);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buf.data()), c.written.size()), c.written);
    EXPECT_EQ(buf[c.written.size()], '#');
  }
  // Both ends of the lead byte range and the value just below it.
  EXPECT_TRUE(IsDBCSLeadByteEx(950, 0x81)) << "the user-defined rows are double-byte too";
  EXPECT_TRUE(IsDBCSLeadByteEx(950, 0xFE));
  EXPECT_FALSE(IsDBCSLeadByteEx(950, 0x80));
}

// Results are compared exactly with -1, 0 and 1, not just by sign. Swapping the arguments of the
// case-sensitive call must negate its result, which catches an order that is not symmetric.
TEST_F(WindowsBehaviour, LstrcmpUsesTheWordSort) {
  struct Case {
    const char16_t *a, *b;
    int cmp, cmpi;
  };
  // The levels apply in turn: letters, then accents, then case, and last the hyphen and
  // apostrophe. "can't" against "cano" is decided as "cant" against "cano", t after o, so 1. "Ab"
  // and "aB" tie on letters, and the upper case A in the first place gives 1, or 0 when case is
  // ignored.
  const Case cases[] = {
      {u"a", u"A", -1, 0},              // lower case first
      {u"B", u"a", 1, 1},               // the letter decides before the case
      {u"Ab", u"aB", 1, 0},             // the first case difference decides
      {u"coop", u"co-op", -1, -1},      // hyphen and apostrophe count last
      {u"cant", u"can't", -1, -1},      //
      {u"can't", u"cano", 1, 1},        //
      {u"a_b", u"a-b", -1, -1},         // the underscore is a symbol, the hyphen is not
      {u"résumé", u"resumes", -1, -1},  // accents count after the letters
      {u"e", u"é", -1, -1},             //
      {u"É", u"é", 1, 0},               //
      {u"ö", u"oz", -1, -1},            //
      {u"~", u"0", -1, -1},             // symbols before digits
      {u"9", u"a", -1, -1},             // digits before letters
      {u"ß", u"ss", 0, 0},              // two letters
      {u"æ", u"ae", 0, 0},              //
      {u"ア", u"あ", -1, -1},           // katakana before hiragana
      {u"abc", u"abc", 0, 0},
  };
  for (const auto& c : cases) {
    // Narrows each unit to one char, so labels outside ASCII come out garbled; this affects only
    // the trace, not the comparison.
    SCOPED_TRACE(std::string(c.a, c.a + std::char_traits<char16_t>::length(c.a)));
    EXPECT_EQ(lstrcmpW(W(c.a), W(c.b)), c.cmp);
    EXPECT_EQ(lstrcmpW(W(c.b), W(c.a)), -c.cmp);
    EXPECT_EQ(lstrcmpiW(W(c.a), W(c.b)), c.cmpi);
  }
}

// Each character goes through the string form of both functions and the single-character form of
// CharUpperW, since callers can use either.
TEST_F(WindowsBehaviour, CaseMappingCoversLatinExtendedAndOnlyRoundTrips) {
  struct Case {
    char16_t c, upper, lower;
  };
  // A mapping holds only if it leads back. U+0131 would become I, whose lower case is i, so it
  // stays as it is; U+017F, U+00B5 and U+03C2 stay for the same reason. U+00FF maps to U+0178,
  // which maps back, so it changes.
  const Case cases[] = {
      {0x0180, 0x0243, 0x0180}, {0x0181, 0x0181, 0x0253}, {0x01C6, 0x01C4, 0x01C6}, {0x01C5, 0x01C5, 0x01C5},
      {0x0201, 0x0200, 0x0201}, {0x1E01, 0x1E00, 0x1E01}, {0x1EF8, 0x1EF8, 0x1EF9}, {0x0131, 0x0131, 0x0131},
      {0x017F, 0x017F, 0x017F}, {0x00DF, 0x00DF, 0x00DF}, {0x00B5, 0x00B5, 0x00B5}, {0x03C2, 0x03C2, 0x03C2},
      {0x00FF, 0x0178, 0x00FF}, {0x0561, 0x0531, 0x0561}, {0xFF41, 0xFF21, 0xFF41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.c));
    // The functions change the string in place, so each needs its own terminated copy.
    WCHAR up[2] = {c.c, 0}, low[2] = {c.c, 0};
    CharUpperW(up);
    CharLowerW(low);
    EXPECT_EQ(up[0], c.upper);
    EXPECT_EQ(low[0], c.lower);
    // A pointer whose high part is zero is taken as a character in the low word, and the result
    // comes back the same way; nothing is dereferenced.
    auto single =
        reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c.c))));
    EXPECT_EQ(single, c.upper);
  }
}

// Covers where wsprintf parts from the C library's printf, and the size prefixes whose argument
// width must match what the caller passed.
TEST_F(WindowsBehaviour, WsprintfSizesAndCharactersOfTheOtherWidth) {
  WCHAR out[64];
  // The return value counts characters without the terminator: 3 + 1 + 2 = 6.
  EXPECT_EQ(wsprintfW(out, TEXT("%I32x|%I32d"), 0xABCu, -9), 6);
  EXPECT_EQ(S(out), u"abc|-9");
  wsprintfW(out, TEXT("%Ix|%Id|%Iu"), static_cast<ULONG_PTR>(0x1234), static_cast<LONG_PTR>(-2),
            static_cast<ULONG_PTR>(77));
  EXPECT_EQ(S(out), u"1234|-2|77");
  // In the wide function C and hc take a narrow character. Passed as a variable argument, 0xE9 is
  // widened to int and is negative where char is signed, so only its low byte may count.
  wsprintfW(out, TEXT("%C%C%hc"), 'a', static_cast<char>(0xE9), static_cast<char>(0x80));
  EXPECT_EQ(S(out), u"a\u00E9\u20AC") << "through the ANSI code page";
  // The h does not shorten numbers: cut to 16 bits, 70000 would print as 4464.
  wsprintfW(out, TEXT("%hd|%hu"), 70000, 5);
  EXPECT_EQ(S(out), u"70000|5");
  // The 0x prefix comes on top of the width: eight digits plus two characters. The C library would
  // count it within the eight and give 0x0000ff.
  wsprintfW(out, TEXT("[%#08x]"), 255);
  EXPECT_EQ(S(out), u"[0x000000ff]");
  char a[16];
  // In the narrow function C takes a wide character. U+4E00 has no place in the ANSI code page and
  // becomes '?', still one byte, so the count is 3.
  EXPECT_EQ(wsprintfA(a, "%C%C%C", static_cast<WCHAR>(0xE9), static_cast<WCHAR>(0x20AC),
                      static_cast<WCHAR>(0x4E00)),
            3);
  EXPECT_EQ(std::string(a), "\xE9\x80?");
  wsprintfA(a, "%d %I32x %Ix", -3, 0xBEEFu, static_cast<ULONG_PTR>(0x10));
  EXPECT_EQ(std::string(a), "-3 beef 10");
}

// The same INI text is read with three kinds of line end and must give the same answers each time;
// the failing writes and the rewrite of a CR-only file follow.
TEST_F(WindowsBehaviour, ProfileLineEndsKeysAndNames) {
  const std::string body = "[S]\r\nA=1\r\nNOEQ\r\n B = two \r\n[Empty]\r\n[N]\r\ne=\r\n";
  std::string cr = body, lf = body;
  // Removes the LF of each pair and leaves the CR; the next loop does the reverse. Each pass
  // destroys the pair it found, so both loops end.
  for (size_t i; (i = cr.find("\r\n")) != std::string::npos;) cr.erase(i + 1, 1);
  for (size_t i; (i = lf.find("\r\n")) != std::string::npos;) lf.erase(i, 1);
  for (const std::string* text :
       {&body, static_cast<const std::string*>(&cr), static_cast<const std::string*>(&lf)}) {
    SCOPED_TRACE(text == &body ? "CR LF" : text == &cr ? "CR" : "LF");
    PutFile(u"C:\\p.ini", *text);
    WCHAR buf[64];
    EXPECT_EQ(GetPrivateProfileStringW(TEXT("S"), TEXT("A"), TEXT("d"), buf, 64, TEXT("C:\\p.ini")), 1u);
    EXPECT_EQ(S(buf), u"1");
    EXPECT_EQ(GetPrivateProfileStringW(TEXT(" S "), TEXT(" B "), TEXT("d"), buf, 64, TEXT("C:\\p.ini")), 3u)
        << "the caller's names are trimmed too";
    EXPECT_EQ(S(buf), u"two");
    // A null key asks for the list of key names. The count takes in the NUL after each name but
    // not the extra one that closes the list: 2 + 2 = 4.
    DWORD n = GetPrivateProfileStringW(TEXT("S"), nullptr, TEXT("d"), buf, 64, TEXT("C:\\p.ini"));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buf), n), std::u16string(u"A\0B\0", 4))
        << "a line without '=' is no key";
    // The whole section, unlike the key list, keeps the line without '='. Blanks around name and
    // value are gone, so the count is 4 + 5 + 6 = 15.
    n = GetPrivateProfileSectionW(TEXT("S"), buf, 64, TEXT("C:\\p.ini"));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buf), n),
              std::u16string(u"A=1\0NOEQ\0B=two\0", 15));
    EXPECT_EQ(GetPrivateProfileStringW(TEXT("Empty"), nullptr, TEXT("def"), buf, 64, TEXT("C:\\p.ini")), 3u)
        << "a section without keys gives the default";
    // The key exists but has no value, and the default is returned rather than 0.
    EXPECT_EQ(GetPrivateProfileIntW(TEXT("N"), TEXT("e"), 42, TEXT("C:\\p.ini")), 42u) << "an empty number";
  }
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, TEXT("k"), TEXT("v"), TEXT("C:\\p.ini")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // This failure has another code than the one before, so a leftover last error cannot satisfy the
  // check.
  EXPECT_FALSE(WritePrivateProfileStringW(TEXT("S"), TEXT("k"), TEXT("v"), TEXT("")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // A write into a CR-only file finds its key and keeps the other lines.
  PutFile(u"C:\\cr.ini", "[S]\rA=1\rB=2\r");
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("S"), TEXT("A"), TEXT("9"), TEXT("C:\\cr.ini")));
  // The changed file is written with CR LF throughout, including the lines that were not touched.
  EXPECT_EQ(FileText(u"C:\\cr.ini"), "[S]\r\nA=9\r\nB=2\r\n");
}

// Leading backslashes are refused both under an opened key and under a predefined one. Then each
// row sets a REG_SZ value, overwriting the last row's, and queries it back to see what was stored
// and what was added.
TEST_F(WindowsBehaviour, RegistryPathsAndTextTerminators) {
  HKEY root = nullptr, h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\T"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &root, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegCreateKeyExW(root, TEXT("\\lead"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("\\Software"), 0, KEY_READ, &h), ERROR_BAD_PATHNAME);
  struct Case {
    const char* what;
    std::vector<WCHAR> data;  // what the caller's memory holds
    DWORD set_bytes;
    DWORD stored;
    DWORD buffer;
    std::vector<BYTE> read;  // the first bytes of the caller's buffer after the query
  };
  // With 4 bytes set, the unit after them decides: a 0 there is stored too, making 6, while 'c'
  // leaves 4. On the query a missing terminator is put into the buffer if it has room, yet the
  // reported size stays 4. The closing '#' in each row shows where writing stopped.
  const Case cases[] = {
      {"terminator counted", {'a', 'b', 0, 'X'}, 6, 6, 16, {'a', 0, 'b', 0, 0, 0, '#'}},
      {"terminator not counted but there", {'a', 'b', 0, 'X'}, 4, 6, 16, {'a', 0, 'b', 0, 0, 0, '#'}},
      {"no terminator: one added on query", {'a', 'b', 'c', 0}, 4, 4, 16, {'a', 0, 'b', 0, 0, 0, '#'}},
      {"no terminator, no room for one", {'a', 'b', 'c', 0}, 4, 4, 4, {'a', 0, 'b', 0, '#'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(
        RegSetValueExW(root, TEXT("v"), 0, REG_SZ, reinterpret_cast<const BYTE*>(c.data.data()), c.set_bytes),
        ERROR_SUCCESS);
    BYTE buf[32];
    std::memset(buf, '#', sizeof buf);
    // Goes in as the room available, which the row may set below the real buffer, and comes back
    // as the stored size.
    DWORD size = c.buffer;
    EXPECT_EQ(RegQueryValueExW(root, TEXT("v"), nullptr, nullptr, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, c.stored) << "the size is the stored size";
    EXPECT_EQ(std::vector<BYTE>(buf, buf + c.read.size()), c.read);
  }
  RegCloseKey(root);
}

// First the path text alone, with its length and file part, then the effect of trailing separators
// and dots on files that exist.
TEST_F(WindowsBehaviour, FullPathNamesAndTrailingSeparators) {
  SetCurrentDirectoryW(TEXT("C:\\"));
  struct Case {
    const char16_t *in, *out;
    int part;  // offset of the file part, -1: none
  };
  // The offset counts units in the result: in "C:\\a\\b" the b is at 5. A ".." cannot climb above
  // the share, and the ".." left over from "..." is not resolved again.
  const Case cases[] = {
      {u"C:\\a.\\b", u"C:\\a\\b", 5},          // a folder loses one trailing dot
      {u"C:\\a..\\b", u"C:\\a.\\b", 6},        //
      {u"C:\\x\\a .\\y", u"C:\\x\\a \\y", 8},  //
      {u"C:\\x\\...", u"C:\\x\\", -1},         // nothing left of the last name: its folder
      {u"C:\\x\\...\\z", u"C:\\x\\..\\z", 8},  // "..." is a name, less one dot
      {u"C:\\x\\a. ", u"C:\\x\\a", 5},         // the last name loses dots and blanks
      {u"\\\\srv\\share\\a\\..\\..", u"\\\\srv\\share\\", -1},
      {u"\\\\srv\\share", u"\\\\srv\\share", 6},
      {u"c:\\lower", u"c:\\lower", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.in, c.in + std::char_traits<char16_t>::length(c.in)));
    WCHAR buf[MAX_PATH];
    LPWSTR part = nullptr;
    DWORD n = GetFullPathNameW(W(c.in), MAX_PATH, buf, &part);
    EXPECT_EQ(S(buf), c.out);
    EXPECT_EQ(n, std::char_traits<char16_t>::length(c.out));
    // No file part is reported when the result ends in a separator.
    EXPECT_EQ(part ? static_cast<int>(part - buf) : -1, c.part);
  }
  PutFile(u"C:\\dir\\file.txt", "x");
  SetLastError(0);
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\dir\\file.txt\\")), INVALID_FILE_ATTRIBUTES)
      << "a file is no folder";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // The same path that gave ERROR_PATH_NOT_FOUND for its attributes gives ERROR_INVALID_NAME when
  // opened.
  EXPECT_EQ(CreateFileW(TEXT("C:\\dir\\file.txt\\"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  HANDLE f = CreateFileW(TEXT("C:\\dir.\\file.txt"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(f, INVALID_HANDLE_VALUE) << "the folder's trailing dot goes";
  CloseHandle(f);
}

// Follows one handle through discarded, allocated, locked and discarded again, so the order of the
// calls matters; then turns a fixed block into a moveable one.
TEST_F(WindowsBehaviour, MoveableBlocksAreDiscardedAndModified) {
  // A zero-size moveable block is discarded: a handle without memory.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(h, nullptr);
  SetLastError(0);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISCARDED));
  EXPECT_EQ(GlobalFlags(h), static_cast<UINT>(GMEM_DISCARDED));
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalReAlloc(h, 32, GMEM_MOVEABLE), h) << "a reallocation gives it memory again";
  // This lock is held on purpose until the refused reallocation below.
  void* p = GlobalLock(h);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(GlobalSize(h), 32u);
  // Size zero discards only an unlocked block asked to move.
  EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), nullptr) << "locked";
  GlobalUnlock(h);
  EXPECT_EQ(GlobalReAlloc(h, 0, 0), nullptr) << "not asked to move";
  // Both refused calls must have left the block at its size.
  EXPECT_EQ(GlobalSize(h), 32u);
  // GlobalDiscard is a macro for a reallocation to size zero with GMEM_MOVEABLE, the call that was
  // refused while the block was locked.
  EXPECT_EQ(GlobalDiscard(h), h);
  EXPECT_EQ(GlobalFlags(h), static_cast<UINT>(GMEM_DISCARDED));
  // GMEM_MODIFY changes the flags only.
  EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_DISCARDABLE), h);
  EXPECT_EQ(GlobalFlags(h), static_cast<UINT>(GMEM_DISCARDED | GMEM_DISCARDABLE));
  EXPECT_EQ(GlobalFree(h), nullptr);
  // A fixed block made moveable: a new handle to the same memory.
  auto* fixed = static_cast<char*>(GlobalAlloc(GMEM_FIXED, 16));
  fixed[0] = 'k';
  // With GMEM_MODIFY the size is ignored, so the 0 does not discard the block.
  HGLOBAL moved = GlobalReAlloc(fixed, 0, GMEM_MODIFY | GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, static_cast<HGLOBAL>(fixed));
  EXPECT_EQ(GlobalLock(moved), fixed);
  // The low byte of the flags is the lock count.
  EXPECT_EQ(GlobalFlags(moved), 1u) << "one lock";
  EXPECT_EQ(GlobalHandle(fixed), moved);
  GlobalUnlock(moved);
  // The new handle now owns the memory, so it is freed through that handle and not through the old
  // pointer as well.
  EXPECT_EQ(GlobalFree(moved), nullptr);
}

}  // namespace
