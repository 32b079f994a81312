/*
 * Appending writes an entry's three keys at the index equal to the current count and raises the
 * count last, so an entry is counted only after its keys were written. Clearing only zeroes the
 * count; the old keys stay until later appends overwrite them. Both free the preset snapshots once
 * the count has changed.
 */
#include "common/modules/preset_list_keys.h"

#include "common/lists/list_keys.h"
#include "common/lists/preset_snapshots.h"
#include "common/settingsfiles/file_conditions.h"

namespace {

void WriteCount(DriverContext* ctx, int n) {
  WCHAR digits[kListKeyChars];
  ListFormatNumber(digits, n);
  ListWriteValue(ctx, kListPresetCount, digits);
}

}  // namespace

void UcfPresetAppend(DriverContext* ctx, const WCHAR* path, const WCHAR* name, const WCHAR* comment) {
  if (!ctx) return;
  const int n = ListGetPresetCount(ctx);
  WCHAR key[kListKeyChars];
  ListMakePresetKey(key, n, kListKeyPath);
  ListWriteValue(ctx, key, path ? path : TEXT(""));
  ListMakePresetKey(key, n, kListKeyName);
  ListWriteValue(ctx, key, name ? name : TEXT(""));
  ListMakePresetKey(key, n, kListKeyComment);
  ListWriteValue(ctx, key, comment ? comment : TEXT(""));
  WriteCount(ctx, n + 1);
  ListFreePresetSnapshots(ctx);
}

void UcfPresetClearAll(DriverContext* ctx) {
  if (!ctx) return;
  WriteCount(ctx, 0);
  ListFreePresetSnapshots(ctx);
}

int ListAppendPresetChecked(const WCHAR* file, const WCHAR* name, const WCHAR* comment, DWORD mode,
                            DriverContext* ctx) {
  if (!ctx || !file) return 1;
  if (ListGetPresetCount(ctx) >= kUcfPresetSlots) return 1;
  // Bit 0x40 runs the three checks in order, stopping at the first failure; without it the file is
  // taken unchecked.
  if ((mode & kListAppendChecked) && !(SetFileIsEnabledForDriver(file, ctx) &&
                                       SetFileEvalCondition(file, ctx) && SetFileIsAllowedKind(file, ctx)))
    return 1;
  UcfPresetAppend(ctx, file, name && *name ? name : kListNoName, comment);
  return 1;
}
