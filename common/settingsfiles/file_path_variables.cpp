/*
 * Turns a stored settings-file path into a full one in the caller's buffer. A path with a drive is
 * only tested against the permitted folders; for the others the prefix picks a root folder, the
 * rest is checked for climbing, and the joined result is copied back whole or the buffer is
 * emptied. The expansion wrappers fix the mode, while the name builders derive data-folder and
 * preset names from a path by changing its extension.
 */
#include "common/settingsfiles/file_path_variables.h"

#include "common/context/driver_context.h"
#include "common/paths/confined_files.h"
#include "common/paths/data_folder.h"
#include "common/paths/file_names.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"

namespace {

WCHAR Lower(WCHAR c) { return c >= 'A' && c <= 'Z' ? static_cast<WCHAR>(c - 'A' + 'a') : c; }

// The path starts with the variable (compared without case).
bool StartsWith(const WCHAR* path, const WCHAR* prefix) {
  // The prefix must be given in lower case, since only the path is folded. A shorter path fails at
  // its terminator, before anything past it is read.
  for (; *prefix; ++path, ++prefix)
    if (Lower(*path) != *prefix) return false;
  return true;
}

bool Separator(WCHAR c) { return c == '\\' || c == '/'; }

// The rest names a file under its folder: not absolute, no ".." component.
bool RestStaysInside(const WCHAR* rest) {
  if (Separator(rest[0])) return false;
  for (const WCHAR* at = rest; *at;) {
    const WCHAR* end = at;
    while (*end && !Separator(*end)) {
      // A colon is refused in any component, which covers a drive as well as a stream name such as
      // "a.ksd:x".
      if (*end == ':') return false;
      ++end;
    }
    // Only a whole component of two dots climbs: "a\..\b" is refused, "..a" and "a..b" pass.
    if (end - at == 2 && at[0] == '.' && at[1] == '.') return false;
    at = *end ? end + 1 : end;
  }
  return true;
}

enum class Root { kDriver, kWindows, kSystem, kData };

void JoinRoot(WCHAR* out, Root root, const WCHAR* rest, DriverContext* ctx) {
  switch (root) {
    case Root::kDriver:
      SysJoinDriverDir(out, kPathBuffer, rest, ctx->printer);
      break;
    case Root::kWindows:
      SysJoinWindowsDir(out, kPathBuffer, rest);
      break;
    case Root::kSystem:
      SysJoinSystemDir(out, kPathBuffer, rest);
      break;
    case Root::kData:
      SysJoinDataFolder(out, kPathBuffer, rest, ctx);
      break;
  }
}

// A path with a drive stays only inside a folder the variables name: the
// driver directory, the machine data folder or the Windows directory (with
// the system directory in it).
bool InsideAVariablesFolder(const WCHAR* path, DriverContext* ctx) {
  WCHAR folder[kPathBuffer];
  SysGetDriverDir(ctx->printer, folder, kPathBuffer);
  // An empty folder text counts as no folder and must not reach the comparison.
  if (folder[0] && PathIsInsideFolder(folder, path)) return true;
  if (SysGetDataFolder(folder, kPathBuffer, ctx) && PathIsInsideFolder(folder, path)) return true;
  SysGetSystemWindowsDir(folder, kPathBuffer);
  return folder[0] && PathIsInsideFolder(folder, path);
}

}  // namespace

