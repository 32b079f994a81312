// The registry: keys, values, the size protocol and access.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32.h"
#include "tests/support/sandbox_test.h"

namespace {

// Runs the registry calls against the sandbox's registry, from creating keys to the rights of
// handles and users. Tests make their keys through Create or directly, set values, then read them
// back through the size query, the enumeration and the ANSI calls. These calls return their error
// code, so results are compared directly and GetLastError is not used. Each size or name length
// passed by pointer is both input and output, so it has to be set again before the next call.
class RegistryTest : public kelptest::SandboxTest {
 protected:
  // Opens the key if it already exists, since RegCreateKeyExW does both and the disposition is
  // dropped here. The root may itself be an open key, which makes the path relative to it. The
  // caller closes the handle; a failure is recorded and the test goes on.
  HKEY Create(LPCWSTR path, HKEY root = HKEY_LOCAL_MACHINE) {
    HKEY k = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disposition),
              ERROR_SUCCESS);
    return k;
  }
};

TEST_F(RegistryTest, CreateOpenAndCaseInsensitivePaths) {
  HKEY k = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\ORLIX\\KelpDrv"), 0, nullptr, 0, KEY_WRITE,
                            nullptr, &k, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(k);
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("software\\orlix\\kelpdrv"), 0, nullptr, 0, KEY_READ,
                            nullptr, &k, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(k);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Orlix\\KELPDRV"), 0, KEY_READ, &k),
            ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Orlix\\Missing"), 0, KEY_READ, &k),
            ERROR_FILE_NOT_FOUND);
  // k still held the handle value closed above, so null here shows that the failed open itself
  // clears the output.
  EXPECT_EQ(k, nullptr);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Orlix\\KelpDrv"), 0, KEY_READ, &k),
            ERROR_FILE_NOT_FOUND)
      << "the user hive is its own";
}

