#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/paths/ini_profile.h"
#include "common/paths/ini_text.h"
#include "common/sys/ini_write_lock.h"
#include "tests/common/assembly/context_fixture.h"

extern char** environ;

namespace ctxtest {
namespace {

using GlobalMutexTest = ContextTest;

TEST_F(GlobalMutexTest, SecurityGivesUsersWaitAndReleaseAndAdministratorsAll) {
  HANDLE h = SysCreateGlobalMutex();
  ASSERT_NE(h, nullptr);
  std::string sd = kelp::sandbox::RecordedObjectSecurity(u"Global\\KelpMutexTse");
  EXPECT_NE(sd.find("O:S-1-5-32-544"), std::string::npos) << sd;
  // Each entry reads "(A;<flags>;<mask>;<sid>)".
  std::map<std::string, unsigned long> access;
  for (size_t at = sd.find("(A;"); at != std::string::npos; at = sd.find("(A;", at + 1)) {
    size_t flags = at + 3, mask = sd.find(';', flags) + 1, sid = sd.find(';', mask) + 1,
           end = sd.find(')', sid);
    access[sd.substr(sid, end - sid)] = std::strtoul(sd.substr(mask, sid - 1 - mask).c_str(), nullptr, 16);
  }
  EXPECT_EQ(access["S-1-5-11"], static_cast<unsigned long>(SYNCHRONIZE | MUTEX_MODIFY_STATE)) << sd;
  EXPECT_EQ(access["S-1-5-32-544"], static_cast<unsigned long>(MUTEX_ALL_ACCESS)) << sd;
  EXPECT_EQ(access["S-1-5-18"], static_cast<unsigned long>(MUTEX_ALL_ACCESS)) << sd;
  EXPECT_EQ(access.size(), 3u) << sd;
  CloseHandle(h);
}

// Runs `body` on another thread; true when it finished within a generous
// time (a deadlocked lock would never finish).
bool FinishesOnAnotherThread(std::function<void()> body) {
  auto done = std::async(std::launch::async, body);
  return done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
}

TEST_F(GlobalMutexTest, RecursiveWithinAThreadAndWaivedByFlag0x100) {
  DriverContext* waives = Build(a_, 0x100);
  DriverContext* takes = Build(b_);
  ASSERT_TRUE(SysLockGlobalMutex(takes));
  ASSERT_TRUE(SysLockGlobalMutex(nullptr)) << "the holder takes it again";
  EXPECT_TRUE(FinishesOnAnotherThread([&] {
    EXPECT_TRUE(SysLockGlobalMutex(waives));
    SysUnlockGlobalMutex(waives);
  })) << "a context created with 0x100 does not wait";

  std::atomic<bool> released{false};
  auto waiter = std::async(std::launch::async, [&] {
    EXPECT_TRUE(SysLockGlobalMutex(nullptr));
    EXPECT_TRUE(released.load()) << "got the mutex only after both releases";
    SysUnlockGlobalMutex(nullptr);
  });
  SysUnlockGlobalMutex(nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  released = true;
  SysUnlockGlobalMutex(takes);
  EXPECT_EQ(waiter.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  CtxReleaseAs(waives, kCtxReleaseDestroy);
  CtxReleaseAs(takes, kCtxReleaseDestroy);
}

TEST_F(GlobalMutexTest, NoMutexMeansTheWorkMustNotRun) {
  kelp::sandbox::FailCall("CreateMutexExW", ERROR_ACCESS_DENIED);
  kelp::sandbox::FailCall("CreateMutexW", ERROR_ACCESS_DENIED);
  EXPECT_FALSE(SysLockGlobalMutex(nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  kelp::sandbox::ClearCallFailures();
  EXPECT_TRUE(SysLockGlobalMutex(nullptr)) << "created on a later request";
  SysUnlockGlobalMutex(nullptr);
}

// Readers of one process share the mutex: a second reader joins the first's
// hold, and a writer inside a shared hold goes on (one at a time). A writer
// waits for the readers to leave, and while it waits no new reader joins.
TEST_F(GlobalMutexTest, ReadersShareTheMutexAndAWaitingWriterGoesFirst) {
  ASSERT_TRUE(SysLockGlobalMutexShared(nullptr));
  EXPECT_TRUE(SysHoldsGlobalMutex());
  EXPECT_TRUE(FinishesOnAnotherThread([] {
    EXPECT_TRUE(SysLockGlobalMutexShared(nullptr));
    EXPECT_TRUE(SysLockGlobalMutexShared(nullptr)) << "nested";
    EXPECT_TRUE(SysLockGlobalMutex(nullptr)) << "a writer inside a shared hold";
    EXPECT_TRUE(SysHoldsGlobalMutex());
    SysUnlockGlobalMutex(nullptr);
    SysUnlockGlobalMutexShared(nullptr);
    SysUnlockGlobalMutexShared(nullptr);
    EXPECT_FALSE(SysHoldsGlobalMutex());
  })) << "a second reader joins the first";

  std::atomic<bool> readerDone{false}, writerDone{false};
  auto writer = std::async(std::launch::async, [&] {
    EXPECT_TRUE(SysLockGlobalMutex(nullptr));
    EXPECT_TRUE(readerDone.load()) << "the writer waited for the reader";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    writerDone = true;
    SysUnlockGlobalMutex(nullptr);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the writer now waits
  auto lateReader = std::async(std::launch::async, [&] {
    EXPECT_TRUE(SysLockGlobalMutexShared(nullptr));
    EXPECT_TRUE(writerDone.load()) << "no reader joined while the writer waited";
    SysUnlockGlobalMutexShared(nullptr);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  readerDone = true;
  SysUnlockGlobalMutexShared(nullptr);
  EXPECT_EQ(writer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(lateReader.wait_for(std::chrono::seconds(20)), std::future_status::ready);

  // A thread that holds the mutex takes it shared as one more hold of its own.
  ASSERT_TRUE(SysLockGlobalMutex(nullptr));
  ASSERT_TRUE(SysLockGlobalMutexShared(nullptr));
  SysUnlockGlobalMutex(nullptr);
  EXPECT_TRUE(SysHoldsGlobalMutex());
  SysUnlockGlobalMutexShared(nullptr);
  EXPECT_FALSE(SysHoldsGlobalMutex());
}

// The second process of the tests below: it runs this test program again with
// a filter and the job in the environment.
constexpr char kJobVariable[] = "KELP_MUTEX_JOB";
constexpr int kRounds = 200;

// Adds one to the number in the file, read and written in two steps.
void Increment(const std::string& path) {
  long n = 0;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    if (std::fscanf(f, "%ld", &n) != 1) n = 0;
    std::fclose(f);
  }
  std::this_thread::yield();
  FILE* f = std::fopen(path.c_str(), "w");
  std::fprintf(f, "%ld", n + 1);
  std::fclose(f);
}

void CountUnderTheMutex(const std::string& path) {
  for (int i = 0; i < kRounds; ++i) {
    ASSERT_TRUE(SysLockGlobalMutex(nullptr));
    ASSERT_TRUE(SysLockGlobalMutex(nullptr));  // nested, as the stored-settings code does
    Increment(path);
    SysUnlockGlobalMutex(nullptr);
    SysUnlockGlobalMutex(nullptr);
  }
}

// The INI file both processes write: keys of its section "Keys" through the
// profile functions on one side, whole-file rewrites of another section and
// keys of its own on the other.
constexpr WCHAR kSharedIni[] = TEXT("C:\\_kelp\\shared.ini");
constexpr int kIniRounds = 60;

std::u16string IniKey(const char* prefix, int i) {
  std::u16string key;
  for (const char* p = prefix; *p; ++p) key += static_cast<char16_t>(*p);
  for (char c : std::to_string(i)) key += static_cast<char16_t>(c);
  return key;
}
const WCHAR* Wide(const std::u16string& s) { return reinterpret_cast<const WCHAR*>(s.c_str()); }

void WriteKeys(const char* side) {
  for (int i = 0; i < kIniRounds; ++i)
    ASSERT_TRUE(SysIniWriteString(TEXT("Keys"), Wide(IniKey(side, i)), TEXT("1"), kSharedIni));
}

void RewriteWholeFile() {
  for (int i = 0; i < kIniRounds; ++i) {
    const std::string section = "[Saved]\r\nround=" + std::to_string(i) + "\r\n";
    ASSERT_TRUE(SetFileWriteSection(nullptr, kSharedIni, TEXT("Saved"), section.data(),
                                    static_cast<DWORD>(section.size())));
    ASSERT_TRUE(SysIniWriteString(TEXT("Keys"), Wide(IniKey("parent", i)), TEXT("1"), kSharedIni));
  }
}

TEST(GlobalMutexSecondProcess, Job) {
  const char* job = std::getenv(kJobVariable);
  if (!job) GTEST_SKIP() << "run by the two-process tests";
  kelp::sandbox::SetRoot(std::getenv("KELP_SANDBOX_ROOT"));
  SysInitLocks();
  std::string what = job;
  if (what.rfind("count:", 0) == 0) CountUnderTheMutex(what.substr(6));
  if (what == "ini") WriteKeys("child");
  if (what == "abandon") {
    SysLockGlobalMutex(nullptr);
    _exit(0);  // ends holding it
  }
  SysDeleteLocks();
}

pid_t StartSecondProcess(const std::string& job) {
  std::string variable = std::string(kJobVariable) + "=" + job;
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(variable.data());
  env.push_back(nullptr);
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=GlobalMutexSecondProcess.Job";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, env.data()) != 0) return -1;
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// While readers of this process hold the mutex, another process's writer
// changes nothing; it gets the mutex once the last reader left.
TEST_F(GlobalMutexTest, AnotherProcessWaitsForEveryReaderOfThisOne) {
  std::string counter = root_ + "/counter.txt";
  auto count = [&] {
    long n = -1;
    if (FILE* f = std::fopen(counter.c_str(), "r")) {
      if (std::fscanf(f, "%ld", &n) != 1) n = -1;
      std::fclose(f);
    }
    return n;
  };
  ASSERT_TRUE(SysLockGlobalMutexShared(nullptr));
  pid_t other = StartSecondProcess("count:" + counter);
  ASSERT_GT(other, 0);
  std::atomic<bool> joined{false}, leave{false};
  auto reader = std::async(std::launch::async, [&] {
    EXPECT_TRUE(SysLockGlobalMutexShared(nullptr));
    joined = true;
    while (!leave) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(count(), -1) << "nothing written while this reader held it";
    SysUnlockGlobalMutexShared(nullptr);
  });
  while (!joined) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(count(), -1) << "nothing written while the readers held it";
  auto later = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    leave = true;
  });
  // The first reader is done and waits for the second, which still reads.
  SysUnlockGlobalMutexShared(nullptr);
  EXPECT_TRUE(leave.load());
  later.wait();
  EXPECT_EQ(reader.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(WaitFor(other), 0);
  EXPECT_EQ(count(), kRounds);
}

TEST_F(GlobalMutexTest, TwoProcessesLoseNoUpdate) {
  std::string counter = root_ + "/counter.txt";
  pid_t other = StartSecondProcess("count:" + counter);
  ASSERT_GT(other, 0);
  CountUnderTheMutex(counter);
  EXPECT_EQ(WaitFor(other), 0);
  FILE* f = std::fopen(counter.c_str(), "r");
  long n = 0;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fscanf(f, "%ld", &n), 1);
  std::fclose(f);
  EXPECT_EQ(n, 2 * kRounds);
}

// One process writes keys of an INI file through the profile functions while
// the other rewrites the whole file (as a settings-file save does) and writes
// keys too: the INI-write lock keeps every key of both.
TEST_F(GlobalMutexTest, TwoProcessesWritingOneIniFileLoseNoKey) {
  CreateDirectoryW(TEXT("C:\\_kelp"), nullptr);
  ASSERT_TRUE(SysIniWriteString(TEXT("Keys"), TEXT("start"), TEXT("1"), kSharedIni));
  pid_t other = StartSecondProcess("ini");
  ASSERT_GT(other, 0);
  RewriteWholeFile();
  EXPECT_EQ(WaitFor(other), 0);
  int lostChild = 0, lostParent = 0;
  for (int i = 0; i < kIniRounds; ++i) {
    lostChild += SysIniReadInt(TEXT("Keys"), Wide(IniKey("child", i)), 0, kSharedIni) != 1;
    lostParent += SysIniReadInt(TEXT("Keys"), Wide(IniKey("parent", i)), 0, kSharedIni) != 1;
  }
  EXPECT_EQ(lostChild, 0);
  EXPECT_EQ(lostParent, 0);
  EXPECT_EQ(SysIniReadInt(TEXT("Saved"), TEXT("round"), -1, kSharedIni), static_cast<UINT>(kIniRounds - 1));
}

// The lock nests within a thread and keeps the other threads out; a thread
// that holds the global mutex takes it too.
TEST_F(GlobalMutexTest, TheIniWriteLockNestsAndIsTakenInsideTheGlobalMutex) {
  ASSERT_TRUE(SysLockGlobalMutex(nullptr));
  ASSERT_TRUE(SysLockIniWrites());
  ASSERT_TRUE(SysLockIniWrites());
  std::atomic<bool> released{false};
  auto waiter = std::async(std::launch::async, [&] {
    EXPECT_TRUE(SysLockIniWrites());
    EXPECT_TRUE(released.load()) << "had the lock only after both releases";
    SysUnlockIniWrites();
  });
  SysUnlockIniWrites();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  released = true;
  SysUnlockIniWrites();
  SysUnlockGlobalMutex(nullptr);
  EXPECT_EQ(waiter.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

TEST_F(GlobalMutexTest, AHolderThatEndedLeavesTheMutexToTheNext) {
  pid_t other = StartSecondProcess("abandon");
  ASSERT_GT(other, 0);
  EXPECT_EQ(WaitFor(other), 0);
  EXPECT_TRUE(FinishesOnAnotherThread([] {
    EXPECT_TRUE(SysLockGlobalMutex(nullptr));
    SysUnlockGlobalMutex(nullptr);
  }));
}

}  // namespace
}  // namespace ctxtest
