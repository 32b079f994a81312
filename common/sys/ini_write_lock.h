// The one lock of every writer of the INI files the driver shares (the model
// INI, settings files, the client-state and user INIs). Keys are written
// through the system's profile functions, while a settings-file save reads a
// whole file, splices its section and replaces the file: without one lock
// around both, a key written between that read and the replace is lost
// although its write reported success. Every writer takes this lock for the
// whole of its read-change-write, and a whole-file rewrite reads the file
// again under it.
//
// The lock is the process's own lock (threads) and, when it can be had, the
// machine-wide mutex "Global\KelpMutexIni" (processes), both recursive within
// a thread. It is taken innermost: its holder takes no other lock, so a
// writer that already holds the global mutex (SysLockGlobalMutex) can take it
// and no order between the two can deadlock.
#pragma once

#include "platform/win32.h"

// TRUE when the writer may go on (the process's lock is held, and the
// machine-wide mutex unless it could not be created or waited for). FALSE
// (last error set) when not even the process's lock could be made: nothing may
// be written then. Each TRUE is matched by one SysUnlockIniWrites.
BOOL SysLockIniWrites();
void SysUnlockIniWrites();
// Library detach: closes the mutex handle and deletes the process's lock.
void SysDeleteIniWriteLock();

// The lock for a scope.
class SysIniWriteScope {
 public:
  SysIniWriteScope() : held_(SysLockIniWrites() != FALSE) {}
  ~SysIniWriteScope() {
    if (held_) SysUnlockIniWrites();
  }
  SysIniWriteScope(const SysIniWriteScope&) = delete;
  SysIniWriteScope& operator=(const SysIniWriteScope&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
};
