#include "common/paths/folder_security.h"

#include <initializer_list>
#include <new>

#include "common/paths/file_utils.h"
#include "common/paths/path_join.h"

namespace {

// Modify: read, write, execute and delete.
constexpr DWORD kModifyAccess = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
constexpr BYTE kInherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

// The descriptor and everything it points at, in one allocation; the
// descriptor comes first so that its address is the block's.
struct FolderSecurity {
  SECURITY_DESCRIPTOR sd;
  PSID users = nullptr;
  PSID admins = nullptr;
  PSID system = nullptr;
  PACL dacl = nullptr;

  ~FolderSecurity() {
    if (dacl) GlobalFree(dacl);
    if (users) FreeSid(users);
    if (admins) FreeSid(admins);
    if (system) FreeSid(system);
  }

  bool Build(bool withDacl) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION)) return false;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &admins))
      return false;
    if (!withDacl) return SetSecurityDescriptorOwner(&sd, admins, FALSE) != FALSE;
    if (!AllocateAndInitializeSid(&nt, 1, SECURITY_AUTHENTICATED_USER_RID, 0, 0, 0, 0, 0, 0, 0, &users) ||
        !AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system))
      return false;
    DWORD size = sizeof(ACL);
    for (PSID sid : {users, admins, system}) size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
    dacl = static_cast<PACL>(GlobalAlloc(GPTR, size));
    return dacl && InitializeAcl(dacl, size, ACL_REVISION) &&
           AddAccessAllowedAceEx(dacl, ACL_REVISION, kInherit, kModifyAccess, users) &&
           AddAccessAllowedAceEx(dacl, ACL_REVISION, kInherit, FILE_ALL_ACCESS, admins) &&
           AddAccessAllowedAceEx(dacl, ACL_REVISION, kInherit, FILE_ALL_ACCESS, system) &&
           SetSecurityDescriptorDacl(&sd, TRUE, dacl, FALSE);
  }
};

PSECURITY_DESCRIPTOR Build(bool withDacl) {
  auto* security = new (std::nothrow) FolderSecurity;
  if (!security) return nullptr;
  if (!security->Build(withDacl)) {
    delete security;
    return nullptr;
  }
  return &security->sd;
}

void Free(PSECURITY_DESCRIPTOR descriptor) {
  // The descriptor is the first member of its block.
  delete reinterpret_cast<FolderSecurity*>(descriptor);
}

bool IsDots(const WCHAR* name) {
  return name[0] == TEXT('.') && (name[1] == 0 || (name[1] == TEXT('.') && name[2] == 0));
}

// folder + "\" + name into `out`; false when it does not fit.
bool Child(WCHAR (&out)[kPathBuffer], const WCHAR* folder, const WCHAR* name) {
  if (!StrCopyWhole(out, kPathBuffer, folder)) return false;
  SysJoinAfter(out, kPathBuffer, StrLength(out), name);
  return out[0] != 0;
}

BOOL Apply(const WCHAR* path, DWORD flags, SECURITY_INFORMATION info, bool withDacl) {
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || SysIsLinkAttributes(attributes)) return FALSE;
  PSECURITY_DESCRIPTOR descriptor = Build(withDacl);
  if (!descriptor) return FALSE;
  BOOL ok = SetFileSecurityW(path, info, descriptor);
  if (ok && !(flags & kApplyPathOnly) && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    SysApplyToEntries(path, info, descriptor, flags);
  Free(descriptor);
  return ok;
}

}  // namespace

PSECURITY_DESCRIPTOR SysBuildDaclDescriptor() { return Build(true); }
void SysFreeDaclDescriptor(PSECURITY_DESCRIPTOR descriptor) { Free(descriptor); }
PSECURITY_DESCRIPTOR SysBuildOwnerDescriptor() { return Build(false); }
void SysFreeOwnerDescriptor(PSECURITY_DESCRIPTOR descriptor) { Free(descriptor); }

BOOL SysIsLinkAttributes(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

BOOL SysIsLink(const WCHAR* path) { return path && SysIsLinkAttributes(GetFileAttributesW(path)); }

void SysApplyToEntries(const WCHAR* folder, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR descriptor, DWORD flags) {
  WCHAR pattern[kPathBuffer];
  if (!Child(pattern, folder, TEXT("*"))) return;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (IsDots(found.cFileName) || SysIsLinkAttributes(found.dwFileAttributes)) continue;
    WCHAR path[kPathBuffer];
    if (!Child(path, folder, found.cFileName)) continue;
    // The entry may have been swapped for a link since the listing.
    if (SysIsLink(path)) continue;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      SetFileSecurityW(path, info, descriptor);
      continue;
    }
    if (flags & kApplySubfolders) SetFileSecurityW(path, info, descriptor);
    if (flags & kApplyRecurse) SysApplyToEntries(path, info, descriptor, flags);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

BOOL SysSetFolderOwnerAdmins(const WCHAR* path, DWORD flags) {
  return Apply(path, flags, OWNER_SECURITY_INFORMATION, false);
}

BOOL SysSetFolderDacl(const WCHAR* path, DWORD flags) { return Apply(path, flags, DACL_SECURITY_INFORMATION, true); }

BOOL SysRemoveTree(const WCHAR* path) {
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
  if (SysIsLinkAttributes(attributes) || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return RemoveDirectoryW(path) || DeleteFileW(path);
  WCHAR pattern[kPathBuffer];
  if (Child(pattern, path, TEXT("*"))) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern, &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (IsDots(found.cFileName)) continue;
        WCHAR child[kPathBuffer];
        if (!Child(child, path, found.cFileName)) continue;
        // Links go as links, without touching their target's attributes.
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
          SysRemoveTree(child);
        else
          SysDeleteFile(child);
      } while (FindNextFileW(find, &found));
      FindClose(find);
    }
  }
  return RemoveDirectoryW(path);
}
