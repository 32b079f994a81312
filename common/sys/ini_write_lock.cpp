#include "common/sys/ini_write_lock.h"

#include <atomic>

#include "common/sys/locks.h"

namespace {

constexpr WCHAR kMutexName[] = TEXT("Global\\KelpMutexIni");
constexpr DWORD kSpinCount = 4000;

// 0 not created, 1 created, 2 being created by some thread.
std::atomic<LONG> g_state{0};
CRITICAL_SECTION g_section{};
std::atomic<HANDLE> g_mutex{nullptr};
// The calling thread's nesting, and whether its outermost lock took the mutex.
thread_local DWORD t_depth = 0;
thread_local bool t_mutexHeld = false;

bool EnsureCreated() {
  for (;;) {
    LONG s = g_state.load(std::memory_order_acquire);
    if (s == 1) return true;
    if (s == 0) {
      if (!g_state.compare_exchange_strong(s, 2, std::memory_order_acq_rel)) continue;
      if (InitializeCriticalSectionAndSpinCount(&g_section, kSpinCount)) {
        g_state.store(1, std::memory_order_release);
        return true;
      }
      g_state.store(0, std::memory_order_release);
      return false;
    }
    Sleep(0);  // another thread is creating it
  }
}

HANDLE MutexHandle() {
  HANDLE h = g_mutex.load(std::memory_order_acquire);
  if (h) return h;
  HANDLE created = SysCreateSharedMutex(kMutexName);
  if (!created) return nullptr;
  HANDLE expected = nullptr;
  if (g_mutex.compare_exchange_strong(expected, created, std::memory_order_acq_rel)) return created;
  CloseHandle(created);  // another thread got there first
  return expected;
}

}  // namespace

BOOL SysLockIniWrites() {
  if (!EnsureCreated()) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  EnterCriticalSection(&g_section);
  if (t_depth++ == 0) {
    // Other processes are kept out while the mutex can be had; without it the
    // threads of this process still are.
    const DWORD error = GetLastError();
    HANDLE h = MutexHandle();
    const DWORD r = h ? WaitForSingleObject(h, INFINITE) : WAIT_FAILED;
    t_mutexHeld = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    SetLastError(error);
  }
  return TRUE;
}

void SysUnlockIniWrites() {
  if (g_state.load(std::memory_order_acquire) != 1 || t_depth == 0) return;
  if (--t_depth == 0 && t_mutexHeld) {
    t_mutexHeld = false;
    if (HANDLE h = g_mutex.load(std::memory_order_acquire)) ReleaseMutex(h);
  }
  LeaveCriticalSection(&g_section);
}

void SysDeleteIniWriteLock() {
  LONG created = 1;
  if (g_state.compare_exchange_strong(created, 0, std::memory_order_acq_rel))
    DeleteCriticalSection(&g_section);
  HANDLE h = g_mutex.exchange(nullptr, std::memory_order_acq_rel);
  if (h) CloseHandle(h);
}
