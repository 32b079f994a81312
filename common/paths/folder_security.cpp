#include "common/paths/folder_security.h"

#include <new>
#include <type_traits>

#include "common/sys/file_utils.h"
#include "common/sys/path_join.h"
#include "common/sys/three_sid_security.h"

namespace {

// Modify: read, write, execute and delete.
constexpr DWORD kModifyAccess = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
constexpr BYTE kInherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

// Users may modify, the others have full control; every entry is inherited
// by files and subfolders.
constexpr ThreeSidAccess kAccess = {kModifyAccess, FILE_ALL_ACCESS, FILE_ALL_ACCESS, kInherit};

// The descriptor is handed out by its address, which is its block's.
static_assert(std::is_standard_layout_v<ThreeSidSecurity>);

// The access list alone, or the owner alone.
PSECURITY_DESCRIPTOR Build(bool withDacl) {
  auto* security = new (std::nothrow) ThreeSidSecurity;
  if (!security) return nullptr;
  if (!security->Build(!withDacl, withDacl ? &kAccess : nullptr)) {
    delete security;
    return nullptr;
  }
  return &security->sd;
}

void Free(PSECURITY_DESCRIPTOR descriptor) {
  // The descriptor is the first member of its block.
  delete reinterpret_cast<ThreeSidSecurity*>(descriptor);
}

bool IsDots(const WCHAR* name) {
  return name[0] == TEXT('.') && (name[1] == 0 || (name[1] == TEXT('.') && name[2] == 0));
}

// folder + "\" + name into `out`; false when it does not fit.
bool Child(WCHAR (&out)[kPathBuffer], const WCHAR* folder, const WCHAR* name) {
  if (!SysCopyWhole(out, kPathBuffer, folder)) return false;
  SysJoinAfter(out, kPathBuffer, SysTextLength(out), name);
  return out[0] != 0;
}

BOOL Apply(const WCHAR* path, DWORD flags, SECURITY_INFORMATION info, bool withDacl) {
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || PathIsLinkAttributes(attributes)) return FALSE;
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

BOOL PathIsLinkAttributes(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

BOOL PathIsLink(const WCHAR* path) { return path && PathIsLinkAttributes(GetFileAttributesW(path)); }

void SysApplyToEntries(const WCHAR* folder, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR descriptor,
                       DWORD flags) {
  WCHAR pattern[kPathBuffer];
  if (!Child(pattern, folder, TEXT("*"))) return;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (IsDots(found.cFileName) || PathIsLinkAttributes(found.dwFileAttributes)) continue;
    WCHAR path[kPathBuffer];
    if (!Child(path, folder, found.cFileName)) continue;
    // The entry may have been swapped for a link since the listing.
    if (PathIsLink(path)) continue;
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

BOOL SysSetFolderDacl(const WCHAR* path, DWORD flags) {
  return Apply(path, flags, DACL_SECURITY_INFORMATION, true);
}

BOOL SysRemoveTree(const WCHAR* path) {
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
  if (PathIsLinkAttributes(attributes) || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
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
