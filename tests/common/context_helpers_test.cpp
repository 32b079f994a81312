/*
 * Checks three groups of stateless lookups through direct calls: custom paper slots with their
 * unit conversion, path macro expansion, and picture or text numbers by control. The path cases
 * take their expected folders from the running system rather than from fixed strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/context/custom_paper.h"
#include "common/context/path_macros.h"
#include "common/context/picture_text.h"

namespace {

TEST(CustomPaper, SlotsAndCodes) {
  EXPECT_EQ(OptCustomPaperSlotCount(nullptr), 12);
  struct Case {
    int slot;
    DWORD code;
  } const cases[] = {{0, 384}, {9, 393}, {10, 256}, {11, 448}};
  // Each pair is checked both ways. Slots 0 to 9 follow 384 + slot, so 9 gives 393, while 10 and
  // 11 break the run with 256 and 448.
  for (const Case& c : cases) {
    EXPECT_EQ(OptCustomPaperCode(c.slot, 12, nullptr), c.code) << c.slot;
    EXPECT_EQ(OptCustomPaperSlot(c.code, nullptr), c.slot) << c.code;
  }
  EXPECT_EQ(OptCustomPaperCode(10, 10, nullptr), 0u) << "slot beyond the count given";
  EXPECT_EQ(OptCustomPaperCode(-1, 12, nullptr), 0u);
  // The answer 0 is also the number of the first slot, so the result alone does not tell an
  // unknown code from 384.
  EXPECT_EQ(OptCustomPaperSlot(8, nullptr), 0) << "A3 has no slot";
  EXPECT_TRUE(OptIsStoredPaperCode(384));
  EXPECT_TRUE(OptIsStoredPaperCode(393));
  EXPECT_FALSE(OptIsStoredPaperCode(383));
  EXPECT_FALSE(OptIsStoredPaperCode(394));
}

TEST(CustomPaper, InchAndMillimetreSteps) {
  struct Case {
    DWORD inch, mm;
  } const toMm[] = {{100, 254}, {1, 3}, {0, 0}, {2, 6}, {850, 2159}, {1169, 2970}};
  // The ratio is 254 to 100, rounded up: 1 gives 2.54, hence 3, and 1169 gives 2969.26, hence
  // 2970.
  for (const Case& c : toMm) EXPECT_EQ(OptInchToMmCeil(c.inch), c.mm) << c.inch;
  // Rounding up means the way back never falls below the value started from.
  for (DWORD v = 0; v < 3000; ++v) ASSERT_GE(OptMmToInch(OptInchToMmCeil(v)), v) << v;
  EXPECT_EQ(OptMmToInch(254), 100u);
  // The way back rounds down: 25300 / 254 is about 99.6, hence 99.
  EXPECT_EQ(OptMmToInch(253), 99u);
  // 20000000 * 254 is 5080000000, more than 32 bits hold, so the product needs a wider type.
  EXPECT_EQ(OptInchToMmCeil(20000000), 50800000u) << "no overflow of the intermediate product";
}

std::u16string Str(const WCHAR* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

// Keeps the first three characters, such as "C:\", so the cases append "_kelp" without another
// separator.
std::u16string SystemDriveRoot() {
  WCHAR dir[MAX_PATH + 1];
  GetSystemDirectoryW(dir, MAX_PATH + 1);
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
    // The buffer is zeroed because copy() adds no terminator.
    WCHAR buf[MAX_PATH + 1] = {};
    c.in.copy(reinterpret_cast<char16_t*>(buf), c.in.size());
    EXPECT_EQ(CtxExpandPathMacros(buf, MAX_PATH + 1, nullptr), c.ok) << std::string(c.in.begin(), c.in.end());
    // A refused path must come back unchanged, so the text is compared for failures too.
    EXPECT_EQ(Str(buf), c.out) << std::string(c.in.begin(), c.in.end());
  }
}

TEST(PictureText, ControlsAndValuePictures) {
  EXPECT_EQ(TblPictureTextId(2003), 13187);
  EXPECT_EQ(TblPictureTextId(2803), 13196);
  EXPECT_EQ(TblPictureTextId(3115), -1);
  EXPECT_EQ(TblPictureTextId(2004), 0);
  struct Case {
    WORD control;
    DWORD flags, value;
    WORD picture;
  } const cases[] = {
      {2937, 0, 13137, 7447},   {2937, 0x4, 13137, 7451},
      {2937, 0x8, 13140, 7452}, {2937, 0x3, 13139, 7445},  // the disabled bits alone keep the plain picture
      {2937, 0, 13141, 0},      {2936, 0, 13137, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TblControlValueResourceFor(c.control, c.flags, c.value), c.picture)
        << c.value << "/" << c.flags;
  EXPECT_EQ(TblControlValueTipFor(2937, 13137), 0);
}

}  // namespace
