// The library's own exports: profiles, palette, version and help file names.
#include <gtest/gtest.h>

#include "statusdata/status_errors.h"
#include "tests/statusdata/status_library.h"

using namespace quodat;
using statustest::StatusLibraryTest;

KELP_API BOOL WINAPI PatGetPeripheralProfile(DWORD, LPVOID, LPDWORD);
KELP_API BOOL WINAPI PatGetPalette(LPVOID, LPDWORD);
KELP_API BOOL WINAPI PatGetDllVersion(LPVOID);
KELP_API BOOL WINAPI PatGetStatusHelpFileName(DWORD, LPVOID, DWORD, LPSTR, LPDWORD);

TEST(LibraryExports, PeripheralProfiles) {
  DWORD rec[5] = {};
  DWORD size = 20;
  ASSERT_TRUE(PatGetPeripheralProfile(1, rec, &size));
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(std::vector<DWORD>(rec, rec + 5), (std::vector<DWORD>{0x20000, 1, 3, 2, 0}));
  ASSERT_TRUE(PatGetPeripheralProfile(0x8000, rec, &size));
  EXPECT_EQ(std::vector<DWORD>(rec, rec + 5), (std::vector<DWORD>{0x20000, 1, 64, 0, 0}));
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
  EXPECT_FALSE(PatGetPalette(palette, &psize));
  EXPECT_EQ(GetLastError(), kErrNoPalette);
  EXPECT_FALSE(PatGetPalette(nullptr, &psize));
  EXPECT_EQ(GetLastError(), kErrParam);
}

TEST_F(StatusLibraryTest, VersionFromTheVersionResource) {
  DWORD rec[8];
  std::fill(std::begin(rec), std::end(rec), 0xEEEEEEEE);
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
  char name[8] = "x";
  DWORD size = sizeof name;
  ASSERT_TRUE(PatGetStatusHelpFileName(1, r, 0, name, &size));
  EXPECT_STREQ(name, "");
  EXPECT_EQ(size, 1u);
  size = 0;
  EXPECT_FALSE(PatGetStatusHelpFileName(1, r, 0, name, &size));
  EXPECT_EQ(GetLastError(), kErrBuffer);
  EXPECT_FALSE(PatGetStatusHelpFileName(0x8000, r, 0, name, &size));
  EXPECT_EQ(GetLastError(), kErrMissing) << "no priority table for the machine kind";
  EXPECT_FALSE(PatGetStatusHelpFileName(1, nullptr, 0, name, &size));
  EXPECT_EQ(GetLastError(), kErrParam);
}
