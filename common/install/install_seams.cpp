#include "common/install/install_seams.h"

#include "common/context/driver_context.h"
#include "common/lists/list_keys.h"
#include "common/lists/preset_snapshots.h"

void InstJoinPresetAppend(DriverContext* ctx, const WCHAR* path, const WCHAR* name, const WCHAR* comment) {
  const int n = ListGetPresetCount(ctx);
  WCHAR key[kListKeyChars];
  ListMakePresetKey(key, n, kListKeyPath);
  ListWriteValue(ctx, key, path);
  ListMakePresetKey(key, n, kListKeyName);
  ListWriteValue(ctx, key, name);
  ListMakePresetKey(key, n, kListKeyComment);
  ListWriteValue(ctx, key, comment);
  WCHAR count[kListKeyChars];
  ListFormatNumber(count, n + 1);
  ListWriteValue(ctx, kListPresetCount, count);
  ListFreePresetSnapshots(ctx);
}

void InstJoinPresetClearAll(DriverContext* ctx) {
  ListWriteValue(ctx, kListPresetCount, TEXT("0"));
  ListFreePresetSnapshots(ctx);
}

InstSeams& InstSeamsInUse() {
  static InstSeams seams = InstDefaultSeams();
  return seams;
}

DriverContext* InstCreateContext(HANDLE printer, WORD flags, LONG kind) {
  const InstSeams& seams = InstSeamsInUse();
  return seams.createContext ? seams.createContext(printer, flags, kind) : nullptr;
}

void InstReleaseContext(DriverContext* ctx) {
  const InstSeams& seams = InstSeamsInUse();
  if (ctx && seams.releaseContext) seams.releaseContext(ctx, kCtxReleaseInstall);
}
