// Modules and processes on the sandbox.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/platform/fixtures/fixture_paths.h"
#include "tests/support/resource_image.h"
#include "tests/support/sandbox_test.h"

namespace {

using kelptest::ResourceOnlyImage;

class ModuleTest : public kelptest::SandboxTest {
 protected:
  // The test module's entry point reports in the process environment, which
  // outlives a test when the suite runs in one process.
  void SetUp() override {
    kelptest::SandboxTest::SetUp();
    // A null value removes the variable, so Env gives an empty string until an entry point has
    // run.
    SetEnvironmentVariableW(TEXT("TEST_MODULE_STATE"), nullptr);
  }
  // Copies a real file of the host to where the sandbox keeps the given Windows path, making the
  // folders on the way.
  void Install(const char* host_file, const std::u16string& windows_path) {
    std::filesystem::create_directories(std::filesystem::path(Host(windows_path)).parent_path());
    std::filesystem::copy_file(host_file, Host(windows_path),
                               std::filesystem::copy_options::overwrite_existing);
  }
  // A missing variable leaves the zeroed buffer untouched and reads as an empty string. Values
  // must fit in 63 characters.
  static std::u16string Env(LPCWSTR name) {
    WCHAR buf[64] = {};
    GetEnvironmentVariableW(name, buf, 64);
    return buf;
  }
};

TEST_F(ModuleTest, LoadsAModuleStoredUnderItsWindowsName) {
  Install(kelptest::TestModuleFile(), u"C:\\Windows\\system32\\spool\\drivers\\x64\\3\\KC10T520.DLL");
  // The spelling differs in case from the installed path, and the lookup must still find the file.
  // The module then reports the path as asked for here, not as stored.
  HMODULE m = LoadLibraryW(TEXT("C:\\WINDOWS\\System32\\spool\\drivers\\x64\\3\\kc10t520.dll"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Env(TEXT("TEST_MODULE_STATE")), u"attached") << "DllMain sees the process attach";
  auto add = GetProcAddressAs<int(WINAPI*)(int, int)>(m, "TestModuleAdd");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(GetProcAddress(m, "Missing"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(m, path, MAX_PATH);
  EXPECT_EQ(std::u16string(path), u"C:\\WINDOWS\\System32\\spool\\drivers\\x64\\3\\kc10t520.dll");
  // Eight units hold seven characters and the terminator. The return value is the buffer size, and
  // the last error tells that the path was cut.
  WCHAR small[8];
  EXPECT_EQ(GetModuleFileNameW(m, small, 8), 8u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::u16string(small), u"C:\\WIND");
  EXPECT_EQ(LoadLibraryW(TEXT("C:\\Windows\\system32\\spool\\drivers\\x64\\3\\KC10T520.DLL")), m)
      << "counted, not reloaded";
  EXPECT_EQ(GetModuleHandleW(TEXT("kc10t520.dll")), m);
  // The module was loaded twice, so this free lowers the count to one and must not run the detach.
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(Env(TEXT("TEST_MODULE_STATE")), u"attached");
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(Env(TEXT("TEST_MODULE_STATE")), u"detached") << "DllMain sees the detach at the last free";

  EXPECT_EQ(LoadLibraryW(TEXT("C:\\Windows\\system32\\missing.dll")), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // The load below gives a bare name, so it also shows that the system directory is searched.
  PutFile(u"C:\\Windows\\system32\\notelf.dll", "MZ not a module");
  EXPECT_EQ(LoadLibraryW(TEXT("notelf.dll")), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
}

TEST_F(ModuleTest, ADataFileLoadRunsNoCodeAndRefusesWhatIsNoModule) {
  Install(kelptest::TestModuleFile(), u"C:\\Windows\\system32\\spool\\drivers\\x64\\3\\KC10T520.DLL");
  LPCWSTR path = TEXT("C:\\Windows\\system32\\spool\\drivers\\x64\\3\\KC10T520.DLL");
  HMODULE data = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Env(TEXT("TEST_MODULE_STATE")), u"") << "no entry point runs";
  EXPECT_EQ(GetProcAddress(data, "TestModuleAdd"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(FindResourceW(data, MAKEINTRESOURCEW(1), RT_STRING), nullptr) << "the module has no resources";
  EXPECT_EQ(GetModuleHandleW(TEXT("KC10T520.DLL")), nullptr) << "a data file is no loaded module";
  HMODULE code = LoadLibraryW(path);
  ASSERT_NE(code, nullptr);
  EXPECT_NE(code, data);
  EXPECT_EQ(Env(TEXT("TEST_MODULE_STATE")), u"attached");
  // This hands out the code module a second time, so code is freed twice below, while data keeps
  // its own single free.
  EXPECT_EQ(LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE), code)
      << "a loaded module serves as data";
  FreeLibrary(code);
  FreeLibrary(code);
  EXPECT_TRUE(FreeLibrary(data));
  EXPECT_FALSE(FreeLibrary(data));

  // Not a module, and an image whose program headers lie outside the file.
  std::string elf(64, '\0');
  // The literal is split because E is a hex digit: written in one piece, the escape would swallow
  // it.
  elf.replace(0, 6,
              "\x7f"
              "ELF\x02\x01");
  // The low bytes are enough, as the fields are little-endian and the rest is zero. The headers
  // would end at 40 + 9 * 56 = 544, far past the 64 bytes of the file.
  elf[32] = 40;  // program headers at 40 ...
  elf[54] = 56;  // ... of 56 bytes each ...
  elf[56] = 9;   // ... nine of them
  for (auto [name, bytes] :
       {std::pair<const char16_t*, std::string>{u"C:\\data\\notelf.dll", "MZ not a module"},
        {u"C:\\data\\short.dll",
         "\x7f"
         "ELF"},
        {u"C:\\data\\lying.dll", elf}}) {
    PutFile(name, bytes);
    EXPECT_EQ(LoadLibraryExW(reinterpret_cast<LPCWSTR>(name), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  }
}

// Two data files of one size whose resources differ, loaded and freed in
// turn: the memory of the one freed is often the other's next, and what the
// layer knew of the first must go with it.
TEST_F(ModuleTest, AFreedModulesResourcesAreForgotten) {
  PutFile(u"C:\\data\\first.dll", ResourceOnlyImage(1, std::string(40, 'A')));
  PutFile(u"C:\\data\\second.dll", ResourceOnlyImage(2, std::string(40, 'B')));
  // Eight alternating rounds give the freed memory several chances to be used again by the other
  // file.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const bool first = round % 2 == 0;
    HMODULE m = LoadLibraryExW(first ? TEXT("C:\\data\\first.dll") : TEXT("C:\\data\\second.dll"), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr);
    // The other file's id is asked for first: an entry left from the round before would be found
    // here.
    EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCEW(first ? 2 : 1), RT_RCDATA), nullptr);
    HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(first ? 1 : 2), RT_RCDATA);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(SizeofResource(m, r), 40u);
    // The pointer leads into the module's own memory, so the bytes are compared before the module
    // is freed.
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(m, r)));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, 40), std::string(40, first ? 'A' : 'B'));
    EXPECT_TRUE(FreeLibrary(m));
  }
}

