// Files on the sandbox: dispositions, sharing, reading and writing, times,
// attributes, copy, delete, move, folders, wildcard search and mapping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tests/support/sandbox_test.h"

namespace {

using FileTest = kelptest::SandboxTest;

// A handle opened with both rights and share mode 0 keeps out any second open that wants the data,
// which the sharing table below relies on.
constexpr DWORD kRW = GENERIC_READ | GENERIC_WRITE;

// Runs each disposition against a missing and an existing file. A valid handle does not imply
// ERROR_SUCCESS: CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed and still leave
// ERROR_ALREADY_EXISTS, so the handle and the error are checked separately.
TEST_F(FileTest, DispositionsOnMissingAndExistingFiles) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;
    // nullptr means that the file must not exist after the call; any other pointer is the text it
    // must hold.
    const char* content_after;
  } cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  for (const auto& c : cases) {
    // Removes what the previous row left, so that a row with exists false really starts without
    // the file. The result is ignored because there may be nothing to delete.
    DeleteFileW(TEXT("C:\\f.txt"));
    if (c.exists) PutFile(u"C:\\f.txt", "old");
    // The file is created as f.txt and opened as F.TXT, so the rows with exists true also show
    // that names match whatever their letter case.
    HANDLE h = CreateFileW(TEXT("C:\\F.TXT"), kRW, 0, nullptr, c.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Read straight after the open, since a later call such as CloseHandle could replace the last
    // error.
    DWORD error = GetLastError();
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << " exists " << c.exists);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(error, c.error);
    // Share mode 0 also bars deletion, so a handle left open here would make the next row's
    // DeleteFileW fail and spoil its starting state.
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (c.content_after)
      EXPECT_EQ(FileText(u"C:\\f.txt"), c.content_after);
    else
      EXPECT_FALSE(Exists(u"C:\\f.txt"));
  }
  // CREATE_ALWAYS creates a file but no folder above it. A missing parent gives
  // ERROR_PATH_NOT_FOUND, whereas a missing file in an existing folder gives ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(CreateFileW(TEXT("C:\\nodir\\f.txt"), kRW, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(CreateFileW(TEXT("C:\\Windows"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "a folder needs backup semantics";
}

