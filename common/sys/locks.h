// The in-process locks (the two of the context cache, the one of the
// process-wide description list) and the system-wide mutex shared by the
// three driver libraries.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Library attach: creates the locks (spin count 4,000) and forgets the mutex
// handle (the attach code of the libraries empties the context cache first).
// Library detach: deletes what was created and closes the mutex handles (the
// INI-write lock's too).
void SysInitLocks();
void SysDeleteLocks();

// Lock 1 guards the device-capabilities table of the context cache, lock 2 the
// general table, lock 3 the process-wide list of compiled descriptions (taken
// by every load, whatever the context's mutex flag). A lock not yet created is
// created on entry; each is recursive. Returns FALSE when n is not 1-3 or the
// lock cannot be created; the caller must then not touch what the lock
// guards, and must not call SysLeaveLock.
inline constexpr int kSysLockDescriptionList = 3;
BOOL SysEnterLock(int n);
void SysLeaveLock(int n);

// The named mutex "Global\KelpMutexTse": authenticated users may wait for and
// release it, administrators and the system have full access. Opened or
// created with synchronize and modify-state access only; null on failure.
HANDLE SysCreateGlobalMutex();
// A named mutex of the same security (the INI-write lock's).
HANDLE SysCreateSharedMutex(const WCHAR* name);

// Serialises file and printer-data work across threads and processes. With a
// null context, or one whose take-mutex flag is 1, waits for the mutex (created
// on first use) without time-out; a context created with 0x100 does nothing.
// Recursive within a thread. Returns TRUE when the caller may go on: the mutex
// is held, or the context waived it. FALSE (last error set) when the mutex
// could not be created or waited for: the work must not run unserialised.
BOOL SysLockGlobalMutex(const DriverContext* ctx);
// Releases what SysLockGlobalMutex took, under the same condition.
void SysUnlockGlobalMutex(const DriverContext* ctx);
// Whether SysLockGlobalMutex would let the caller go on (the context waives
// the mutex, or its handle exists or can be made), without waiting: for work
// that reads nothing the mutex guards but must fail where the guarded work
// would.
BOOL SysGlobalMutexUsable(const DriverContext* ctx);
// Whether the calling thread holds the mutex through SysLockGlobalMutex (the
// user interface waits for no user while it does).
BOOL SysHoldsGlobalMutex();

// The mutex for work that only reads what it guards (a load of stored
// settings): against other processes and against SysLockGlobalMutex it is the
// mutex itself, but the readers of this process share one hold of it. The
// first reader waits for the mutex and opens a round; readers that come while
// it reads or in the round's first two milliseconds join without waiting,
// later ones wait for the next round; the first reader, once done, waits for
// the others to leave and
// releases the mutex (which only the thread that took it may release), so the
// other processes wait no longer than a round. A thread of this process waiting
// for SysLockGlobalMutex keeps new rounds from opening and new readers from
// joining, so writers are not starved. SysLockGlobalMutex inside a shared hold
// (a load that writes back a value it rebuilt) waits for no mutex: the round
// holds it for the process; such nested writers of this process run one at a
// time. A thread that already holds the mutex takes it again, as
// SysLockGlobalMutex would. Same conditions and results as SysLockGlobalMutex.
BOOL SysLockGlobalMutexShared(const DriverContext* ctx);
void SysUnlockGlobalMutexShared(const DriverContext* ctx);

// Holds the global mutex for a scope as SysLockGlobalMutex takes it, or with
// `shared` as SysLockGlobalMutexShared does; held() tells whether the work
// may run.
class SysGlobalMutexScope {
 public:
  explicit SysGlobalMutexScope(const DriverContext* ctx, bool shared = false)
      : ctx_(ctx),
        shared_(shared),
        held_((shared ? SysLockGlobalMutexShared(ctx) : SysLockGlobalMutex(ctx)) != FALSE) {}
  ~SysGlobalMutexScope() {
    if (!held_) return;
    if (shared_)
      SysUnlockGlobalMutexShared(ctx_);
    else
      SysUnlockGlobalMutex(ctx_);
  }
  SysGlobalMutexScope(const SysGlobalMutexScope&) = delete;
  SysGlobalMutexScope& operator=(const SysGlobalMutexScope&) = delete;
  bool held() const { return held_; }

 private:
  const DriverContext* ctx_;
  bool shared_;
  bool held_;
};
