// Mutex state shared by all handles of one mutex in this process, and other
// objects that WaitForSingleObject can wait for.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <condition_variable>
#include <mutex>

#include "platform/src/internal.h"

namespace kelpwin {

struct MutexState {
  std::mutex m;
  std::condition_variable cv;
  pid_t owner = 0;  // owning thread
  int count = 0;    // recursion
  bool acquiring = false;
  bool named = false;
  std::u16string name;  // of a named mutex, as it was first opened
  int lock_fd = -1;     // the cross-process lock
  int open_fd = -1;     // held shared while this process has the object open
  ~MutexState();
};

struct MutexObject : KObject {
  std::shared_ptr<MutexState> state;
  DWORD access = 0;
};

// An object with a signalled state of its own (a process).
struct Waitable : KObject {
  virtual DWORD Wait(DWORD ms) = 0;
};

}  // namespace kelpwin
