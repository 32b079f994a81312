// Critical sections (recursive) and mutexes. A named mutex is one object per
// process shared by all its handles; across processes it is a file lock under
// the sandbox, with a state byte that tells the next owner whether the last
// owner ended without releasing it (WAIT_ABANDONED).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/src/sync_object.h"

namespace kelpwin {
namespace {

// Guards g_named, and NamedMutex keeps it through the file opens too, so two threads asking for
// one name can't build two states for it. Where both locks are needed it is taken before a state's
// own m, as in NamedMutexesHeld.
std::mutex g_named_mutex;
// Weak pointers leave the lifetime to the handles: when the last one goes, the state is destroyed
// and its files are closed. An expired entry stays until NamedMutex overwrites it.
std::map<std::string, std::weak_ptr<MutexState>> g_named;

std::string ObjectsDir() { return StateSubdir("objects"); }

// Both prefixes are dropped regardless of case, so "Global\App" and "local\App" yield the key of
// "App" and reach one mutex. A name that is nothing but a prefix is kept whole.
std::string NameKey(const std::u16string& name) {
  std::u16string n = name;
  for (std::u16string prefix : {u"Global\\", u"Local\\"})
    if (n.size() > prefix.size() && EqualNoCase(n.substr(0, prefix.size()), prefix))
      n = n.substr(prefix.size());
  return HexKey(n);
}

// Flock with a time-out (INFINITE waits); false when the time ran out.
bool LockFile(int fd, DWORD ms) {
  if (ms == INFINITE) {
    while (::flock(fd, LOCK_EX) != 0)
      if (errno != EINTR) return false;
    return true;
  }
  // flock has no time-out of its own, so a finite wait polls every millisecond. The try comes
  // before the clock check, so ms = 0 still makes one attempt.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

pid_t Me() { return ThreadIdNow(); }

}  // namespace

// Closing drops the flocks. If lock_fd was still locked, its state byte stays '1', and that is how
// the next owner learns of the abandonment.
MutexState::~MutexState() {
  if (lock_fd >= 0) ::close(lock_fd);
  if (open_fd >= 0) ::close(open_fd);
}

// Finds or makes this process's object for a named mutex. `created` tells
// whether no process had it open before.
std::shared_ptr<MutexState> NamedMutex(const std::u16string& name, bool create, bool& created) {
  std::string key = NameKey(name);
  std::lock_guard<std::mutex> lock(g_named_mutex);
  if (auto it = g_named.find(key); it != g_named.end())
    if (auto st = it->second.lock()) {
      created = false;
      return st;
    }
  auto st = std::make_shared<MutexState>();
  st->named = true;
  st->name = name;
  std::string dir = ObjectsDir();
  created = true;
  if (!dir.empty()) {
    st->open_fd = ::open((dir + "/" + key + ".open").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    st->lock_fd = ::open((dir + "/" + key + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (st->open_fd < 0 || st->lock_fd < 0) return nullptr;
    // Each process with the mutex open keeps a shared lock on the .open file, so the exclusive
    // lock is granted only when no other process has it. It is then turned into a shared one, held
    // until open_fd is closed.
    created = ::flock(st->open_fd, LOCK_EX | LOCK_NB) == 0;
    if (created && !create) return nullptr;
    if (created) {
      // Also clears a '1' left by an owner that died when nobody else had the mutex open; the new
      // object must not report WAIT_ABANDONED.
      char free_state = '0';
      ::pwrite(st->lock_fd, &free_state, 1, 0);  // a new object starts unowned
    }
    ::flock(st->open_fd, LOCK_SH);
  } else if (!create) {
    return nullptr;
  }
  g_named[key] = st;
  return st;
}

std::vector<std::u16string> NamedMutexesHeld() {
  std::vector<std::u16string> out;
  std::lock_guard<std::mutex> lock(g_named_mutex);
  for (auto& [key, weak] : g_named) {
    auto st = weak.lock();
    if (!st) continue;
    // Declared after st, so it unlocks before st gives up what may be the last reference to the
    // state.
    std::lock_guard<std::mutex> l(st->m);
    if (st->owner == Me() && st->count > 0) out.push_back(st->name);
  }
  return out;
}

DWORD AcquireMutex(MutexState& st, DWORD ms) {
  std::unique_lock<std::mutex> lk(st.m);
  pid_t me = Me();
  // Recursive entry touches neither the files nor the flock. Two acquires bring count to 2, and
  // only the second release frees the mutex.
  if (st.owner == me) {
    ++st.count;
    return WAIT_OBJECT_0;
  }
  // The files that driver calls of this process gathered are written first:
  // a thread that takes the mutex reads them as its last holder left them.
  lk.unlock();
  SettleStores();
  lk.lock();
  auto free = [&] { return st.owner == 0 && !st.acquiring; };
  if (ms == INFINITE) {
    st.cv.wait(lk, free);
  } else if (!st.cv.wait_for(lk, std::chrono::milliseconds(ms), free)) {
    return WAIT_TIMEOUT;
  }
  bool abandoned = false;
  if (st.lock_fd >= 0) {
    // A flock belongs to the open file, which all threads here share, so a second thread's flock
    // would succeed at once. With owner still 0 while lk is dropped, this flag is what keeps other
    // threads waiting.
    st.acquiring = true;
    lk.unlock();
    bool got = LockFile(st.lock_fd, ms);
    char state = '0';
    if (got) {
      // A clean release writes '0' before unlocking, so a '1' read under the lock means the last
      // owner went away holding it. The caller owns the mutex even when WAIT_ABANDONED is
      // returned.
      abandoned = ::pread(st.lock_fd, &state, 1, 0) == 1 && state == '1';
      char held = '1';
      ::pwrite(st.lock_fd, &held, 1, 0);
    }
    lk.lock();
    st.acquiring = false;
    if (!got) {
      // Clearing acquiring makes the mutex free again for threads waiting on cv.
      st.cv.notify_all();
      return WAIT_TIMEOUT;
    }
  }
  st.owner = me;
  st.count = 1;
  return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

bool ReleaseMutexState(MutexState& st) {
  bool last = false;
  {
    std::lock_guard<std::mutex> lk(st.m);
    if (st.owner != Me()) {
      SetLastError(ERROR_NOT_OWNER);
      return false;
    }
    // Stays true after the lock is dropped, since only the owning thread changes count while the
    // mutex is held.
    last = st.count == 1;
  }
  // What driver calls of this process gathered is in the files before the
  // mutex's next holder, of this process or another, can read them.
  if (last) SettleStores();
  std::lock_guard<std::mutex> lk(st.m);
  if (--st.count == 0) {
    st.owner = 0;
    if (st.lock_fd >= 0) {
      // Must come before LOCK_UN, or the next owner could read '1' and report an abandoned mutex.
      char free_state = '0';
      ::pwrite(st.lock_fd, &free_state, 1, 0);
      ::flock(st.lock_fd, LOCK_UN);
    }
    st.cv.notify_all();
  }
  return true;
}

void RecordObjectSecurity(const std::u16string& name, const void* descriptor);

}  // namespace kelpwin

using namespace kelpwin;

// ---- critical sections

namespace {
std::recursive_mutex* Lock(LPCRITICAL_SECTION cs) {
  return static_cast<std::recursive_mutex*>(cs->DebugInfo);
}
}  // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  // DebugInfo carries the real lock, so a section must be initialized before it is entered, and
  // DeleteCriticalSection frees it.
  cs->DebugInfo = new std::recursive_mutex;
  cs->LockCount = -1;
  cs->RecursionCount = 0;
  cs->OwningThread = nullptr;
  cs->LockSemaphore = nullptr;
  cs->SpinCount = 0;
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin) {
  if (Injected("InitializeCriticalSectionAndSpinCount")) return FALSE;
  InitializeCriticalSection(cs);
  cs->SpinCount = spin;
  return TRUE;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs) {
  Lock(cs)->lock();
  // Changed only while the lock is held, here and in LeaveCriticalSection, which updates the
  // fields before it unlocks.
  ++cs->RecursionCount;
  cs->OwningThread = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(Me()));
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (!Lock(cs)->try_lock()) return FALSE;
  ++cs->RecursionCount;
  cs->OwningThread = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(Me()));
  return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  if (--cs->RecursionCount == 0) cs->OwningThread = nullptr;
  Lock(cs)->unlock();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  delete Lock(cs);
  cs->DebugInfo = nullptr;
}

// ---- mutexes

HANDLE WINAPI CreateMutexExW(LPSECURITY_ATTRIBUTES sa, LPCWSTR name, DWORD flags, DWORD access) {
  if (Injected("CreateMutexW")) return nullptr;
  std::shared_ptr<MutexState> st;
  bool created = true;
  if (name && *name) {
    st = NamedMutex(name, true, created);
    if (!st) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    if (created && sa && sa->lpSecurityDescriptor) RecordObjectSecurity(name, sa->lpSecurityDescriptor);
  } else {
    st = std::make_shared<MutexState>();
  }
  // Initial ownership is given only to the creator; a caller that finds an existing mutex gets a
  // handle and must wait for it.
  if (created && (flags & CREATE_MUTEX_INITIAL_OWNER)) AcquireMutex(*st, INFINITE);
  auto obj = std::make_shared<MutexObject>();
  obj->state = st;
  obj->access = access;
  HANDLE h = AddHandle(obj);
  // Set on success too, as callers tell a new mutex from an existing one by the last error.
  SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return h;
}

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES sa, BOOL initial_owner, LPCWSTR name) {
  return CreateMutexExW(sa, name, initial_owner ? CREATE_MUTEX_INITIAL_OWNER : 0, MUTEX_ALL_ACCESS);
}

HANDLE WINAPI OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool created = false;
  auto st = NamedMutex(name, false, created);
  if (!st) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto obj = std::make_shared<MutexObject>();
  // Handles share the state but each keeps its own access, so ReleaseMutex may refuse one handle
  // and accept another to the same mutex.
  obj->state = st;
  obj->access = access;
  return AddHandle(obj);
}

BOOL WINAPI ReleaseMutex(HANDLE h) {
  auto m = HandleAs<MutexObject>(h);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(m->access & MUTEX_MODIFY_STATE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return ReleaseMutexState(*m->state) ? TRUE : FALSE;
}

DWORD WINAPI WaitForSingleObject(HANDLE h, DWORD ms) {
  auto obj = HandleObject(h);
  // Mutexes go through AcquireMutex, which settles stores itself, and only when the caller isn't
  // already the owner.
  if (auto m = std::dynamic_pointer_cast<MutexObject>(obj)) {
    if (!(m->access & SYNCHRONIZE)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return WAIT_FAILED;
    }
    return AcquireMutex(*m->state, ms);
  }
  if (auto w = std::dynamic_pointer_cast<Waitable>(obj)) {
    SettleStores();  // a process waited for reads the files as they are
    return w->Wait(ms);
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}
