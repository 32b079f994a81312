// The library's own exports: profiles, palette, version and help file names.
#include <gtest/gtest.h>

#include "statusdata/status_codes.h"
#include "statusdata/status_errors.h"
#include "tests/statusdata/status_library.h"

using namespace quodat;
using statustest::StatusLibraryTest;

// The exports are declared by hand, so a parameter changed in the library must be changed here as
// well. Records are passed as LPVOID, which lets the tests use plain DWORD arrays.
KELP_API BOOL WINAPI PatGetPeripheralProfile(DWORD, LPVOID, LPDWORD);
KELP_API BOOL WINAPI PatGetPalette(LPVOID, LPDWORD);
KELP_API BOOL WINAPI PatGetDllVersion(LPVOID);
KELP_API BOOL WINAPI PatGetStatusHelpFileName(DWORD, LPVOID, DWORD, LPSTR, LPDWORD);

TEST(LibraryExports, PeripheralProfiles) {
  DWORD rec[5] = {};
  // Five DWORDs of 4 bytes; the call takes the buffer size in and gives the needed size back.
  DWORD size = 20;
  ASSERT_TRUE(PatGetPeripheralProfile(1, rec, &size));
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(std::vector<DWORD>(rec, rec + 5), (std::vector<DWORD>{0x20000, 1, 3, 2, 0}));
  ASSERT_TRUE(PatGetPeripheralProfile(0x8000, rec, &size));
  EXPECT_EQ(std::vector<DWORD>(rec, rec + 5), (std::vector<DWORD>{0x20000, 1, 64, 0, 0}));
  // One byte too few: the call fails and raises size to 20, so the next calls have room and fail
  // for their own reason.
  size = 19;
  EXPECT_FALSE(PatGetPeripheralProfile(1, rec, &size));
  EXPECT_EQ(GetLastError(), kErrBuffer);
  EXPECT_EQ(size, 20u);
  EXPECT_FALSE(PatGetPeripheralProfile(3, rec, &size));
  EXPECT_EQ(GetLastError(), kErrParam);
  EXPECT_FALSE(PatGetPeripheralProfile(1, nullptr, &size));
  EXPECT_EQ(GetLastError(), kErrParam);

  BYTE palette[64];
  DWORD psize = sizeof palette;
  // Fails even with a good buffer, while the null pointer below is reported as a parameter error
  // instead.
  EXPECT_FALSE(PatGetPalette(palette, &psize));
  EXPECT_EQ(GetLastError(), kErrNoPalette);
  EXPECT_FALSE(PatGetPalette(nullptr, &psize));
  EXPECT_EQ(GetLastError(), kErrParam);
}

TEST_F(StatusLibraryTest, VersionFromTheVersionResource) {
  DWORD rec[8];
  // The filler shows that the last four fields are really written as 0 and not just left alone.
  std::fill(std::begin(rec), std::end(rec), 0xEEEEEEEE);
  // The caller states the record size first, eight DWORDs; 31 is refused below.
  rec[0] = 32;
  ASSERT_TRUE(PatGetDllVersion(rec)) << GetLastError();
  EXPECT_EQ(rec[0], 32u);
  EXPECT_EQ(rec[1], 0x00010000u) << "file version 0.1.0.0";
  EXPECT_EQ(rec[2], 0x2000100u);
  EXPECT_EQ(rec[3], 0x3060000u);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(rec[i], 0u);
  rec[0] = 31;
  EXPECT_FALSE(PatGetDllVersion(rec));
  EXPECT_EQ(GetLastError(), kErrParam);
}