// Sharing is checked both ways: the first handle must share what the second asks for, and the
// second must share what the first already has. In the fifth row both only read, yet the second
// open fails because its share mode 0 does not admit the reader already there.
TEST_F(FileTest, ShareModesBetweenOpenHandles) {
  PutFile(u"C:\\s.txt", "data");
  struct Case {
    DWORD access1, share1, access2, share2;
    bool second_opens;
  } cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {kRW, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, 0, false},
      {kRW, 0, 0, 0, true},  // an attribute-only open does not touch the data
  };
  for (const auto& c : cases) {
    // Needs the file free of other handles, so each round closes what it opened; a leftover from
    // one row would clash with the next.
    HANDLE a = CreateFileW(TEXT("C:\\s.txt"), c.access1, c.share1, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    HANDLE b = CreateFileW(TEXT("C:\\s.txt"), c.access2, c.share2, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.second_opens)
        << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
    if (b == INVALID_HANDLE_VALUE)
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    else
      CloseHandle(b);
    CloseHandle(a);
  }
  // Deleting counts as a sharing matter too: this handle lacks FILE_SHARE_DELETE, so the delete is
  // refused while it is open and the same call succeeds once it is closed.
  HANDLE a =
      CreateFileW(TEXT("C:\\s.txt"), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(DeleteFileW(TEXT("C:\\s.txt")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(a);
  EXPECT_TRUE(DeleteFileW(TEXT("C:\\s.txt")));
}

// One handle goes through writing, seeking and reading in order, and each step depends on the file
// pointer the previous one left.
TEST_F(FileTest, ReadWritePointerAndSize) {
  HANDLE h =
      CreateFileW(TEXT("C:\\rw.bin"), kRW, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  // Starts at a nonzero value so that the later zero proves the call wrote the high half of the
  // size.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 11u);
  EXPECT_EQ(high, 0u);
  // Offset 6 skips "hello " and leaves 5 of the 11 bytes, so the 16-byte read below returns just
  // "world".
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "world");
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 0u) << "end of file reads nothing and succeeds";
  // Counted from the end: 11 - 3 = 8.
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 8u);
  // From position 8, going back 20 would land at -12. INVALID_SET_FILE_POINTER can also be the low
  // half of a valid position, so the last error is what settles that the call failed.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_TRUE(FlushFileBuffers(h));
  CloseHandle(h);
  // A handle is good for one close; the second must report ERROR_INVALID_HANDLE instead of
  // succeeding quietly.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // The file itself is writable, so the refusal of the write comes only from the access this
  // handle was opened with.
  HANDLE r =
      CreateFileW(TEXT("C:\\rw.bin"), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(r);
}

TEST_F(FileTest, TimesSurviveAnAttributeOpenAndCompare) {
  PutFile(u"C:\\t.txt", "x");
  // FILE_WRITE_ATTRIBUTES is enough for setting and reading times; no right to the file's data is
  // requested.
  HANDLE h = CreateFileW(TEXT("C:\\t.txt"), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The fields run year, month, day of week, day, then the time. SystemTimeToFileTime ignores the
  // day of week, so the Sunday checked below is worked out from the date on the way back.
  SYSTEMTIME st{2020, 5, 0, 17, 10, 30, 0, 0};
  FILETIME old_time;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &old_time));
  // The two null pointers leave the creation and last access times as they are; only the last
  // write time is set.
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &old_time));
  FILETIME got;
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &got));
  EXPECT_EQ(CompareFileTime(&got, &old_time), 0);
  CloseHandle(h);
  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&got, &back));
  EXPECT_EQ(back.wYear, 2020);
  EXPECT_EQ(back.wDay, 17);
  EXPECT_EQ(back.wDayOfWeek, 0) << "17 May 2020 was a Sunday";
  FILETIME later = old_time;
  // The high word holds the upper 32 bits of a count of 100 ns steps, so adding 1 moves the time
  // on by 2^32 steps, about 7 minutes. The low words stay equal, so the comparison must weigh the
  // high one.
  later.dwHighDateTime += 1;
  EXPECT_EQ(CompareFileTime(&old_time, &later), -1);
  EXPECT_EQ(CompareFileTime(&later, &old_time), 1);
}

