#include "common/sys/locks.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "common/context/driver_context.h"
#include "common/sys/ini_write_lock.h"

namespace {

constexpr DWORD kSpinCount = 4000;

// State of a lock: 0 not created, 1 created, 2 being created by some thread.
struct CacheLock {
  std::atomic<LONG> state{0};
  CRITICAL_SECTION section{};
};

CacheLock g_locks[3];
std::atomic<HANDLE> g_mutex{nullptr};
// How many times the calling thread holds the mutex.
thread_local DWORD t_mutexDepth = 0;

// Shared holds (SysLockGlobalMutexShared). What the calling thread's
// outermost shared hold is: a further hold of the mutex it already held, the
// round it opened, or a round it joined.
enum class SharedRole { kNone, kRecursive, kOpener, kJoiner };
thread_local DWORD t_sharedDepth = 0;
thread_local SharedRole t_sharedRole = SharedRole::kNone;
// SysLockGlobalMutex calls inside an opened or joined round, which take
// g_nestedWriters instead of the mutex.
thread_local DWORD t_coveredDepth = 0;
std::recursive_mutex g_nestedWriters;

// The round of this process's readers, under g_round: none, its opener
// waiting for the mutex, or open. Readers join an open round while its opener
// reads and for its first kRoundSpan (after that the other processes get
// their turn); the opener, once done, waits for the round to empty and
// releases the mutex.
enum class Round { kNone, kOpening, kOpen };
constexpr std::chrono::milliseconds kRoundSpan{2};
std::mutex g_round;
std::condition_variable g_roundChanged;
Round g_roundState = Round::kNone;
std::chrono::steady_clock::time_point g_roundOpened;
bool g_openerDone = false;
int g_readers = 0;         // readers in the round, its opener included
int g_writersWaiting = 0;  // threads waiting for the mutex in SysLockGlobalMutex

bool Acquired(DWORD r) { return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED; }

CacheLock* LockOf(int n) { return (n >= 1 && n <= 3) ? &g_locks[n - 1] : nullptr; }

// Creates the lock once; any number of threads may ask at the same time.
bool EnsureCreated(CacheLock& lock) {
  for (;;) {
    LONG s = lock.state.load(std::memory_order_acquire);
    if (s == 1) return true;
    if (s == 0) {
      if (!lock.state.compare_exchange_strong(s, 2, std::memory_order_acq_rel)) continue;
      if (InitializeCriticalSectionAndSpinCount(&lock.section, kSpinCount)) {
        lock.state.store(1, std::memory_order_release);
        return true;
      }
      lock.state.store(0, std::memory_order_release);
      return false;
    }
    Sleep(0);  // another thread is creating it
  }
}

HANDLE MutexHandle() {
  HANDLE h = g_mutex.load(std::memory_order_acquire);
  if (h) return h;
  HANDLE created = SysCreateGlobalMutex();
  if (!created) return nullptr;
  HANDLE expected = nullptr;
  if (g_mutex.compare_exchange_strong(expected, created, std::memory_order_acq_rel)) return created;
  CloseHandle(created);  // another thread got there first
  return expected;
}

bool TakesMutex(const DriverContext* ctx) { return !ctx || !ctx->work || ctx->work->takeMutex == 1; }

}  // namespace

void SysInitLocks() {
  for (CacheLock& lock : g_locks) EnsureCreated(lock);
  g_mutex.store(nullptr, std::memory_order_release);
}

void SysDeleteLocks() {
  for (CacheLock& lock : g_locks) {
    LONG created = 1;
    if (lock.state.compare_exchange_strong(created, 0, std::memory_order_acq_rel))
      DeleteCriticalSection(&lock.section);
  }
  HANDLE h = g_mutex.exchange(nullptr, std::memory_order_acq_rel);
  if (h) CloseHandle(h);
  SysDeleteIniWriteLock();
}

BOOL SysEnterLock(int n) {
  CacheLock* lock = LockOf(n);
  if (!lock || !EnsureCreated(*lock)) return FALSE;
  EnterCriticalSection(&lock->section);
  return TRUE;
}

void SysLeaveLock(int n) {
  CacheLock* lock = LockOf(n);
  if (lock && lock->state.load(std::memory_order_acquire) == 1) LeaveCriticalSection(&lock->section);
}

