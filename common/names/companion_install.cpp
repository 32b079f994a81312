/*
 * Brings companion files up to date by copying one file over another. The entry points check their
 * names, settle both paths and hand them to Install, which makes the copy decision; they differ in
 * where the paths come from and in the time test they pass along. The result is 1 when the target
 * is in place and 0 after a refusal or a failed copy.
 */
#include "common/names/companion_install.h"

#include "common/context/driver_context.h"
#include "common/names/driver_files.h"
#include "common/paths/file_names.h"
#include "common/sys/file_utils.h"
#include "common/sys/path_join.h"

namespace {

// Copies source over target under the mode; `replace` says whether an
// existing target is out of date (other modes).
int Install(const WCHAR* source, const WCHAR* target, int mode,
            bool (*replace)(const WCHAR*, const WCHAR*, int), int timeMode) {
  if (!source[0] || !target[0]) return 0;
  // Must come before the delete below: if both paths name one file, that delete would remove the
  // source itself.
  if (SysSamePath(source, target)) return 1;
  bool targetThere = SysFileExists(target) != FALSE;
  if (mode == 1) {
    // The source is not looked at here, so a present target succeeds even when the source is gone.
    if (targetThere) return 1;
    return SysFileExists(source) && SysCopyFile(source, target, FALSE) ? 1 : 0;
  }
  if (!SysFileExists(source)) return 0;
  if (targetThere && !replace(source, target, timeMode)) return 1;
  if (targetThere) SysDeleteFile(target);
  return SysCopyFile(source, target, FALSE) ? 1 : 0;
}

// The unnamed int only fits the pointer type Install takes; the comparison mode is fixed at 1.
bool TargetOlder(const WCHAR* source, const WCHAR* target, int) {
  return !SysCompareFileTimes(source, target, 1);
}
bool TimesSayReplace(const WCHAR* source, const WCHAR* target, int timeMode) {
  return !SysCompareFileTimes(source, target, timeMode);
}
bool TimesDiffer(const WCHAR* source, const WCHAR* target, int) {
  return !SysCompareFileTimes(source, target, 0);
}

}  // namespace

int SysInstallToSystemDir(DriverContext* ctx, const WCHAR* name, const WCHAR* sourceName, int mode) {
  if (!ctx || !name) return 0;
  // Names from the driver's INI stay inside their folders.
  const WCHAR* from = sourceName && sourceName[0] ? sourceName : name;
  if (!PathIsBareFileName(name) || !PathIsBareFileName(from)) return 0;
  WCHAR source[kPathBuffer];
  // The returned path lies in the context's scratch text, which later path calls overwrite, so a
  // local copy is kept.
  SysCopyWhole(source, kPathBuffer, CtxGetDriverDirFile(ctx, from));
  WCHAR target[kPathBuffer];
  SysJoinSystemDir(target, kPathBuffer, name);
  return Install(source, target, mode, TargetOlder, 1);
}

int SysInstallFileEx(DriverContext* ctx, const WCHAR* target, const WCHAR* sourceName, int mode,
                     int timeMode) {
  if (!ctx || !target) return 0;
  // timeMode is dropped on this route, and the target must then be a bare file name.
  if (!SysHasDrive(target)) return SysInstallToSystemDir(ctx, target, sourceName, mode);
  const WCHAR* from = sourceName && sourceName[0] ? sourceName : StrFileNamePart(target);
  if (!PathIsBareFileName(from)) return 0;
  WCHAR source[kPathBuffer];
  SysCopyWhole(source, kPathBuffer, CtxGetDriverDirFile(ctx, from));
  return Install(source, target, mode, TimesSayReplace, timeMode);
}

int SysInstallFile(DriverContext* ctx, const WCHAR* target, const WCHAR* sourceName, int mode) {
  return SysInstallFileEx(ctx, target, sourceName, mode, 0);
}

int SysCopyBetweenPaths(const WCHAR* target, const WCHAR* source, int mode) {
  if (!SysHasDrive(target) || !SysHasDrive(source)) return 0;
  return Install(source, target, mode, TimesDiffer, 0);
}
