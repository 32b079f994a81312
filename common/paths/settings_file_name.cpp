/*
 * Builds a settings file's path from a data folder and the file part of `name` with the extension
 * "ksr". The result is 1 in every case, so only an empty buffer tells of a failure.
 */
#include "common/paths/file_names.h"

#include "common/context/driver_context.h"
#include "common/paths/data_folder.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"

int SysUserSettingsFileName(WCHAR* buffer, const WCHAR* name, DWORD size, DriverContext* ctx) {
  if (!buffer || size == 0) return 1;
  buffer[0] = 0;
  if (!ctx || !name) return 1;
  // The user's own folder is taken only on a terminal server outside installation.
  UINT n = !SysIsTerminalServerCached(ctx->printer) || (ctx->work->kind & kCtxKindInstalling)
               ? SysGetDataFolder(buffer, size, ctx)
               : SysGetUserDataFolderOfCtx(buffer, size, ctx);
  WCHAR file[kPathBuffer];
  if (!SysReplaceExtension(file, StrFileNamePart(name), TEXT("ksr"))) {
    buffer[0] = 0;
    return 1;
  }
  SysJoinAfter(buffer, size, n, file);
  return 1;
}
