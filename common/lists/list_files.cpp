/*
 * Turns the path stored for a list entry into a file name the lists may use, or into the path of
 * the matching default file. Both path functions empty the output first and then insist that the
 * last component is a bare file name. ListDefaultFilePath keeps only that name and picks the
 * folder itself, while ListEntryFilePath keeps the stored folder if it equals one of the two data
 * folders.
 */
#include "common/lists/list_files.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/paths/data_folder.h"
#include "common/paths/file_names.h"
#include "common/sys/file_utils.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"

BOOL ListDefaultFilePath(DriverContext* ctx, const WCHAR* path, const WCHAR* extension,
                         BOOL userFolderOnServer, WCHAR* buffer) {
  if (!buffer) return FALSE;
  buffer[0] = 0;
  if (!ctx || !ctx->work || !path || !path[0]) return FALSE;
  // The file part is joined onto a folder: it must stay a plain name there.
  const WCHAR* file = StrFileNamePart(path);
  if (!PathIsBareFileName(file)) return FALSE;
  WCHAR name[kPathBuffer];
  if (!SysReplaceExtension(name, file, extension)) return FALSE;
  // An install uses the machine folder even when the caller asks for the user's.
  const bool perUser = userFolderOnServer && SysIsTerminalServerCached(ctx->printer) &&
                       !(ctx->work->kind & kCtxKindInstalling);
  if (perUser)
    SysJoinUserDataFolder(buffer, kPathBuffer, name, ctx->printer);
  else
    SysJoinDataFolder(buffer, kPathBuffer, name, ctx);
  return buffer[0] != 0;
}

namespace {

// `path` is `file` directly in `folder` (compared without case).
bool DirectlyIn(const WCHAR* path, const WCHAR* file, const WCHAR* folder) {
  // The length includes the closing backslash: for "C:\D\a.ksf" it is 5, and the 4 characters
  // "C:\D" are compared. Copy and terminator together take exactly that length, so a length equal
  // to kPathBuffer still fits.
  const DWORD length = static_cast<DWORD>(file - path);
  if (length < 2 || path[length - 1] != TEXT('\\')) return false;
  WCHAR own[kPathBuffer];
  if (length > kPathBuffer) return false;
  std::memcpy(own, path, (length - 1) * sizeof(WCHAR));
  own[length - 1] = 0;
  return folder[0] && SysSamePath(own, folder);
}

}  // namespace

BOOL ListEntryFilePath(DriverContext* ctx, const WCHAR* stored, WCHAR* buffer, DWORD size) {
  if (!buffer || size == 0) return FALSE;
  buffer[0] = 0;
  if (!ctx || !ctx->work || !stored || !stored[0]) return FALSE;
  const WCHAR* file = StrFileNamePart(stored);
  if (!PathIsBareFileName(file)) return FALSE;
  WCHAR folder[kPathBuffer];
  if (file == stored) {
    SysJoinDataFolder(folder, kPathBuffer, file, ctx);
    return folder[0] && SysCopyWhole(buffer, size, folder);
  }
  // The user folder is looked up only when the machine folder does not match, which lets both
  // share one buffer.
  bool inside = SysGetDataFolder(folder, kPathBuffer, ctx) && DirectlyIn(stored, file, folder);
  if (!inside)
    inside = SysGetUserDataFolder(folder, kPathBuffer, ctx->printer) && DirectlyIn(stored, file, folder);
  return inside && SysCopyWhole(buffer, size, stored);
}

BOOL ListIsPerUserCopy(const WCHAR* path) {
  DWORD length = 0;
  const WCHAR* ext = StrFindExtension(path, &length);
  if (!ext || length != 3) return FALSE;
  // Folds ASCII letters only, so the result does not depend on the locale.
  auto lower = [](WCHAR c) { return c >= TEXT('A') && c <= TEXT('Z') ? static_cast<WCHAR>(c + 32) : c; };
  return lower(ext[0]) == TEXT('k') && lower(ext[1]) == TEXT('s') && lower(ext[2]) == TEXT('r');
}