BOOL SetFileExpandVariables(WCHAR* path, DWORD capacity, int mode, DriverContext* ctx) {
  if (!path || capacity == 0 || !ctx) return FALSE;
  if (SysHasDrive(path)) {
    if (InsideAVariablesFolder(path, ctx)) return TRUE;
    path[0] = 0;
    return FALSE;
  }
  const DWORD length = SysTextLength(path);
  const bool driverForm = mode == kSfExpandDriver && SysIsNt5OrLater();
  WCHAR out[kPathBuffer];
  out[0] = 0;
  const WCHAR* rest = path;
  // The root for a bare name and for ".\"; the variables below replace it.
  Root root = driverForm ? Root::kDriver : Root::kSystem;
  bool relative = false;
  if (StartsWith(path, TEXT("%windir%"))) {
    // Both variable names are 8 characters long; a separator after them is still part of `rest`
    // and is dropped before the join.
    rest = path + 8;
    root = driverForm ? Root::kDriver : Root::kWindows;
  } else if (StartsWith(path, TEXT("%sysdir%"))) {
    rest = path + 8;
    root = driverForm ? Root::kData : Root::kSystem;
  } else if (StartsWith(path, TEXT("..\\"))) {
    relative = true;
  } else if (StartsWith(path, TEXT(".\\"))) {
    rest = path + 2;
  }
  if (rest != path && length >= MAX_PATH) {
    path[0] = 0;
    return FALSE;
  }
  if (relative) {
    // The leading "..\" steps are the form itself; the rest after them may not climb.
    const WCHAR* after = path;
    while (StartsWith(after, TEXT("..\\"))) after += 3;
    // For "..\..\a.ksd" only "a.ksd" is checked, but the resolver gets the full path because it
    // needs the steps. A refusal leaves `out` empty, which the common failure exit below catches.
    if (RestStaysInside(after)) SysResolveSystemRelative(out, kPathBuffer, path);
  } else {
    // The variable and its folder separator are followed by the name.
    if (rest != path && Separator(rest[0])) ++rest;
    if (rest[0] && RestStaysInside(rest)) JoinRoot(out, root, rest, ctx);
  }
  if (!out[0] || !SysCopyWhole(path, capacity, out)) {
    path[0] = 0;
    return FALSE;
  }
  return TRUE;
}

BOOL SetFileExpandAndCheck(WCHAR* path, DWORD capacity, DriverContext* ctx) {
  // A failed name check answers FALSE but leaves the expanded path in the buffer; a failed
  // expansion empties it.
  return SetFileExpandVariables(path, capacity, kSfExpandDriver, ctx) &&
         StrHasShortExtension(StrFileNamePart(path));
}

BOOL SetFileExpandPath(WCHAR* path, DWORD capacity, DriverContext* ctx) {
  return SetFileExpandVariables(path, capacity, kSfExpandPlain, ctx);
}

void SetFileResolveDriverRelative(WCHAR* path, DWORD capacity, DriverContext* ctx) {
  if (!path || capacity == 0 || !ctx || SysHasDrive(path)) return;
  WCHAR out[kPathBuffer];
  SysJoinDriverDir(out, kPathBuffer, path, ctx->printer);
  // The length is tested first, so that a result too long for the buffer leaves the path as it
  // was.
  if (out[0] && SysTextLength(out) < capacity) SysCopyWhole(path, capacity, out);
}

BOOL SetFileMakeDataFolderName(WCHAR* out, const WCHAR* path, DWORD capacity, DWORD kind,
                               DriverContext* ctx) {
  if (!out || capacity == 0) return FALSE;
  // Emptied before `path` is read, so the two must not be the same buffer.
  out[0] = 0;
  // The kind is compared as a whole, not bit by bit: 0x14 matches neither and fails.
  const WCHAR* extension = kind == kSfCopyPreset    ? TEXT("ksd")
                           : kind == kSfCopyQuality ? TEXT("ksq")
                                                    : nullptr;
  if (!path || !ctx || !extension) return FALSE;
  WCHAR name[kPathBuffer];
  if (!SysReplaceExtension(name, StrFileNamePart(path), extension)) return FALSE;
  WCHAR joined[kPathBuffer];
  SysJoinDataFolder(joined, kPathBuffer, name, ctx);
  return joined[0] && SysCopyWhole(out, capacity, joined);
}

BOOL SetFileGetQualityPath(WCHAR* out, const WCHAR* path, DWORD capacity, DriverContext* ctx) {
  return SetFileMakeDataFolderName(out, path, capacity, kSfCopyQuality, ctx);
}

BOOL SetFileMakePresetName(WCHAR* out, const WCHAR* path, DWORD capacity) {
  if (!out || capacity == 0) return FALSE;
  out[0] = 0;
  WCHAR name[kPathBuffer];
  return path && SysReplaceExtension(name, path, TEXT("ksd")) && SysCopyWhole(out, capacity, name);
}
