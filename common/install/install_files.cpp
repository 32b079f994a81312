/*
 * Copies a file from the driver directory to a target after narrowing where both may lie.
 * InstInstallFromDriverDir turns a bare name into a source path and hands over to
 * InstCopyConfined, which finds the confining root through InstTargetRoot and copies only when
 * UpToDate finds work to do.
 */
#include "common/install/install_files.h"

#include "common/context/driver_context.h"
#include "common/names/driver_files.h"
#include "common/paths/confined_files.h"
#include "common/paths/data_folder.h"
#include "common/paths/file_names.h"
#include "common/sys/file_utils.h"
#include "common/sys/path_join.h"

namespace {

// Any value of `when` beyond the first two takes the default branch and acts like
// kInstCopyIfOlder.
bool UpToDate(const WCHAR* source, const WCHAR* target, int when) {
  if (!SysFileExists(target)) return false;
  switch (when) {
    case kInstCopyIfMissing:
      return true;
    case kInstCopyIfTimesDiffer:
      return SysCompareFileTimes(source, target, 0) != FALSE;
    default:
      return SysCompareFileTimes(source, target, 1) != FALSE;
  }
}

}  // namespace

// `root` must hold kPathBuffer characters; the first candidate that contains the target wins.
BOOL InstTargetRoot(DriverContext* ctx, const WCHAR* target, WCHAR* root) {
  if (!root) return FALSE;
  root[0] = 0;
  if (!ctx || !target) return FALSE;
  WCHAR candidates[3][kPathBuffer] = {};
  SysGetDataFolder(candidates[0], kPathBuffer, ctx);
  SysGetUserDataFolder(candidates[1], kPathBuffer, ctx->printer);
  GetWindowsDirectoryW(candidates[2], kPathBuffer);
  for (const auto& candidate : candidates)
    if (candidate[0] && PathIsInsideFolder(candidate, target))
      return SysCopyWhole(root, kPathBuffer, candidate);
  return FALSE;
}

int InstCopyConfined(DriverContext* ctx, const WCHAR* source, const WCHAR* target, int when) {
  if (!ctx || !source || !target || !SysHasDrive(source) || !SysHasDrive(target)) return 0;
  if (SysSamePath(source, target)) return 1;
  WCHAR root[kPathBuffer];
  if (!InstTargetRoot(ctx, target, root)) return 0;
  // The source must exist even when the target is already in place, so kInstCopyIfMissing with a
  // missing source gives 0.
  if (!SysFileExists(source)) return 0;
  if (UpToDate(source, target, when)) return 1;
  return PathConfinedCopyFile(source, target, root) ? 1 : 0;
}

int InstInstallFromDriverDir(DriverContext* ctx, const WCHAR* target, const WCHAR* sourceName, int when) {
  if (!ctx || !target) return 0;
  const WCHAR* name = sourceName && sourceName[0] ? sourceName : StrFileNamePart(target);
  if (!PathIsBareFileName(name)) return 0;
  WCHAR source[kPathBuffer];
  if (!SysCopyWhole(source, kPathBuffer, CtxGetDriverDirFile(ctx, name)) || !source[0]) return 0;
  return InstCopyConfined(ctx, source, target, when);
}
