#include "common/sys/locks.h"

#include <atomic>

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
  // A previous owner that ended without releasing leaves the mutex abandoned;
  // the wait still hands it over.
  DWORD r = WaitForSingleObject(h, INFINITE);
  if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
    ++t_mutexDepth;
    return TRUE;
  }
  if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

BOOL SysGlobalMutexUsable(const DriverContext* ctx) {
  return !TakesMutex(ctx) || MutexHandle() ? TRUE : FALSE;
}

void SysUnlockGlobalMutex(const DriverContext* ctx) {
  if (!TakesMutex(ctx)) return;
  HANDLE h = g_mutex.load(std::memory_order_acquire);
  if (h && ReleaseMutex(h) && t_mutexDepth > 0) --t_mutexDepth;
}

BOOL SysHoldsGlobalMutex() { return t_mutexDepth > 0 ? TRUE : FALSE; }
