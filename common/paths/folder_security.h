// Owner and access list of the driver's data folders, and removing a folder
// tree. The folders lie where ordinary users may create entries, so nothing
// here follows a link or junction found in them: such an entry is never
// given the folder's owner or access list and is never descended into.
#pragma once

#include "platform/win32.h"

// The descriptors applied to data folders: owner BUILTIN\Administrators; an
// access list inherited by files and subfolders that gives authenticated
// users modify rights and the administrators and the system full control.
// Null without memory.
PSECURITY_DESCRIPTOR SysBuildDaclDescriptor();
void SysFreeDaclDescriptor(PSECURITY_DESCRIPTOR descriptor);
PSECURITY_DESCRIPTOR SysBuildOwnerDescriptor();
void SysFreeOwnerDescriptor(PSECURITY_DESCRIPTOR descriptor);

// Flags of the two appliers: bit 0 the path alone; otherwise also every file
// in it, every subfolder with bit 1, and descending into subfolders with bit 2.
inline constexpr DWORD kApplyPathOnly = 0x1;
inline constexpr DWORD kApplySubfolders = 0x2;
inline constexpr DWORD kApplyRecurse = 0x4;

// Applies the owner or the access list to `path` (and its entries as the flags
// say). FALSE when the path is missing or a link, or a descriptor cannot be
// built or applied to the path itself.
BOOL SysSetFolderOwnerAdmins(const WCHAR* path, DWORD flags);
BOOL SysSetFolderDacl(const WCHAR* path, DWORD flags);
// Applies `info` of `descriptor` to the entries of the folder.
void SysApplyToEntries(const WCHAR* folder, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR descriptor,
                       DWORD flags);

// A link or junction (a reparse point); FALSE for a missing path.
BOOL PathIsLink(const WCHAR* path);
BOOL PathIsLinkAttributes(DWORD attributes);

// Deletes the files of a folder, empties and removes its subfolders and then
// the folder itself. A link inside is removed as a link; nothing behind it is
// touched. TRUE when the folder is gone.
BOOL SysRemoveTree(const WCHAR* path);