BOOL SysLockGlobalMutex(const DriverContext* ctx) {
  if (!TakesMutex(ctx)) return TRUE;
  HANDLE h = MutexHandle();
  if (!h) return FALSE;
  if (t_sharedDepth > 0 && t_sharedRole != SharedRole::kRecursive) {
    // The round holds the mutex for this process; the other readers of the
    // round only read, and writers inside rounds go one at a time.
    g_nestedWriters.lock();
    ++t_coveredDepth;
    return TRUE;
  }
  const bool outermost = t_mutexDepth == 0;
  if (outermost) {
    std::lock_guard<std::mutex> lock(g_round);
    ++g_writersWaiting;
  }
  // A previous owner that ended without releasing leaves the mutex abandoned;
  // the wait still hands it over.
  DWORD r = WaitForSingleObject(h, INFINITE);
  if (outermost) {
    std::lock_guard<std::mutex> lock(g_round);
    --g_writersWaiting;
    g_roundChanged.notify_all();
  }
  if (Acquired(r)) {
    ++t_mutexDepth;
    return TRUE;
  }
  if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

BOOL SysLockGlobalMutexShared(const DriverContext* ctx) {
  if (!TakesMutex(ctx)) return TRUE;
  if (t_sharedDepth > 0) {
    ++t_sharedDepth;
    return TRUE;
  }
  if (t_mutexDepth > 0) {
    if (!SysLockGlobalMutex(ctx)) return FALSE;
    t_sharedRole = SharedRole::kRecursive;
    t_sharedDepth = 1;
    return TRUE;
  }
  HANDLE h = MutexHandle();
  if (!h) return FALSE;
  std::unique_lock<std::mutex> lock(g_round);
  for (;;) {
    if (g_writersWaiting == 0 && g_roundState == Round::kOpen &&
        (!g_openerDone || std::chrono::steady_clock::now() - g_roundOpened < kRoundSpan)) {
      ++g_readers;
      t_sharedRole = SharedRole::kJoiner;
      t_sharedDepth = 1;
      return TRUE;
    }
    if (g_writersWaiting == 0 && g_roundState == Round::kNone) {
      g_roundState = Round::kOpening;
      lock.unlock();
      DWORD r = WaitForSingleObject(h, INFINITE);
      DWORD error = GetLastError();
      lock.lock();
      g_roundChanged.notify_all();
      if (!Acquired(r)) {
        g_roundState = Round::kNone;
        SetLastError(error == ERROR_SUCCESS ? ERROR_INVALID_HANDLE : error);
        return FALSE;
      }
      g_roundState = Round::kOpen;
      g_roundOpened = std::chrono::steady_clock::now();
      g_openerDone = false;
      ++g_readers;
      t_sharedRole = SharedRole::kOpener;
      t_sharedDepth = 1;
      return TRUE;
    }
    g_roundChanged.wait(lock);
  }
}

void SysUnlockGlobalMutexShared(const DriverContext* ctx) {
  if (!TakesMutex(ctx) || t_sharedDepth == 0 || --t_sharedDepth > 0) return;
  const SharedRole role = t_sharedRole;
  t_sharedRole = SharedRole::kNone;
  if (role == SharedRole::kRecursive) {
    SysUnlockGlobalMutex(ctx);
    return;
  }
  std::unique_lock<std::mutex> lock(g_round);
  --g_readers;
  if (role == SharedRole::kJoiner) {
    if (g_readers == 0) g_roundChanged.notify_all();
    return;
  }
  // Only the opener may release the mutex: it waits for the round to empty
  // (readers join no more once its span is over).
  g_openerDone = true;
  g_roundChanged.wait(lock, [] { return g_readers == 0; });
  HANDLE h = g_mutex.load(std::memory_order_acquire);
  if (h) ReleaseMutex(h);
  g_roundState = Round::kNone;
  g_roundChanged.notify_all();
}

BOOL SysGlobalMutexUsable(const DriverContext* ctx) {
  return !TakesMutex(ctx) || MutexHandle() ? TRUE : FALSE;
}

void SysUnlockGlobalMutex(const DriverContext* ctx) {
  if (!TakesMutex(ctx)) return;
  if (t_coveredDepth > 0) {
    --t_coveredDepth;
    g_nestedWriters.unlock();
    return;
  }
  HANDLE h = g_mutex.load(std::memory_order_acquire);
  if (h && ReleaseMutex(h) && t_mutexDepth > 0) --t_mutexDepth;
}

BOOL SysHoldsGlobalMutex() { return t_mutexDepth > 0 || t_sharedDepth > 0 ? TRUE : FALSE; }
