/*
 * Builds a security descriptor in place, with pointers to SIDs and an access list that the object
 * owns. Build creates what it needs and is still null, then resets the descriptor and attaches the
 * owner and list asked for. The destructor frees what was made, so the descriptor must not be used
 * after the object is gone.
 */
#include "common/sys/three_sid_security.h"

#include <initializer_list>

ThreeSidSecurity::~ThreeSidSecurity() {
  if (dacl) GlobalFree(dacl);
  if (users) FreeSid(users);
  if (admins) FreeSid(admins);
  if (system) FreeSid(system);
}

bool ThreeSidSecurity::Build(bool withOwner, const ThreeSidAccess* access) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  if (!admins && !AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                           0, 0, 0, 0, &admins))
    return false;
  if (access && !dacl) {
    if (!users &&
        !AllocateAndInitializeSid(&nt, 1, SECURITY_AUTHENTICATED_USER_RID, 0, 0, 0, 0, 0, 0, 0, &users))
      return false;
    if (!system && !AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system))
      return false;
    // An entry's SID starts in the place of its last DWORD, hence the subtraction: 8 for the ACL,
    // then 8 + 12, 8 + 16 and 8 + 12 make 72 bytes.
    DWORD size = sizeof(ACL);
    for (PSID sid : {users, admins, system})
      size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
    dacl = static_cast<PACL>(GlobalAlloc(GPTR, size));
    if (!dacl || !InitializeAcl(dacl, size, ACL_REVISION) ||
        !AddAccessAllowedAceEx(dacl, ACL_REVISION, access->aceFlags, access->users, users) ||
        !AddAccessAllowedAceEx(dacl, ACL_REVISION, access->aceFlags, access->admins, admins) ||
        !AddAccessAllowedAceEx(dacl, ACL_REVISION, access->aceFlags, access->system, system))
      return false;
  }
  // Drops the owner and list set by an earlier call.
  if (!InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION)) return false;
  if (withOwner && !SetSecurityDescriptorOwner(&sd, admins, FALSE)) return false;
  return !access || SetSecurityDescriptorDacl(&sd, TRUE, dacl, FALSE) != FALSE;
}
