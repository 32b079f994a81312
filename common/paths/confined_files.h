// File work inside a folder that ordinary users may write to, done for a
// caller that may run with more rights than they have (the spooler). Every
// entry is judged by the handle that opens it, never by its name: it is
// opened as itself (a link or junction opens as the link, never as what it
// points at), and the folders on the way down from the folder that confines
// the work are held open without delete sharing, so that none of them can be
// renamed or swapped for a link while the work runs. Nothing here follows a
// link, and nothing leaves the confining folder.
#pragma once

#include "platform/win32.h"

// An entry opened as itself: its handle (closed by the destructor) and what
// the handle says about it.
class PathEntry {
 public:
  PathEntry() = default;
  ~PathEntry() { Close(); }
  PathEntry(const PathEntry&) = delete;
  PathEntry& operator=(const PathEntry&) = delete;

  // Opens an existing path as itself, sharing read and write but not delete.
  // FALSE when it cannot be opened or asked about.
  BOOL Open(const WCHAR* path, DWORD access);
  void Close();
  bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return handle_; }
  bool IsLink() const { return open() && (info_.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
  bool IsFolder() const {
    return open() && !IsLink() && (info_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  // A plain file that has no other name (no hard link elsewhere shares it).
  bool IsSingleFile() const { return open() && !IsLink() && !IsFolder() && info_.nNumberOfLinks == 1; }
  const BY_HANDLE_FILE_INFORMATION& info() const { return info_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  BY_HANDLE_FILE_INFORMATION info_{};
};

// Depth of folders a chain holds below its confining folder.
inline constexpr int kPathChainDepth = 24;

// The folders from a confining folder down to a path's folder, each held as
// itself. Held only when none of them is a link and all exist.
class PathFolderChain {
 public:
  PathFolderChain() = default;
  ~PathFolderChain() { Release(); }
  PathFolderChain(const PathFolderChain&) = delete;
  PathFolderChain& operator=(const PathFolderChain&) = delete;

  // Holds `root` and every folder between it and the last component of
  // `path`, which must lie inside `root` (PathIsInsideFolder). With
  // `includeLast` the last component is held too and must be a folder.
  BOOL Hold(const WCHAR* root, const WCHAR* path, BOOL includeLast);
  void Release();

 private:
  PathEntry folders_[kPathChainDepth + 1];
  int count_ = 0;
};

// `path` names an entry below `folder`: folder + "\" + a rest of non-empty
// components without ".", "..", ":", wildcards or a second separator in a
// row (compared without regard to case). The folder itself is not inside.
BOOL PathIsInsideFolder(const WCHAR* folder, const WCHAR* path);

// The folder's own entry is held as itself and is no link.
BOOL PathIsPlainFolder(const WCHAR* folder);

// Copies `source` (a plain file, opened as itself) to `target` inside `root`:
// the bytes are written beside the target and renamed over it, so that a
// link in the target's place is replaced, never written through, and a
// reader sees the old or the whole new file. The target gets the source's
// last-write time and the archive attribute. FALSE, with the target as it
// was, when the source is no plain file, the target leaves the root or a
// folder on its way is missing or a link.
BOOL PathConfinedCopyFile(const WCHAR* source, const WCHAR* target, const WCHAR* root);

// Deletes the file at `path` inside `root` (a link in its place is removed as
// a link). TRUE when nothing is there afterwards.
BOOL PathConfinedDeleteFile(const WCHAR* path, const WCHAR* root);

// Removes `folder` and everything in it. A link found inside, or in the
// folder's own place, is removed as a link and nothing behind it is touched.
// TRUE when the folder is gone.
BOOL PathConfinedRemoveTree(const WCHAR* folder);

// Applies `info` of `descriptor` to the folder's own entry (unless
// `entriesOnly`) and, through each entry's handle, to its files, and as the
// flags of folder_security.h say to its subfolders. Links and files that
// share their data with another name are left alone. FALSE when the folder
// itself is missing or a link, or the descriptor cannot be applied to it.
BOOL PathConfinedApplySecurity(const WCHAR* folder, SECURITY_INFORMATION info,
                               PSECURITY_DESCRIPTOR descriptor, DWORD flags, BOOL entriesOnly);
