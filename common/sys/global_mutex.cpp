// The named mutexes shared by the three driver libraries, with their security:
// authenticated users may wait for them and release them, administrators and
// the system have full access.
#include "common/sys/locks.h"

#include "common/sys/three_sid_security.h"

namespace {

constexpr WCHAR kMutexName[] = TEXT("Global\\KelpMutexTse");
constexpr DWORD kUserAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// Users may wait for the mutex and release it; the others have full access.
constexpr ThreeSidAccess kAccess = {kUserAccess, MUTEX_ALL_ACCESS, MUTEX_ALL_ACCESS, 0};

HANDLE CreateWith(ThreeSidSecurity& security, bool withOwner, const WCHAR* name) {
  if (!security.Build(withOwner, &kAccess)) return nullptr;
  SECURITY_ATTRIBUTES sa{sizeof(sa), &security.sd, FALSE};
  return CreateMutexExW(&sa, name, 0, kUserAccess);
}

}  // namespace

HANDLE SysCreateSharedMutex(const WCHAR* name) {
  ThreeSidSecurity security;
  HANDLE h = CreateWith(security, true, name);
  // A caller that is not an administrator cannot name the administrators as
  // the owner of the object it creates; it then creates it with the same
  // access list and itself as the owner.
  if (!h && GetLastError() == ERROR_INVALID_OWNER) h = CreateWith(security, false, name);
  return h;
}

HANDLE SysCreateGlobalMutex() { return SysCreateSharedMutex(kMutexName); }
