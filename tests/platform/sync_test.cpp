// Critical sections, the named mutex across threads and processes, and the
// tick clock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32.h"
#include "tests/support/sandbox_test.h"

namespace {

using SyncTest = kelptest::SandboxTest;

// Exclusion is probed from other threads, because TryEnterCriticalSection in the owning thread
// would succeed by recursion and prove nothing.
TEST_F(SyncTest, CriticalSectionIsRecursiveAndExclusive) {
  CRITICAL_SECTION cs;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  // Starts as true so that the first EXPECT_FALSE passes only if the thread really stored a failed
  // try.
  std::atomic<bool> other_got{true};
  std::thread t([&] { other_got = TryEnterCriticalSection(&cs); });
  t.join();
  EXPECT_FALSE(other_got);
  LeaveCriticalSection(&cs);
  std::thread t2([&] { other_got = TryEnterCriticalSection(&cs); });
  t2.join();
  EXPECT_FALSE(other_got) << "still held once";
  LeaveCriticalSection(&cs);
  std::thread t3([&] {
    other_got = TryEnterCriticalSection(&cs);
    // Only the thread that entered may leave, so a successful try is undone here, before the
    // section is deleted.
    if (other_got) LeaveCriticalSection(&cs);
  });
  t3.join();
  EXPECT_TRUE(other_got);
  DeleteCriticalSection(&cs);
  // The section was deleted above, so cs can be initialised again. The injected failure leaves it
  // uninitialised, which is why no delete follows.
  kelp::sandbox::FailCall("InitializeCriticalSectionAndSpinCount", ERROR_NOT_ENOUGH_MEMORY, 0, 1);
  EXPECT_FALSE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
}

// The thread id names the calling thread: the same on every call of one
// thread, another in another thread, the owner a critical section shows, and
// in a forked child the child's own (its only thread's id is its process id).
TEST_F(SyncTest, ThreadIdsNameTheirThreads) {
  const DWORD me = GetCurrentThreadId();
  EXPECT_EQ(GetCurrentThreadId(), me);
  EXPECT_EQ(me, static_cast<DWORD>(::gettid()));
  DWORD other = 0;
  std::thread t([&] { other = GetCurrentThreadId(); });
  t.join();
  // Comparing after the join is sound: an ended thread's id may be reused, but this thread was
  // alive throughout, so its id could not be given to the other.
  EXPECT_NE(other, me);
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  // OwningThread is typed as a handle but holds the thread id, hence the comparison as integers.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(cs.OwningThread), static_cast<ULONG_PTR>(me));
  LeaveCriticalSection(&cs);
  EXPECT_EQ(cs.OwningThread, nullptr);
  DeleteCriticalSection(&cs);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // An id cached before the fork would still be the parent's and give exit code 1. _exit keeps the
  // child from running the rest of the test program and its exit handlers.
  if (child == 0) _exit(GetCurrentThreadId() == static_cast<DWORD>(::getpid()) ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child asks for its own id";
}

TEST_F(SyncTest, NamedMutexRecursionOwnershipAndTimeouts) {
  HANDLE a = CreateMutexW(nullptr, FALSE, TEXT("Global\\KelpTestMutexA"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Creating an existing name still returns a usable handle; only the last error tells that the
  // mutex was already there.
  HANDLE b = CreateMutexW(nullptr, FALSE, TEXT("Global\\KelpTestMutexA"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE c = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, TEXT("Global\\KelpTestMutexA"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, TEXT("Global\\KelpNoSuchMutex")), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  EXPECT_EQ(WaitForSingleObject(a, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  // Ownership belongs to the thread and not to the handle, so waiting through a and then b takes
  // the same mutex twice.
  EXPECT_EQ(WaitForSingleObject(b, 0), static_cast<DWORD>(WAIT_OBJECT_0)) << "recursive in the owning thread";
  DWORD other = 0;
  std::thread t([&] {
    other = WaitForSingleObject(c, 20);
    // Packs both results into one value: the wait result in the low 16 bits, the release error
    // above it. With WAIT_TIMEOUT 0x102 and ERROR_NOT_OWNER 0x120 that gives 0x01200102. The last
    // error is kept per thread, so it has to be read here.
    if (!ReleaseMutex(c)) other |= 0x10000 * GetLastError();
  });
  t.join();
  EXPECT_EQ(other, static_cast<DWORD>(WAIT_TIMEOUT) + 0x10000u * ERROR_NOT_OWNER);
  // Two releases balance the two waits, through whichever handle; the third finds no owner and
  // fails.
  EXPECT_TRUE(ReleaseMutex(a));
  EXPECT_TRUE(ReleaseMutex(b));
  EXPECT_FALSE(ReleaseMutex(a));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  std::thread t2([&] {
    other = WaitForSingleObject(c, 1000);
    // The release must happen in this thread: ending while it owns the mutex would leave it
    // abandoned for the next wait.
    ReleaseMutex(c);
  });
  t2.join();
  EXPECT_EQ(other, static_cast<DWORD>(WAIT_OBJECT_0));
  HANDLE sync_only = OpenMutexW(SYNCHRONIZE, FALSE, TEXT("Global\\KelpTestMutexA"));
  EXPECT_EQ(WaitForSingleObject(sync_only, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_FALSE(ReleaseMutex(sync_only)) << "release needs modify-state access";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The refused release left the mutex owned, so it is given back through a, which has the needed
  // access.
  EXPECT_TRUE(ReleaseMutex(a));
  for (HANDLE h : {a, b, c, sync_only}) CloseHandle(h);
}

TEST_F(SyncTest, MutexSecurityIsRecorded) {
  BYTE admins[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof admins;
  ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size));
  BYTE acl_buf[128];
  auto* acl = reinterpret_cast<PACL>(acl_buf);
  ASSERT_TRUE(InitializeAcl(acl, sizeof acl_buf, ACL_REVISION));
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, MUTEX_ALL_ACCESS, admins));
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorOwner(&sd, admins, FALSE);
  // The descriptor stores pointers to the owner SID and the ACL, so both buffers must stay alive
  // until the mutex is created.
  SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
  SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
  HANDLE m = CreateMutexExW(&sa, TEXT("Global\\KelpTestMutexSd"), 0, SYNCHRONIZE | MUTEX_MODIFY_STATE);
  ASSERT_NE(m, nullptr);
  // O: is the owner and D: the access list, with one allow entry without flags. The mask 0x1f0001
  // is MUTEX_ALL_ACCESS, taken from the entry and not from the narrower access requested for the
  // handle.
  EXPECT_EQ(kelp::sandbox::RecordedObjectSecurity(u"Global\\KelpTestMutexSd"),
            "O:S-1-5-32-544D:(A;0x0;0x1f0001;S-1-5-32-544)");
  CloseHandle(m);
}

// Two processes add one to a value of an INI file and of the registry many
// times, each time under the named mutex: no update may be lost.
TEST_F(SyncTest, TwoProcessesUnderTheMutexLoseNoUpdate) {
  constexpr int kRounds = 100;
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Test"), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(k);
  // Run once by each process after the fork, so each opens its own mutex and key handles. The key
  // must exist by then, since it is only opened here.
  auto work = [] {
    HANDLE m = CreateMutexW(nullptr, FALSE, TEXT("Global\\KelpTestCounter"));
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Test"), 0, KEY_ALL_ACCESS, &key);
    for (int i = 0; i < kRounds; ++i) {
      WaitForSingleObject(m, INFINITE);
      WaitForSingleObject(m, INFINITE);  // nested, as the driver's groups nest
      UINT n = GetPrivateProfileIntW(TEXT("Count"), TEXT("N"), 0, TEXT("C:\\count.ini"));
      WCHAR text[16];
      wsprintfW(text, TEXT("%u"), n + 1);
      WritePrivateProfileStringW(TEXT("Count"), TEXT("N"), text, TEXT("C:\\count.ini"));
      // Both are set afresh each round: v stays 0 while the value does not exist yet, so counting
      // starts at 1, and the query overwrites size.
      DWORD v = 0, size = 4;
      RegQueryValueExW(key, TEXT("N"), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
      ++v;
      RegSetValueExW(key, TEXT("N"), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
      ReleaseMutex(m);
      // Only this second release lets the other process in; after the first the mutex is still
      // held once.
      ReleaseMutex(m);
    }
    RegCloseKey(key);
    CloseHandle(m);
  };
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    work();
    _exit(0);
  }
  work();
  int status = 0;
  // The totals are final only when the child has ended: 100 rounds in each process make 200.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(GetPrivateProfileIntW(TEXT("Count"), TEXT("N"), 0, TEXT("C:\\count.ini")), 2u * kRounds);
  DWORD v = 0, size = 4;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Test"), 0, KEY_READ, &k), ERROR_SUCCESS);
  RegQueryValueExW(k, TEXT("N"), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
  RegCloseKey(k);
  EXPECT_EQ(v, 2u * kRounds);
}

TEST_F(SyncTest, AKilledHolderLeavesTheMutexAbandoned) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HANDLE m = CreateMutexW(nullptr, FALSE, TEXT("Global\\KelpTestAbandoned"));
    WaitForSingleObject(m, INFINITE);
    char c = 'x';
    (void)!write(ready[1], &c, 1);
    // Keeps the mutex held until SIGKILL, which gives the child no chance to release it.
    for (;;) pause();
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  HANDLE m = CreateMutexW(nullptr, FALSE, TEXT("Global\\KelpTestAbandoned"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(m, 50), static_cast<DWORD>(WAIT_TIMEOUT)) << "the child holds it";
  kill(child, SIGKILL);
  // Reaping the child first makes sure it is gone before the mutex is waited for again.
  waitpid(child, nullptr, 0);
  EXPECT_EQ(WaitForSingleObject(m, INFINITE), static_cast<DWORD>(WAIT_ABANDONED));
  EXPECT_TRUE(ReleaseMutex(m)) << "an abandoned wait owns the mutex";
  EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0))
      << "released properly, it is no longer abandoned";
  ReleaseMutex(m);
  CloseHandle(m);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(SyncTest, TickClockIsSetByTestsAndWraps) {
  kelp::sandbox::SetTickCount(0xFFFFFF00u);
  EXPECT_EQ(GetTickCount(), 0xFFFFFF00u);
  // 0xFFFFFF00 + 0x200 is 0x100000100, of which 32 bits keep 0x100.
  kelp::sandbox::AdvanceTickCount(0x200);
  EXPECT_EQ(GetTickCount(), 0x100u) << "32 bits wrap after 49.7 days";
  Sleep(5);
  EXPECT_EQ(GetTickCount(), 0x105u) << "a sleep moves a set clock by its length";
  kelp::sandbox::UseRealTickCount();
  DWORD a = GetTickCount();
  Sleep(20);
  // Unsigned subtraction gives the right elapsed time even if the real clock wraps between the two
  // readings.
  EXPECT_GE(GetTickCount() - a, 20u);
}

}  // namespace
