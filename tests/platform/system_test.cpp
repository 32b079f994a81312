// System facts a test sets: version, terminal server, locale.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32.h"
#include "tests/support/sandbox_test.h"

namespace {

using SystemTest = kelptest::SandboxTest;

// These tests change a fact of the sandboxed machine through a kelp::sandbox setter and then ask
// for it with the Win32 call a program would use. The last one sets nothing and looks at the
// profile that is there from the start. Several checks lean on the starting state, such as no
// terminal server and locale 0x0409, so a fact left over from another test would break them.
TEST_F(SystemTest, VersionRecordsOfBothSizes) {
  kelp::sandbox::OsVersion v;
  v.major = 5;
  v.minor = 0;
  v.sp_major = 4;
  v.product_type = VER_NT_SERVER;
  v.csd = u"Service Pack 4";
  kelp::sandbox::SetOsVersion(v);
  OSVERSIONINFOW small{};
  // The caller states the record's size before the call, and that is how GetVersionExW tells the
  // short record from the extended one.
  small.dwOSVersionInfoSize = sizeof small;
  ASSERT_TRUE(GetVersionExW(&small));
  EXPECT_EQ(small.dwMajorVersion, 5u);
  EXPECT_EQ(small.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(std::u16string(small.szCSDVersion), u"Service Pack 4");
  OSVERSIONINFOEXW ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
  EXPECT_EQ(ex.wServicePackMajor, 4);
  EXPECT_EQ(ex.wProductType, VER_NT_SERVER);
  OSVERSIONINFOW bad{};
  // 100 matches neither record, 276 bytes for the short one and 284 for the extended one, so the
  // call must refuse it.
  bad.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExW(&bad));
}

TEST_F(SystemTest, VerifyVersionInfoTerminalSuiteAndVersions) {
  auto terminal = [] {
    OSVERSIONINFOEXW want{};
    want.dwOSVersionInfoSize = sizeof want;
    // With VER_AND, the suite bits named here must all be present on the machine. The lambda asks
    // the same question before and after the setting changes.
    want.wSuiteMask = VER_SUITE_TERMINAL;
    return VerifyVersionInfoW(&want, VER_SUITENAME, VerSetConditionMask(0, VER_SUITENAME, VER_AND));
  };
  EXPECT_FALSE(terminal());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OLD_WIN_VERSION));
  kelp::sandbox::SetTerminalServer(true);
  EXPECT_TRUE(terminal());

  // The condition reads as machine against wanted, and the machine is 10.0 here. The major number
  // decides first: 11.0 with VER_LESS holds because 10 < 11, though the minors alone (0 < 0) would
  // not. For 10.1 the majors tie, and 0 >= 1 fails.
  struct Case {
    DWORD major, minor;
    BYTE cond;
    bool want;
  } cases[] = {{6, 0, VER_GREATER_EQUAL, true},
               {10, 0, VER_EQUAL, true},
               {10, 1, VER_GREATER_EQUAL, false},
               {11, 0, VER_LESS, true}};
  for (const auto& c : cases) {
    OSVERSIONINFOEXW want{};
    want.dwOSVersionInfoSize = sizeof want;
    want.dwMajorVersion = c.major;
    want.dwMinorVersion = c.minor;
    ULONGLONG mask = 0;
    VER_SET_CONDITION(mask, VER_MAJORVERSION, c.cond);
    VER_SET_CONDITION(mask, VER_MINORVERSION, c.cond);
    EXPECT_EQ(VerifyVersionInfoW(&want, VER_MAJORVERSION | VER_MINORVERSION, mask), c.want ? TRUE : FALSE)
        << c.major << "." << c.minor;
  }
}

TEST_F(SystemTest, LocaleValuesAndTheirBuffers) {
  EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
  kelp::sandbox::SetUserLocale(0x0411);
  EXPECT_EQ(GetUserDefaultLCID(), 0x0411u);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0411);
  struct Case {
    LCTYPE type;
    const char16_t* want;
  } cases[] = {
      {LOCALE_ICOUNTRY, u"81"}, {LOCALE_IDEFAULTANSICODEPAGE, u"932"}, {LOCALE_SISO639LANGNAME, u"ja"}};
  for (const auto& c : cases) {
    WCHAR buf[16];
    // For "81" the count is 3, two digits and the terminator.
    int n = GetLocaleInfoW(GetUserDefaultLCID(), c.type, buf, 16);
    EXPECT_EQ(std::u16string(buf), c.want);
    EXPECT_EQ(n, static_cast<int>(std::char_traits<char16_t>::length(c.want)) + 1)
        << "the count includes the terminator";
    // A null buffer of size 0 asks for the needed size, which must equal the count just written.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, c.type, nullptr, 0), n);
  }
  WCHAR one[1];
  EXPECT_EQ(GetLocaleInfoW(0x0411, LOCALE_ICOUNTRY, one, 1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(SystemTest, LocalTimeCanBeFixed) {
  // The fields run year, month, day of week, day, so 4 is the weekday and 29 the day.
  SYSTEMTIME fixed{2024, 2, 4, 29, 23, 59, 58, 0};
  kelp::sandbox::SetLocalTime(fixed);
  SYSTEMTIME now;
  GetLocalTime(&now);
  EXPECT_EQ(now.wYear, 2024);
  EXPECT_EQ(now.wDay, 29);
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&now, &ft));
  // SystemTimeToFileTime ignores the weekday, so the one read back is worked out from the date.
  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  EXPECT_EQ(back.wDayOfWeek, 4) << "29 February 2024 was a Thursday";
  EXPECT_EQ(back.wSecond, 58);
}

// A fresh machine's user has a profile with its documents folder, where a
// program (the sheets' file dialogs among them) finds the user's files.
TEST_F(SystemTest, TheUsersProfileHoldsItsDocuments) {
  WCHAR profile[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(TEXT("USERPROFILE"), profile, MAX_PATH), 0u);
  const DWORD documents =
      GetFileAttributesW((std::basic_string<WCHAR>(profile) + TEXT("\\Documents")).c_str());
  // INVALID_FILE_ATTRIBUTES has all its bits set, so without this check a missing folder would
  // pass the directory test below.
  ASSERT_NE(documents, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(documents & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