// One version block: length, value length, type, key, value, children,
// each part on a 4-byte boundary.
std::string VersionBlock(const std::u16string& key, const std::string& value, const std::string& children) {
  // Six bytes are kept for the three header words and filled at the end, when the full size is
  // known. The type word stays 0, for binary data.
  std::string b(6, '\0');
  b.append(reinterpret_cast<const char*>(key.c_str()), (key.size() + 1) * 2);
  // Rounds up to a multiple of 4. For "Translation" the header and the key with its terminator
  // take 6 + 24 = 30 bytes, padded to 32; the 4-byte value then makes a block of 36.
  b.resize((b.size() + 3) & ~size_t{3}, '\0');
  b += value;
  b.resize((b.size() + 3) & ~size_t{3}, '\0');
  b += children;
  const auto put16 = [&b](size_t at, size_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
  };
  // The length covers the children as well, so a parent must be built from finished child blocks.
  put16(0, b.size());
  put16(2, value.size());
  return b;
}

// The version information of a file is read within its resource and within
// the caller's buffer: a root block that claims more than the resource
// holds is refused, and a buffer too short for the whole block is queried
// only as far as it was filled.
TEST_F(ModuleTest, VersionInformationStaysWithinItsResourceAndTheCallersBuffer) {
  const std::string translation("\x09\x04\xB0\x04", 4);
  // Sizes from the inside out: Translation 36, VarFileInfo 32 + 36 = 68, and the root 40 + 52 + 68
  // = 160 bytes.
  const std::string block =
      VersionBlock(u"VS_VERSION_INFO", std::string(52, '\x11'),
                   VersionBlock(u"VarFileInfo", "", VersionBlock(u"Translation", translation, "")));
  PutFile(u"C:\\data\\good.dll", ResourceOnlyImage(1, block, 16));
  std::string lying = block;
  // Together the two bytes make the root's length word 0x01F0 = 496, while the resource holds 160
  // bytes.
  lying[0] = static_cast<char>(0xF0);  // the root claims 240 bytes more than it has
  lying[1] = static_cast<char>(0x01);
  PutFile(u"C:\\data\\lying.dll", ResourceOnlyImage(1, lying, 16));

  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(TEXT("C:\\data\\good.dll"), &handle);
  ASSERT_EQ(size, block.size());
  std::vector<BYTE> whole(size);
  ASSERT_TRUE(GetFileVersionInfoW(TEXT("C:\\data\\good.dll"), 0, size, whole.data()));
  LPVOID value = nullptr;
  UINT length = 0;
  // The value returned points into whole, so that buffer must outlive its use.
  ASSERT_TRUE(VerQueryValueW(whole.data(), TEXT("\\VarFileInfo\\Translation"), &value, &length));
  EXPECT_EQ(std::string(static_cast<const char*>(value), length), translation);

  // Cut before the translation: the query fails instead of reading on.
  std::vector<BYTE> cut(size - 8);
  ASSERT_TRUE(GetFileVersionInfoW(TEXT("C:\\data\\good.dll"), 0, static_cast<DWORD>(cut.size()), cut.data()));
  EXPECT_FALSE(VerQueryValueW(cut.data(), TEXT("\\VarFileInfo\\Translation"), &value, &length));
  EXPECT_TRUE(VerQueryValueW(cut.data(), TEXT("\\"), &value, &length));
  EXPECT_EQ(length, 52u);
  // Four bytes cannot hold even the six of a block's header, so this buffer is refused instead of
  // being filled in part.
  BYTE tiny[4];
  EXPECT_FALSE(GetFileVersionInfoW(TEXT("C:\\data\\good.dll"), 0, sizeof tiny, tiny));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  EXPECT_EQ(GetFileVersionInfoSizeW(TEXT("C:\\data\\lying.dll"), &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  std::vector<BYTE> other(size);
  EXPECT_FALSE(GetFileVersionInfoW(TEXT("C:\\data\\lying.dll"), 0, size, other.data()));
}

int WINAPI Fake() { return 42; }

TEST_F(ModuleTest, SystemLibrariesAndRegisteredModules) {
  HMODULE userenv = LoadLibraryW(TEXT("userenv.dll"));
  ASSERT_NE(userenv, nullptr);
  EXPECT_NE(GetProcAddress(userenv, "GetUserProfileDirectoryW"), nullptr);
  FreeLibrary(userenv);
  // Neither the missing extension nor the capitals may keep the library from being found.
  HMODULE shell = LoadLibraryW(TEXT("SHELL32"));
  ASSERT_NE(shell, nullptr);
  EXPECT_NE(GetProcAddress(shell, "SHGetKnownFolderPath"), nullptr);
  FreeLibrary(shell);

  // Registered by bare name, the module is found below by a full path in another case. No file
  // lies behind it, so the load fails once it is unregistered.
  kelp::sandbox::RegisterModule(u"QMPNInf.dll", {{"Answer", reinterpret_cast<void*>(&Fake)}});
  HMODULE m = LoadLibraryW(TEXT("C:\\Windows\\system32\\qmpninf.dll"));
  ASSERT_NE(m, nullptr);
  auto fn = GetProcAddressAs<int(WINAPI*)()>(m, "Answer");
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(), 42);
  FreeLibrary(m);
  kelp::sandbox::UnregisterModule(u"QMPNInf.dll");
  EXPECT_EQ(LoadLibraryW(TEXT("C:\\Windows\\system32\\qmpninf.dll")), nullptr);

  kelp::sandbox::SetProcessImagePath(u"C:\\Windows\\explorer.exe");
  WCHAR path[MAX_PATH];
  // A null module stands for the program itself, whose path was set just above.
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\explorer.exe");
}

TEST_F(ModuleTest, CreateProcessRunsAProgramOfTheSandboxAndWaits) {
  Install(kelptest::TestChildFile(), u"C:\\Windows\\system32\\spool\\drivers\\x64\\3\\setup.exe");
  CreateDirectoryW(TEXT("C:\\work"), nullptr);
  // A writable array, because CreateProcessW may change the command line in place. No application
  // name is passed, so the program is taken from the first quoted part.
  WCHAR cmd[] =
      TEXT("\"C:\\Windows\\system32\\spool\\drivers\\x64\\3\\setup.exe\" C:\\work\\out.ini \"two words\"");
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // Without this flag the wShowWindow value would be ignored.
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                             TEXT("C:\\work"), &si, &pi));
  // The exit code and the file the child writes are read only after this wait; earlier, the child
  // could still be running.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 7u);
  // Both handles belong to the caller, and closing one does not close the other.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  WCHAR buf[64];
  // The quoted argument must reach the child as one piece without its quotes, and the Dir entry
  // below shows that it ran in the folder asked for.
  GetPrivateProfileStringW(TEXT("Child"), TEXT("Arg"), nullptr, buf, 64, TEXT("C:\\work\\out.ini"));
  EXPECT_EQ(std::u16string(buf), u"two words");
  GetPrivateProfileStringW(TEXT("Child"), TEXT("Dir"), nullptr, buf, 64, TEXT("C:\\work\\out.ini"));
  EXPECT_EQ(std::u16string(buf), u"C:\\work");

  // No such file was installed, so the start itself must fail, with no process to wait for.
  WCHAR missing[] = TEXT("C:\\nothing.exe");
  EXPECT_FALSE(CreateProcessW(nullptr, missing, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