// One file passes through a chain of attribute states, so the order matters: each refusal is
// tested while only the attribute that causes it is set.
TEST_F(FileTest, AttributesAndWhatTheyForbid) {
  PutFile(u"C:\\a.txt", "x");
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\a.txt")), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  // Setting attributes replaces the whole set: the archive bit seen just before is gone in the
  // next check.
  ASSERT_TRUE(SetFileAttributesW(TEXT("C:\\a.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\A.TXT")),
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(CreateFileW(TEXT("C:\\a.txt"), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(TEXT("C:\\a.txt")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Drops read-only and keeps hidden, so the refusal of CREATE_ALWAYS below can only come from the
  // hidden bit.
  ASSERT_TRUE(SetFileAttributesW(TEXT("C:\\a.txt"), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(CreateFileW(TEXT("C:\\a.txt"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                        nullptr),
            INVALID_HANDLE_VALUE)
      << "a hidden file is not replaced by a plain create";
  // FILE_ATTRIBUTE_NORMAL means no other attribute, so this clears the archive bit as well. When
  // that bit is back after the write, the write must have set it.
  ASSERT_TRUE(SetFileAttributesW(TEXT("C:\\a.txt"), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\a.txt")), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  HANDLE h = CreateFileW(TEXT("C:\\a.txt"), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD n;
  WriteFile(h, "y", 1, &n, nullptr);
  CloseHandle(h);
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\a.txt")), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE))
      << "a write sets archive";
  EXPECT_TRUE(DeleteFileW(TEXT("C:\\a.txt")));
  EXPECT_FALSE(DeleteFileW(TEXT("C:\\a.txt")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileTest, CopyAndMove) {
  PutFile(u"C:\\src.ini", "source");
  PutFile(u"C:\\dst.ini", "target");
  // TRUE asks the copy to fail if the target exists, and a target spelt in another letter case
  // counts as existing.
  EXPECT_FALSE(CopyFileW(TEXT("C:\\src.ini"), TEXT("C:\\DST.ini"), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  ASSERT_TRUE(CopyFileW(TEXT("C:\\src.ini"), TEXT("C:\\dst.ini"), FALSE));
  EXPECT_EQ(FileText(u"C:\\dst.ini"), "source");
  EXPECT_FALSE(CopyFileW(TEXT("C:\\missing.ini"), TEXT("C:\\x.ini"), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A read-only target blocks the copy even where overwriting is allowed. The attribute is cleared
  // again afterwards so that the moves below meet an ordinary file.
  SetFileAttributesW(TEXT("C:\\dst.ini"), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(CopyFileW(TEXT("C:\\src.ini"), TEXT("C:\\dst.ini"), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SetFileAttributesW(TEXT("C:\\dst.ini"), FILE_ATTRIBUTE_NORMAL);

  // A move onto an existing name reports ERROR_ALREADY_EXISTS, while the copy above reported
  // ERROR_FILE_EXISTS for the same situation.
  EXPECT_FALSE(MoveFileExW(TEXT("C:\\src.ini"), TEXT("C:\\dst.ini"), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ASSERT_TRUE(MoveFileExW(TEXT("C:\\src.ini"), TEXT("C:\\dst.ini"), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(Exists(u"C:\\src.ini"));
  // Source and target name the same file once case is ignored, so the move must not take its own
  // source for an obstacle, even without MOVEFILE_REPLACE_EXISTING.
  ASSERT_TRUE(MoveFileExW(TEXT("C:\\dst.ini"), TEXT("C:\\DST.INI"), 0)) << "a change of letter case only";
  // Asked for in lower case, the host path comes back with the new spelling, which proves that the
  // entry on the host was really renamed.
  EXPECT_EQ(Host(u"C:\\dst.ini"), root_ + "/C/DST.INI");
}

TEST_F(FileTest, FoldersAndWildcardSearch) {
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\_kelp"), nullptr));
  EXPECT_FALSE(CreateDirectoryW(TEXT("C:\\_KELP"), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Only the last part of a path is created, so a missing parent is an error.
  EXPECT_FALSE(CreateDirectoryW(TEXT("C:\\no\\deeper"), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  for (const char16_t* f :
       {u"C:\\_kelp\\user0001.kst", u"C:\\_kelp\\user0002.KST", u"C:\\_kelp\\model.ini", u"C:\\_kelp\\noext"})
    PutFile(f, "x");
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\_kelp\\sub"), nullptr));

  // Returns the matching names in the order the search gives them, or an empty list when the
  // search cannot start. FindFirstFileW already delivers the first match, hence the loop that
  // stores before it asks for the next.
  auto find = [](const char16_t* pattern) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(reinterpret_cast<LPCWSTR>(pattern), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.emplace_back(fd.cFileName);
    while (FindNextFileW(h, &fd));
    // FindNextFileW returns false both at the end and on a failure; only the last error tells them
    // apart, and it has to be read before FindClose.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    FindClose(h);
    return names;
  };
  using V = std::vector<std::u16string>;
  // The pattern matches .KST as well, and the names come back with their stored case, in sorted
  // order.
  EXPECT_EQ(find(u"C:\\_kelp\\*.kst"), (V{u"user0001.kst", u"user0002.KST"}));
  EXPECT_EQ(find(u"C:\\_kelp\\user????.kst"), (V{u"user0001.kst", u"user0002.KST"}));
  EXPECT_EQ(find(u"C:\\_kelp\\*"),
            (V{u".", u"..", u"model.ini", u"noext", u"sub", u"user0001.kst", u"user0002.KST"}));
  // "*.*" also takes names without a dot, such as noext and sub: two dot entries, four files and
  // one folder make 7.
  EXPECT_EQ(find(u"C:\\_kelp\\*.*").size(), 7u);
  EXPECT_EQ(find(u"C:\\_kelp\\MODEL.INI"), (V{u"model.ini"}));
  WIN32_FIND_DATAW fd;
  EXPECT_EQ(FindFirstFileW(TEXT("C:\\_kelp\\*.txt"), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A missing folder gives ERROR_PATH_NOT_FOUND, while an existing folder with no match gives
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(FindFirstFileW(TEXT("C:\\none\\*"), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // A folder's plain name, without a trailing wildcard, finds the folder itself and not its
  // contents.
  HANDLE h = FindFirstFileW(TEXT("C:\\_kelp\\sub"), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);

  // Four files and sub are still inside, so the removal is refused; sub is empty and can go.
  EXPECT_FALSE(RemoveDirectoryW(TEXT("C:\\_kelp")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_TRUE(RemoveDirectoryW(TEXT("C:\\_kelp\\SUB")));
}

TEST_F(FileTest, MappingReadsTheWholeFile) {
  PutFile(u"C:\\desc.txt", "*OpenUI Paper");
  HANDLE f =
      CreateFileW(TEXT("C:\\desc.txt"), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // A maximum size of 0 takes the file's present size, which is why the empty file below cannot be
  // mapped.
  HANDLE m = CreateFileMappingW(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(m, nullptr);
  auto* p = static_cast<const char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(p, nullptr);
  CloseHandle(m);
  CloseHandle(f);
  // The view holds no terminator, so the 13 characters are counted out.
  EXPECT_EQ(std::string(p, 13), "*OpenUI Paper") << "the view outlives its handles";
  EXPECT_TRUE(UnmapViewOfFile(p));
  // The first call released the view, so the same address no longer names one.
  EXPECT_FALSE(UnmapViewOfFile(p));

  PutFile(u"C:\\empty.txt", "");
  f = CreateFileW(TEXT("C:\\empty.txt"), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(CreateFileMappingW(f, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr)
      << "an empty file cannot be mapped";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
  CloseHandle(f);
}

// A symbolic link of the host plays a reparse point: opened as itself it is
// asked about, secured and deleted by its handle; by name it is followed. A
// folder held open without FILE_SHARE_DELETE cannot be renamed or removed.
TEST_F(FileTest, LinksAndWorkThroughAHandle) {
  PutFile(u"C:\\outside\\target.txt", "t");
  PutFile(u"C:\\_kelp\\sub\\f.txt", "f");
  ASSERT_EQ(::symlink(Host(u"C:\\outside\\target.txt").c_str(), (Host(u"C:\\_kelp") + "/link").c_str()), 0);
  // The target gone is never created, so this link dangles. It is the name a create that followed
  // the link would bring into being.
  ASSERT_EQ(::symlink((Host(u"C:\\outside") + "/gone").c_str(), (Host(u"C:\\_kelp") + "/dangling").c_str()),
            0);
  // A dangling link still reports attributes, those of the link, instead of failing as a missing
  // file.
  EXPECT_NE(GetFileAttributesW(TEXT("C:\\_kelp\\dangling")) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

  // CREATE_NEW never takes a planted name, dangling or not.
  for (const WCHAR* name : {TEXT("C:\\_kelp\\link"), TEXT("C:\\_kelp\\dangling")}) {
    // Tried once following the link and once opening the link itself; the name is taken either
    // way.
    for (DWORD flags : {DWORD{0}, DWORD{FILE_FLAG_OPEN_REPARSE_POINT}}) {
      EXPECT_EQ(CreateFileW(name, kRW, 0, nullptr, CREATE_NEW, flags, nullptr), INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    }
  }
  EXPECT_FALSE(Exists(u"C:\\outside\\gone"));

  // DELETE is for the disposition call below and WRITE_DAC for the access list. WRITE_OWNER is
  // left out on purpose of the later check, in which changing the owner through this handle must
  // fail.
  HANDLE link = CreateFileW(TEXT("C:\\_kelp\\link"), DELETE | WRITE_DAC, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  ASSERT_NE(link, INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(link, &info));
  EXPECT_NE(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  // By handle the link itself is secured; by name what it names.
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  // The NT authority (5) with the two sub-authorities 32 and 544 gives S-1-5-32-544, the text
  // expected in the records below.
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0,
                                       0, 0, 0, &admins));
  // Large enough for one entry: 8 bytes of list header, 8 of entry header and mask, and 16 for a
  // SID with two sub-authorities make 32.
  BYTE aclBytes[64];
  auto* acl = reinterpret_cast<PACL>(aclBytes);
  ASSERT_TRUE(InitializeAcl(acl, sizeof aclBytes, ACL_REVISION));
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, admins));
  EXPECT_EQ(SetSecurityInfo(link, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(
      SetSecurityInfo(link, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, admins, nullptr, nullptr, nullptr),
      static_cast<DWORD>(ERROR_ACCESS_DENIED))
      << "the owner needs WRITE_OWNER";
  // One allow entry for the SID; 0x1f01ff is FILE_ALL_ACCESS. It is recorded under the link's name
  // because the handle was opened on the link itself.
  EXPECT_EQ(kelp::sandbox::RecordedSecurity(u"C:\\_kelp\\link"), "D:(A;0x0;0x1f01ff;S-1-5-32-544)");
  EXPECT_EQ(kelp::sandbox::RecordedSecurity(u"C:\\outside\\target.txt"), "");
  // This call takes a path and follows the link, so the owner ends up in the record of target.txt.
  EXPECT_EQ(SetNamedSecurityInfoW(const_cast<LPWSTR>(TEXT("C:\\_kelp\\link")), SE_FILE_OBJECT,
                                  OWNER_SECURITY_INFORMATION, admins, nullptr, nullptr, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(kelp::sandbox::RecordedSecurity(u"C:\\outside\\target.txt"), "O:S-1-5-32-544");
  FreeSid(admins);
  FILE_DISPOSITION_INFO gone{TRUE};
  // This only marks the link for deletion; it goes when the handle is closed, so its absence is
  // checked after CloseHandle.
  ASSERT_TRUE(SetFileInformationByHandle(link, FileDispositionInfo, &gone, sizeof gone));
  CloseHandle(link);
  EXPECT_FALSE(Exists(u"C:\\_kelp\\link"));
  EXPECT_EQ(FileText(u"C:\\outside\\target.txt"), "t") << "the link went, not its target";

  // A folder held without FILE_SHARE_DELETE stays where it is.
  HANDLE sub =
      CreateFileW(TEXT("C:\\_kelp\\sub"), FILE_LIST_DIRECTORY | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  ASSERT_NE(sub, INVALID_HANDLE_VALUE);
  // The handle has DELETE access itself, but what counts for the rename is that it does not share
  // deletion with others.
  EXPECT_FALSE(MoveFileExW(TEXT("C:\\_kelp\\sub"), TEXT("C:\\_kelp\\moved"), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // A folder that still holds f.txt is refused at the marking, not at the close. The handle
  // remains usable, and the same call succeeds once the file is gone.
  EXPECT_FALSE(SetFileInformationByHandle(sub, FileDispositionInfo, &gone, sizeof gone));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // The handle on sub restricts the folder, not the files in it, so f.txt can be deleted
  // meanwhile.
  ASSERT_TRUE(DeleteFileW(TEXT("C:\\_kelp\\sub\\f.txt")));
  ASSERT_TRUE(SetFileInformationByHandle(sub, FileDispositionInfo, &gone, sizeof gone));
  CloseHandle(sub);
  EXPECT_FALSE(Exists(u"C:\\_kelp\\sub"));
}

// A hook runs before each call of its function until it answers true.
TEST_F(FileTest, HooksRunBeforeACall) {
  int runs = 0;
  // False on the first run and true on the second, so the hook is dropped after two of the four
  // calls below.
  kelp::sandbox::BeforeCall("GetFileAttributesW", [&] { return ++runs == 2; });
  for (int i = 0; i < 4; ++i) GetFileAttributesW(TEXT("C:\\Windows"));
  EXPECT_EQ(runs, 2);
  kelp::sandbox::BeforeCall("GetFileAttributesW", [&] {
    ++runs;
    return false;
  });
  // The second hook never answers true and would run before every call; clearing removes it before
  // its first run, so the count stays at 2.
  kelp::sandbox::ClearCallFailures();
  GetFileAttributesW(TEXT("C:\\Windows"));
  EXPECT_EQ(runs, 2);
}

}  // namespace
