// The named mutex shared by the three driver libraries, with its security:
// authenticated users may wait for it and release it, administrators and the
// system have full access.
#include "common/sys/locks.h"

#include <initializer_list>

namespace {

constexpr WCHAR kMutexName[] = TEXT("Global\\KelpMutexTse");
constexpr DWORD kUserAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;

struct MutexSecurity {
  PSID users = nullptr;
  PSID admins = nullptr;
  PSID system = nullptr;
  PACL dacl = nullptr;
  SECURITY_DESCRIPTOR sd{};

  ~MutexSecurity() {
    if (dacl) GlobalFree(dacl);
    if (users) FreeSid(users);
    if (admins) FreeSid(admins);
    if (system) FreeSid(system);
  }

  // Owner (when asked) and DACL; never a null DACL.
  bool Build(bool withOwner) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!users && !AllocateAndInitializeSid(&nt, 1, SECURITY_AUTHENTICATED_USER_RID, 0, 0, 0, 0, 0, 0, 0, &users))
      return false;
    if (!admins && !AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0,
                                             0, 0, 0, &admins))
      return false;
    if (!system && !AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system))
      return false;
    if (!dacl) {
      DWORD size = sizeof(ACL);
      for (PSID sid : {users, admins, system}) size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
      dacl = static_cast<PACL>(GlobalAlloc(GPTR, size));
      if (!dacl || !InitializeAcl(dacl, size, ACL_REVISION) ||
          !AddAccessAllowedAce(dacl, ACL_REVISION, kUserAccess, users) ||
          !AddAccessAllowedAce(dacl, ACL_REVISION, MUTEX_ALL_ACCESS, admins) ||
          !AddAccessAllowedAce(dacl, ACL_REVISION, MUTEX_ALL_ACCESS, system))
        return false;
    }
    if (!InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION)) return false;
    if (withOwner && !SetSecurityDescriptorOwner(&sd, admins, FALSE)) return false;
    return SetSecurityDescriptorDacl(&sd, TRUE, dacl, FALSE) != FALSE;
  }
};

HANDLE CreateWith(MutexSecurity& security, bool withOwner) {
  if (!security.Build(withOwner)) return nullptr;
  SECURITY_ATTRIBUTES sa{sizeof(sa), &security.sd, FALSE};
  return CreateMutexExW(&sa, kMutexName, 0, kUserAccess);
}

}  // namespace

HANDLE SysCreateGlobalMutex() {
  MutexSecurity security;
  HANDLE h = CreateWith(security, true);
  // A caller that is not an administrator cannot name the administrators as
  // the owner of the object it creates; it then creates it with the same
  // access list and itself as the owner.
  if (!h && GetLastError() == ERROR_INVALID_OWNER) h = CreateWith(security, false);
  return h;
}
