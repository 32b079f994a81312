#include "common/paths/confined_files.h"

#include "common/paths/folder_security.h"
#include "common/sys/file_utils.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"

namespace {

// Files larger than this are not copied by the install.
constexpr DWORD kCopyMaxBytes = 64u * 1024 * 1024;

WCHAR Lower(WCHAR c) { return c >= 'A' && c <= 'Z' ? static_cast<WCHAR>(c - 'A' + 'a') : c; }

bool IsDots(const WCHAR* name) {
  return name[0] == TEXT('.') && (name[1] == 0 || (name[1] == TEXT('.') && name[2] == 0));
}

// folder + "\" + name into `out`; false when it does not fit.
bool Child(WCHAR (&out)[kPathBuffer], const WCHAR* folder, const WCHAR* name) {
  if (!SysCopyWhole(out, kPathBuffer, folder)) return false;
  SysJoinAfter(out, kPathBuffer, SysTextLength(out), name);
  return out[0] != 0;
}

// The length of the folder without a trailing separator.
DWORD FolderLength(const WCHAR* folder) {
  DWORD n = SysTextLength(folder);
  while (n > 3 && folder[n - 1] == TEXT('\\')) --n;
  if (n == 3 && folder[2] == TEXT('\\')) --n;  // "C:\" joins as "C:"
  return n;
}

bool ValidComponent(const WCHAR* at, const WCHAR* end) {
  if (end == at) return false;
  if (end - at == 1 && at[0] == TEXT('.')) return false;
  if (end - at == 2 && at[0] == TEXT('.') && at[1] == TEXT('.')) return false;
  for (const WCHAR* c = at; c < end; ++c)
    if (*c == TEXT(':') || *c == TEXT('/') || *c == TEXT('*') || *c == TEXT('?') || *c < 0x20) return false;
  return true;
}

// An entry is held with read access to its data (a folder's listing): an
// open that takes part in sharing, so that while it is held nobody can open
// the entry for delete, which a rename or a swap for a link needs. Attribute
// access alone does not hold anything.
constexpr DWORD kHoldAccess = FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY;

// Deletes one entry of a held folder through its own handle: a link as the
// link, a folder once everything in it is gone, a file (made writable first).
bool RemoveEntry(const WCHAR* path);

// The entry the handle holds goes when the handle is closed.
bool DeleteThroughHandle(PathEntry& entry) {
  if (!entry.IsLink() && (entry.info().dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = (entry.info().dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) |
                           FILE_ATTRIBUTE_ARCHIVE;
    if (!SetFileInformationByHandle(entry.handle(), FileBasicInfo, &basic, sizeof(basic))) return false;
  }
  FILE_DISPOSITION_INFO gone{TRUE};
  const bool ok =
      SetFileInformationByHandle(entry.handle(), FileDispositionInfo, &gone, sizeof(gone)) != FALSE;
  entry.Close();
  return ok;
}

bool RemoveFolderContents(const WCHAR* folder) {
  WCHAR pattern[kPathBuffer];
  if (!Child(pattern, folder, TEXT("*"))) return false;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return true;
  bool ok = true;
  do {
    if (IsDots(found.cFileName)) continue;
    WCHAR child[kPathBuffer];
    if (!Child(child, folder, found.cFileName) || !RemoveEntry(child)) ok = false;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return ok;
}

bool RemoveEntry(const WCHAR* path) {
  PathEntry entry;
  if (!entry.Open(path, kHoldAccess | FILE_WRITE_ATTRIBUTES | DELETE))
    return GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES;
  // The folder stays held while its entries go, so it cannot be swapped.
  if (entry.IsFolder()) RemoveFolderContents(path);
  return DeleteThroughHandle(entry);
}

bool ApplyToEntry(const PathEntry& entry, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR descriptor) {
  BOOL present = FALSE, defaulted = FALSE;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  if (info & OWNER_SECURITY_INFORMATION) GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
  if (info & DACL_SECURITY_INFORMATION) GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  info &= OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  return SetSecurityInfo(entry.handle(), SE_FILE_OBJECT, info, owner, nullptr, dacl, nullptr) ==
         ERROR_SUCCESS;
}

constexpr DWORD kSecurityAccess = READ_CONTROL | WRITE_DAC | WRITE_OWNER | kHoldAccess;

void ApplyToEntries(const WCHAR* folder, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR descriptor,
                    DWORD flags) {
  WCHAR pattern[kPathBuffer];
  if (!Child(pattern, folder, TEXT("*"))) return;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (IsDots(found.cFileName)) continue;
    WCHAR path[kPathBuffer];
    if (!Child(path, folder, found.cFileName)) continue;
    PathEntry entry;
    // The handle decides: the listing may be older than the entry.
    if (!entry.Open(path, kSecurityAccess) || entry.IsLink()) continue;
    if (!entry.IsFolder()) {
      if (entry.IsSingleFile()) ApplyToEntry(entry, info, descriptor);
      continue;
    }
    if (flags & kApplySubfolders) ApplyToEntry(entry, info, descriptor);
    if (flags & kApplyRecurse) ApplyToEntries(path, info, descriptor, flags);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

}  // namespace

BOOL PathEntry::Open(const WCHAR* path, DWORD access) {
  Close();
  if (!path || !path[0]) return FALSE;
  HANDLE h = CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  if (!GetFileInformationByHandle(h, &info_)) {
    CloseHandle(h);
    return FALSE;
  }
  handle_ = h;
  return TRUE;
}

void PathEntry::Close() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  info_ = BY_HANDLE_FILE_INFORMATION{};
}

BOOL PathIsInsideFolder(const WCHAR* folder, const WCHAR* path) {
  if (!folder || !path || !SysHasDrive(folder)) return FALSE;
  const DWORD n = FolderLength(folder);
  for (DWORD i = 0; i < n; ++i)
    if (Lower(folder[i]) != Lower(path[i])) return FALSE;
  if (path[n] != TEXT('\\') || !path[n + 1]) return FALSE;
  for (const WCHAR* at = path + n + 1;;) {
    const WCHAR* end = at;
    while (*end && *end != TEXT('\\')) ++end;
    if (!ValidComponent(at, end)) return FALSE;
    if (!*end) return TRUE;
    at = end + 1;
  }
}

BOOL PathIsPlainFolder(const WCHAR* folder) {
  PathEntry entry;
  return entry.Open(folder, FILE_READ_ATTRIBUTES) && entry.IsFolder();
}

BOOL PathFolderChain::Hold(const WCHAR* root, const WCHAR* path, BOOL includeLast) {
  Release();
  if (!PathIsInsideFolder(root, path)) return FALSE;
  if (!folders_[0].Open(root, kHoldAccess) || !folders_[0].IsFolder()) {
    Release();
    return FALSE;
  }
  count_ = 1;
  WCHAR partial[kPathBuffer];
  if (!SysCopyWhole(partial, kPathBuffer, path)) {
    Release();
    return FALSE;
  }
  // Walk the components after the root, holding each folder on the way.
  DWORD at = FolderLength(root) + 1;
  for (;;) {
    DWORD end = at;
    while (partial[end] && partial[end] != TEXT('\\')) ++end;
    const bool last = partial[end] == 0;
    if (last && !includeLast) return TRUE;
    if (count_ > kPathChainDepth) break;
    const WCHAR saved = partial[end];
    partial[end] = 0;
    PathEntry& folder = folders_[count_];
    const bool held = folder.Open(partial, kHoldAccess) && folder.IsFolder();
    partial[end] = saved;
    if (!held) break;
    ++count_;
    if (last) return TRUE;
    at = end + 1;
  }
  Release();
  return FALSE;
}

void PathFolderChain::Release() {
  for (int i = count_ - 1; i >= 0; --i) folders_[i].Close();
  count_ = 0;
}

BOOL PathConfinedCopyFile(const WCHAR* source, const WCHAR* target, const WCHAR* root) {
  PathEntry from;
  if (!from.Open(source, GENERIC_READ) || from.IsLink() || from.IsFolder()) return FALSE;
  const BY_HANDLE_FILE_INFORMATION& info = from.info();
  if (info.nFileSizeHigh != 0 || info.nFileSizeLow > kCopyMaxBytes) return FALSE;
  PathFolderChain chain;
  if (!chain.Hold(root, target, FALSE)) return FALSE;
  // A folder in the target's place is not replaced.
  PathEntry existing;
  if (existing.Open(target, FILE_READ_ATTRIBUTES) && existing.IsFolder()) return FALSE;
  existing.Close();

  const DWORD size = info.nFileSizeLow;
  BYTE* data = static_cast<BYTE*>(SysAllocZero(size ? size : 1));
  if (!data) return FALSE;
  DWORD got = 0;
  BOOL ok = size == 0 || (ReadFile(from.handle(), data, size, &got, nullptr) && got == size);
  FILETIME written{};
  if (ok) ok = GetFileTime(from.handle(), nullptr, nullptr, &written);
  from.Close();
  if (ok) {
    SysFilePart part{data, size};
    // A read-only target would refuse the rename.
    SysClearReadOnly(target);
    ok = SysReplaceFileTimed(target, &part, 1, &written, nullptr);
  }
  SysFree(data);
  if (ok) SetFileAttributesW(target, FILE_ATTRIBUTE_ARCHIVE);
  return ok;
}

BOOL PathConfinedDeleteFile(const WCHAR* path, const WCHAR* root) {
  PathFolderChain chain;
  if (!chain.Hold(root, path, FALSE)) return FALSE;
  PathEntry entry;
  if (!entry.Open(path, kHoldAccess | FILE_WRITE_ATTRIBUTES | DELETE))
    return GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES;
  if (entry.IsFolder()) return FALSE;
  return DeleteThroughHandle(entry) ? TRUE : FALSE;
}

BOOL PathConfinedRemoveTree(const WCHAR* folder) {
  if (!folder || !folder[0] || GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES) return FALSE;
  return RemoveEntry(folder) ? TRUE : FALSE;
}

BOOL PathConfinedApplySecurity(const WCHAR* folder, SECURITY_INFORMATION info,
                               PSECURITY_DESCRIPTOR descriptor, DWORD flags, BOOL entriesOnly) {
  if (!descriptor) return FALSE;
  PathEntry self;
  if (!self.Open(folder, kSecurityAccess) || self.IsLink()) return FALSE;
  BOOL ok = TRUE;
  if (!entriesOnly) {
    // A file is given the descriptor only when no other name shares it.
    if (!self.IsFolder() && !self.IsSingleFile()) return FALSE;
    ok = ApplyToEntry(self, info, descriptor) ? TRUE : FALSE;
  }
  // The folder stays held while its entries are secured.
  if (ok && self.IsFolder() && !(flags & kApplyPathOnly)) ApplyToEntries(folder, info, descriptor, flags);
  return ok;
}