TEST_F(StatusLibraryTest, HelpFileNamesAreEmpty) {
  PrnInfoEx* r = Printer({10001});
  // Starts non-empty, so the empty result proves a write. The size of 1 that comes back counts the
  // terminator.
  char name[8] = "x";
  DWORD size = sizeof name;
  ASSERT_TRUE(PatGetStatusHelpFileName(1, r, 0, name, &size));
  EXPECT_STREQ(name, "");
  EXPECT_EQ(size, 1u);
  // Even an empty name needs one byte for its terminator.
  size = 0;
  EXPECT_FALSE(PatGetStatusHelpFileName(1, r, 0, name, &size));
  EXPECT_EQ(GetLastError(), kErrBuffer);
  EXPECT_FALSE(PatGetStatusHelpFileName(0x8000, r, 0, name, &size));
  EXPECT_EQ(GetLastError(), kErrMissing) << "no priority table for the machine kind";
  EXPECT_FALSE(PatGetStatusHelpFileName(1, nullptr, 0, name, &size));
  EXPECT_EQ(GetLastError(), kErrParam);
}

// The Win32 layer's string and version functions over the library's resources.
TEST_F(StatusLibraryTest, StringAndVersionResourcesThroughTheLayer) {
  WCHAR buf[64];
  EXPECT_EQ(LoadStringW(module_, 1000, buf, 64), 11);
  EXPECT_EQ(kelptest::U16(buf), u"Operational");
  // Five places hold four characters and the terminator; the result counts the characters only.
  EXPECT_EQ(LoadStringW(module_, 1000, buf, 5), 4) << "cut to the buffer";
  EXPECT_EQ(kelptest::U16(buf), u"Oper");
  const WCHAR* direct = nullptr;
  // With a length of 0 LoadStringW stores a pointer to the resource itself instead of copying.
  // That text has no terminator, so the returned length must be used with it.
  EXPECT_EQ(LoadStringW(module_, 3500, reinterpret_cast<LPWSTR>(&direct), 0), 2);
  EXPECT_EQ(kelptest::U16(direct, 2), u", ");
  EXPECT_EQ(LoadStringW(module_, 1113, buf, 64), 0) << "an id the tables skip";
  // String resources come in blocks of 16: block 63 holds ids 992 to 1007, and so the id 1000
  // loaded above.
  EXPECT_EQ(FindResourceExW(module_, RT_STRING, MAKEINTRESOURCEW(63), 0x040E), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));

  // Set to 1 to show that the call writes the 0.
  DWORD handle = 1;
  DWORD size = GetFileVersionInfoSizeW(kelptest::Wide(kPath), &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(kelptest::Wide(kPath), 0, size, block.data()));
  LPVOID value = nullptr;
  UINT len = 0;
  // 0409 is US English and 04B0 is code page 1200, Unicode. The value returned points into block,
  // which must stay alive while it is read.
  ASSERT_TRUE(
      VerQueryValueW(block.data(), TEXT("\\StringFileInfo\\040904B0\\OriginalFilename"), &value, &len));
  EXPECT_EQ(kelptest::U16(value), u"Quodat64.dll");
  ASSERT_TRUE(VerQueryValueW(block.data(), TEXT("\\"), &value, &len));
  EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(value)->dwSignature, 0xFEEF04BDu);
  EXPECT_FALSE(VerQueryValueW(block.data(), TEXT("\\StringFileInfo\\Missing"), &value, &len));
}

// Before a locale is set the library asks for its texts in the neutral
// language 0x0400, which FindResourceEx takes as the user's language; a given
// language falls back to its neutral sublanguage and the neutral resources.
TEST_F(StatusLibraryTest, TextsBeforeALocaleIsSetComeInTheUsersLanguage) {
  // The choice is kept by the library and used by the ResLoadString call below.
  quodat::SelectLanguage(0x0400);
  char text[64];
  ASSERT_EQ(quodat::ResLoadString(1000, text, sizeof text), quodat::kOk);
  EXPECT_STREQ(text, "Operational");
  struct Case {
    WORD lang;
    bool found;
  } cases[] = {{0x0400, true}, {0x0800, true},  {0x0409, true},
               {0x0411, true}, {0x0009, false}, {0x0809, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    EXPECT_EQ(FindResourceExW(module_, RT_STRING, MAKEINTRESOURCEW(63), c.lang) != nullptr, c.found);
  }
  EXPECT_NE(FindResourceExW(module_, RT_BITMAP, TEXT("BM_ADF"), 0x0411), nullptr) << "the neutral picture";
}
