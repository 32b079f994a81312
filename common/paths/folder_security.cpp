#include "common/paths/folder_security.h"

#include <new>
#include <type_traits>

#include "common/paths/confined_files.h"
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

BOOL Apply(const WCHAR* path, DWORD flags, SECURITY_INFORMATION info, bool withDacl) {
  PSECURITY_DESCRIPTOR descriptor = Build(withDacl);
  if (!descriptor) return FALSE;
  BOOL ok = PathConfinedApplySecurity(path, info, descriptor, flags, FALSE);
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
  PathConfinedApplySecurity(folder, info, descriptor, flags & ~kApplyPathOnly, TRUE);
}

BOOL SysSetFolderOwnerAdmins(const WCHAR* path, DWORD flags) {
  return Apply(path, flags, OWNER_SECURITY_INFORMATION, false);
}

BOOL SysSetFolderDacl(const WCHAR* path, DWORD flags) {
  return Apply(path, flags, DACL_SECURITY_INFORMATION, true);
}

BOOL SysRemoveTree(const WCHAR* path) { return PathConfinedRemoveTree(path); }
