/*
 * Answers who the caller is and what the caller may do. Group membership comes from an access
 * check against a descriptor built in memory, the user SID from the token, and the right to manage
 * a printer from the print system itself. The token functions ask the thread first and turn to the
 * process when the thread has no token. Nothing is cached, so each call reflects the identity in
 * force at that moment.
 */
#include "common/sys/administrator.h"

#include "common/context/driver_context.h"
#include "common/sys/printer_facts.h"

namespace {

// These bits have a meaning only within CheckToken, whose generic mapping and access list use
// them; they are not system access rights.
constexpr DWORD kAccessRead = 1;
constexpr DWORD kAccessWrite = 2;

// Letting the system do the check honours the state of the group in the token: an administrators
// entry marked deny-only, as in a filtered token, does not count.
bool CheckToken(HANDLE token) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                0, &admins))
    return false;
  bool answer = false;
  // The ACE structure already contains the first DWORD of the SID, hence the subtraction: 8 + 12 -
  // 4 + 16 = 32 bytes for this SID.
  DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(admins);
  auto* acl = static_cast<PACL>(GlobalAlloc(GPTR, aclSize));
  SECURITY_DESCRIPTOR sd;
  // AccessCheck rejects a descriptor without owner and group, so both are set. The descriptor
  // merely points to acl and admins, which must live until the check is done.
  if (acl && InitializeAcl(acl, aclSize, ACL_REVISION) &&
      AddAccessAllowedAce(acl, ACL_REVISION, kAccessRead | kAccessWrite, admins) &&
      InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) &&
      SetSecurityDescriptorOwner(&sd, admins, FALSE) && SetSecurityDescriptorGroup(&sd, admins, FALSE) &&
      SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE)) {
    GENERIC_MAPPING mapping{kAccessRead, kAccessWrite, 0, kAccessRead | kAccessWrite};
    PRIVILEGE_SET privileges{};
    DWORD privilegesSize = sizeof(privileges);
    DWORD granted = 0;
    BOOL status = FALSE;
    // The return value says that the check ran, status whether access was granted; both are needed
    // for a yes.
    if (AccessCheck(&sd, token, kAccessRead, &mapping, &privileges, &privilegesSize, &granted, &status))
      answer = status != FALSE;
  }
  if (acl) GlobalFree(acl);
  FreeSid(admins);
  return answer;
}

}  // namespace

BOOL SysIsAdministrator() {
  // A thread that impersonates a client is asked about that client: taking the
  // process's identity here would make every client of a service an
  // administrator and drop the client's impersonation on the way out.
  HANDLE token = nullptr;
  bool impersonatedSelf = false;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token)) {
    // Another error means that the thread has a token which cannot be opened; going on with the
    // process would answer for the wrong identity.
    if (GetLastError() != ERROR_NO_TOKEN) return FALSE;
    // AccessCheck accepts only an impersonation token, so the thread briefly takes on a copy of
    // the process's own.
    if (!ImpersonateSelf(SecurityImpersonation)) return FALSE;
    impersonatedSelf = true;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token)) {
      RevertToSelf();
      return FALSE;
    }
  }
  BOOL answer = CheckToken(token) ? TRUE : FALSE;
  CloseHandle(token);
  if (impersonatedSelf) RevertToSelf();
  return answer;
}

BOOL SysGetCallerSid(BYTE* sid, DWORD size) {
  if (!sid || size == 0) return FALSE;
  for (DWORD i = 0; i < size; ++i) sid[i] = 0;
  HANDLE token = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
    if (GetLastError() != ERROR_NO_TOKEN || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
      return FALSE;
  }
  // A token user record with the largest SID fits.
  alignas(8) BYTE record[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD needed = 0;
  BOOL ok = GetTokenInformation(token, TokenUser, record, sizeof(record), &needed);
  CloseHandle(token);
  if (!ok) return FALSE;
  // The SID lies inside record, so it is copied out before returning. A SID of 28 bytes needs size
  // to be at least 28.
  PSID user = reinterpret_cast<TOKEN_USER*>(record)->User.Sid;
  if (!IsValidSid(user) || GetLengthSid(user) > size) return FALSE;
  return CopySid(size, sid, user);
}

BOOL CtxIsAdministrator(const DriverContext* ctx) {
  // A missing context or work area leads to the real check, not to the TRUE below.
  if (!ctx || !ctx->work || ctx->work->checkAdmin == 1) return SysIsAdministrator();
  return TRUE;
}

BOOL SysMayManagePrinter(DriverContext* ctx) {
  const WCHAR* name = ctx ? CtxGetPrinterName(ctx) : nullptr;
  if (!name || !name[0]) return FALSE;
  PRINTER_DEFAULTSW manage{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  HANDLE printer = nullptr;
  // Opening with the administer right is itself the test; the handle serves no other purpose.
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &printer, &manage)) return FALSE;
  ClosePrinter(printer);
  return TRUE;
}