TEST_F(RegistryTest, ValueTypesAndTheSizeProtocol) {
  HKEY k = Create(TEXT("Software\\Test"));
  const WCHAR text[] = TEXT("C:\\_kelp");
  DWORD dword = 0x12345678;
  const BYTE blob[3] = {1, 2, 3};
  ASSERT_EQ(RegSetValueExW(k, TEXT("WithNul"), 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_SUCCESS);
  // The text is 8 characters and a terminator, 18 bytes; this call passes 16 of them, yet the
  // table below expects 18 back.
  ASSERT_EQ(RegSetValueExW(k, TEXT("NoNul"), 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text - 2),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(k, TEXT("Number"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), 4),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(k, TEXT("Blob"), 0, REG_BINARY, blob, 3), ERROR_SUCCESS);

  // The size is what each query must report. The lower-case name in the first row finds the value
  // set as WithNul, so value names ignore case too.
  struct Case {
    LPCWSTR name;
    DWORD type, size;
  } cases[] = {{TEXT("withnul"), REG_SZ, sizeof text},
               // set without its terminator, which follows it: kept, as Windows does
               {TEXT("NoNul"), REG_SZ, sizeof text},
               {TEXT("Number"), REG_DWORD, 4},
               {TEXT("Blob"), REG_BINARY, 3}};
  for (const auto& c : cases) {
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(k, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.size) << "sizes are byte-exact, terminator or not";
    BYTE small[2];
    // Two bytes are too few for the sizes in the table (18, 18, 4 and 3). The failing call must
    // still write the full size, so a caller can allocate and retry.
    size = 2;
    if (c.size > 2) {
      EXPECT_EQ(RegQueryValueExW(k, c.name, nullptr, &type, small, &size), ERROR_MORE_DATA);
      EXPECT_EQ(size, c.size);
    }
    BYTE buf[64] = {};
    size = sizeof buf;
    EXPECT_EQ(RegQueryValueExW(k, c.name, nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, c.size);
  }
  DWORD size = 4, got = 0;
  ASSERT_EQ(RegQueryValueExW(k, TEXT("Number"), nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(got, dword);
  EXPECT_EQ(RegQueryValueExW(k, TEXT("Nothing"), nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(k, TEXT("Blob")), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(k, TEXT("Blob")), ERROR_FILE_NOT_FOUND);
  char ansi[16];
  size = sizeof ansi;
  ASSERT_EQ(RegQueryValueExA(k, "WithNul", nullptr, nullptr, reinterpret_cast<BYTE*>(ansi), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(ansi, "C:\\_kelp");
  // Eight characters and the terminator at one byte each: half of the 18 bytes that the wide query
  // reports.
  EXPECT_EQ(size, 9u);
  RegCloseKey(k);
}

TEST_F(RegistryTest, EnumerationOrderAndBuffers) {
  HKEY k = Create(TEXT("Software\\ORLIX\\DuziRivoins\\iKELPFilter"));
  for (LPCWSTR sub : {TEXT("Zeta"), TEXT("alpha"), TEXT("Beta")}) RegCloseKey(Create(sub, k));
  DWORD one = 1;
  RegSetValueExW(k, TEXT("Second"), 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4);
  RegSetValueExW(k, TEXT("First"), 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4);
  std::u16string names;
  WCHAR name[32];
  DWORD i = 0, n = 32;
  while (RegEnumKeyExW(k, i++, name, &n, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    names += std::u16string(name, n) + u",";
    // On input n is the room in characters, on output the name's length without its terminator.
    // Left at 5 after "alpha", it would be too small for a later name of that length.
    n = 32;
  }
  // The keys were made as Zeta, alpha, Beta. Sorting by character code would put alpha last, so
  // this order also shows that case is ignored.
  EXPECT_EQ(names, u"alpha,Beta,Zeta,") << "subkeys in name order";
  n = 32;
  EXPECT_EQ(RegEnumKeyExW(k, 3, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  // "alpha" needs six characters with its terminator.
  n = 3;
  EXPECT_EQ(RegEnumKeyExW(k, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  n = 32;
  ASSERT_EQ(RegEnumValueW(k, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, n), u"Second") << "values in the order they were set";
  DWORD subkeys = 0, values = 0;
  EXPECT_EQ(RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 3u);
  EXPECT_EQ(values, 2u);
  char aname[8];
  DWORD an = 8;
  ASSERT_EQ(RegEnumKeyExA(k, 1, aname, &an, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(aname, "Beta");
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, TEXT("Software\\ORLIX\\DuziRivoins")), ERROR_ACCESS_DENIED)
      << "a key with subkeys is not deleted";
  RegCloseKey(k);
}

TEST_F(RegistryTest, AccessRightsOfHandlesAndUsers) {
  RegCloseKey(Create(TEXT("Software\\ORLIX\\KelpDrv")));
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\ORLIX\\KelpDrv"), 0, KEY_READ, &k),
            ERROR_SUCCESS);
  DWORD one = 1;
  // The caller may write this key, as Create has just shown; the refusal comes from the handle,
  // which was opened for reading only.
  EXPECT_EQ(RegSetValueExW(k, TEXT("X"), 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
            ERROR_ACCESS_DENIED);
  RegCloseKey(k);
  kelp::sandbox::SetUser(u"plain", false);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\ORLIX\\KelpDrv"), 0, KEY_WRITE, &k),
            ERROR_ACCESS_DENIED)
      << "the machine hive is written by administrators only";
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\ORLIX\\KelpDrv"), 0, KEY_READ, &k),
            ERROR_SUCCESS);
  RegCloseKey(k);
  HKEY u = Create(TEXT("SOFTWARE\\ORLIX\\DRIVER\\SETTINGS"), HKEY_CURRENT_USER);
  EXPECT_EQ(RegSetValueExW(u, TEXT("Enabled"), 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
            ERROR_SUCCESS);
  RegCloseKey(u);
  // No handle is opened between the two closes, so the value cannot have been given out again.
  EXPECT_EQ(RegCloseKey(u), ERROR_INVALID_HANDLE);
}

}  // namespace
