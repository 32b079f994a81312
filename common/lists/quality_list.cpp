/*
 * Loads, saves and maintains a list of quality entries. An entry's key leads to the path of a
 * settings file, which is read and written with kSfQuality, while its name is a separate list
 * value that passes through wdmUserSetName. The slot forms build the key from a number and hand
 * over to the key forms. A load overwrites the settings in use, so the rebuild of the whole list
 * runs between a snapshot push and pop. Calls that add an entry write its values first and the
 * count last.
 */
#include "common/lists/quality_list.h"

#include "common/context/context_fields.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/lists/list_files.h"
#include "common/lists/list_keys.h"
#include "common/lists/preset_snapshots.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/printer_name_swap.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/user_settings_files.h"
#include "common/sys/file_utils.h"
#include "common/sys/path_join.h"
#include "common/validators/value_helpers.h"

namespace {

bool Usable(DriverContext* ctx) { return ctx && ctx->keys && ctx->settings && ctx->work; }

void SetUserSetName(DriverContext* ctx, const WCHAR* text) {
  OptSetString(ctx, OptFindKey(ctx, opt::wdmUserSetName), text);
}

void EntryPath(DriverContext* ctx, int n, WCHAR (&path)[kListPathChars + 1]) {
  WCHAR key[kListKeyChars];
  ListMakeQualityKey(key, n);
  ListReadPath(ctx, key, path, kListPathChars + 1);
}

// Derives the default's path from the path the entry names. TRUE means only that a path could be
// built: ListRefreshQualityFromDefaults still asks SysFileExists before it relies on the file.
bool DefaultPath(DriverContext* ctx, int n, WCHAR (&defaults)[kPathBuffer]) {
  WCHAR path[kListPathChars + 1];
  EntryPath(ctx, n, path);
  return ListDefaultFilePath(ctx, path, kListQualityDefaultExtension, TRUE, defaults) != FALSE;
}

}  // namespace

void ListLoadQuality(DriverContext* ctx, const WCHAR* key) {
  if (!Usable(ctx) || !key) return;
  WCHAR path[kListPathChars + 1];
  ListReadPath(ctx, key, path, kListPathChars + 1);
  SetFileLoad(path, kSfQuality, ctx);
  ListReadQualityName(ctx, key);
}

void ListLoadQualitySlot(DriverContext* ctx, int n) {
  if (n < 0) return;
  WCHAR key[kListKeyChars];
  ListMakeQualityKey(key, n);
  ListLoadQuality(ctx, key);
}

void ListReadQualityName(DriverContext* ctx, const WCHAR* key) {
  if (!Usable(ctx) || !key) return;
  WCHAR entry[kListKeyChars];
  WCHAR name[kListPathChars + 1];
  ListKeyWithSuffix(entry, key, kListNameSuffix);
  ListReadValue(ctx, entry, name, kListPathChars + 1);
  SetUserSetName(ctx, name);
}

void ListSaveQuality(DriverContext* ctx, const WCHAR* key) {
  if (!Usable(ctx) || !key) return;
  WCHAR path[kListPathChars + 1];
  ListReadPath(ctx, key, path, kListPathChars + 1);
  SetFileSave(path, kSfQuality, ctx);
  WCHAR entry[kListKeyChars];
  WCHAR name[kListPathChars + 1];
  OptGetString(ctx, OptFindKey(ctx, opt::wdmUserSetName), name, kListPathChars + 1);
  ListKeyWithSuffix(entry, key, kListNameSuffix);
  ListWriteValue(ctx, entry, name);
}

void ListSaveQualitySlot(DriverContext* ctx, int n) {
  if (n < 0) return;
  WCHAR key[kListKeyChars];
  ListMakeQualityKey(key, n);
  ListSaveQuality(ctx, key);
}

void ListSaveQualityFile(DriverContext* ctx, int n) {
  if (!Usable(ctx) || n < 0) return;
  WCHAR path[kListPathChars + 1];
  EntryPath(ctx, n, path);
  SetFileSave(path, kSfQuality, ctx);
}

// The name comes from the list entry and not from the default, so a name the user gave survives
// the load. ListReadQualityFileName is the call that takes the default's name.
void ListLoadQualityCopySlot(DriverContext* ctx, int n) {
  if (!Usable(ctx) || n < 0) return;
  WCHAR defaults[kPathBuffer];
  if (DefaultPath(ctx, n, defaults)) SetFileLoad(defaults, kSfConvert | kSfQuality, ctx);
  WCHAR key[kListKeyChars];
  ListMakeQualityKey(key, n);
  ListReadQualityName(ctx, key);
}

void ListReadQualityFileName(DriverContext* ctx, int n) {
  if (!Usable(ctx) || n < 0) return;
  WCHAR defaults[kPathBuffer];
  // Starts empty, so that an entry without a default path clears wdmUserSetName instead of leaving
  // the name of an earlier entry there.
  WCHAR name[kListPathChars + 1] = {};
  if (DefaultPath(ctx, n, defaults)) ListReadQualityDefaultName(defaults, ListGetLanguageSection(ctx), name);
  SetUserSetName(ctx, name);
}

BOOL ListEnsureQualityEntry(DriverContext* ctx, int n) {
  if (!Usable(ctx) || n < 0 || n >= kListQualitySlots) return FALSE;
  WCHAR key[kListKeyChars];
  ListMakeQualityKey(key, n);
  // The path is built in the context's shared scratch buffer. A call placed between filling it and
  // writing it to the list must not use that buffer, or the entry would name something else.
  WCHAR* path = ctx->work->scratch;
  const DWORD size = sizeof(ctx->work->scratch) / sizeof(WCHAR);
  ListReadPath(ctx, key, path, size);
  if (!path[0] || ListIsPerUserCopy(path)) {
    // The list is written only once a file name was found. Either failure returns before the count
    // is touched.
    if (!CtxNextUserSettingsFile(ctx, path, size) || !ListWriteValue(ctx, key, path)) return FALSE;
  }
  // The count only grows here. With a count of 3, n 5 makes it 6, so entries 3 and 4 are counted
  // too, even when they name no file; the refresh skips such entries.
  if (n < ListGetQualityCount(ctx)) return TRUE;
  WCHAR count[kListKeyChars];
  ListFormatNumber(count, n + 1);
  return ListWriteValue(ctx, kListQualityCount, count);
}

// The count is written last, so a failed write leaves the new entry outside the list and the next
// append uses the same place again. With a count of 7 the entry goes to slot 7 and the count
// becomes 8.
BOOL ListAppendQuality(DriverContext* ctx, const WCHAR* file, const WCHAR* name) {
  if (!Usable(ctx)) return FALSE;
  const int at = ListGetQualityCount(ctx);
  if (at >= kListQualitySlots) return FALSE;
  WCHAR key[kListKeyChars];
  ListMakeQualityKey(key, at);
  // A null file is stored as an empty path: an entry without a file, which ListEnsureQualityEntry
  // can give one later.
  if (!ListWriteValue(ctx, key, file ? file : TEXT(""))) return FALSE;
  ListMakeQualityKeyEx(key, at, kListKeyName);
  if (!ListWriteValue(ctx, key, name && name[0] ? name : kListNoName)) return FALSE;
  WCHAR count[kListKeyChars];
  ListFormatNumber(count, at + 1);
  return ListWriteValue(ctx, kListQualityCount, count);
}

void ListReadQualityDefaultName(const WCHAR* file, const WCHAR* section, WCHAR* buffer) {
  if (!buffer) return;
  // Emptied before the other arguments are checked, so the caller gets an empty string and not old
  // contents when the file or section is null.
  buffer[0] = 0;
  if (!file || !section) return;
  SysIniReadString(section, kListQualityNameKey, TEXT(""), buffer, kListPathChars + 1, file);
  buffer[kListPathChars] = 0;
}

void ListClearQuality(DriverContext* ctx) {
  if (!Usable(ctx)) return;
  // Only the count changes. The entries' own values are not removed here, and later appends write
  // over them from slot 0.
  ListWriteValue(ctx, kListQualityCount, TEXT("0"));
  ListFreePresetSnapshots(ctx);
}

BOOL ListIsQualityMadeElsewhere(DriverContext* ctx, int n) {
  if (!Usable(ctx) || n < 0) return FALSE;
  WCHAR path[kListPathChars + 1];
  EntryPath(ctx, n, path);
  return path[0] && SetFileMadeElsewhere(path, kSfQuality, ctx);
}

void ListRefreshQualityFromDefaults(DriverContext* ctx) {
  if (!Usable(ctx)) return;
  // Each turn of the loop loads an entry into the settings in use. The function must not return
  // between this push and the pop below, or the user's settings would stay replaced by the last
  // entry's.
  CtxSnapshotPush(ctx);
  const int count = ListGetQualityCount(ctx);
  for (int n = 0; n < count; ++n) {
    // An entry without a file has nothing to rebuild. One whose file is kept
    // for another model, language or version and that has no default to be
    // rebuilt from is left as it is: its own settings cannot be read here,
    // and the save would write others over them.
    WCHAR path[kListPathChars + 1];
    EntryPath(ctx, n, path);
    if (!path[0]) continue;
    WCHAR defaults[kPathBuffer];
    if (SetFileMadeElsewhere(path, kSfQuality, ctx) &&
        !(DefaultPath(ctx, n, defaults) && SysFileExists(defaults)))
      continue;
    // The default goes in first and the entry's own file over it, so the entry's values win; the
    // other order would reset them to the default. Both loads read the name from the list, so the
    // save writes the same name back.
    ListLoadQualityCopySlot(ctx, n);
    ListLoadQualitySlot(ctx, n);
    ListSaveQualitySlot(ctx, n);
  }
  CtxSnapshotPop(ctx, TRUE);
}

void ListStoreLoadedQuality(DriverContext* ctx) {
  if (!Usable(ctx)) return;
  const LONG n = ValGetUserMacroIndex(ctx);
  if (n < 0) return;
  // Entry files are kept under the printer's own section.
  PrinterNameSwap own(ctx, SetFileOwnPrinterName(ctx));
  // Saves the file alone: the entry keeps its name in the list, whatever wdmUserSetName holds
  // after the load.
  ListSaveQualityFile(ctx, n);
}

void ListFillQualityItems(DriverContext* ctx) {
  if (!Usable(ctx)) return;
  const LONG n = ValGetUserMacroIndex(ctx);
  if (n < 0) return;
  WCHAR path[kListPathChars + 1];
  EntryPath(ctx, n, path);
  // Kept because the load below may change the last error, which belongs to the caller's own work;
  // it is put back at the end.
  const INT error = CtxGetLastError(ctx);
  // The entry's file carries the selection as it was when the entry was
  // saved; the selection stays the one that chose the entry.
  const UINT64 use = OptGetRaw(ctx, opt::kdmUseUserMacro);
  const UINT64 macro = OptGetRaw(ctx, opt::kdmUserPrintMacro);
  {
    // The braces end the swap as soon as the load is done, so the options below are restored under
    // the printer name that was in place before.
    PrinterNameSwap own(ctx, SetFileOwnPrinterName(ctx));
    SetFileLoad(path, kSfQuality, ctx);
  }
  // With macro 34 selected and a file that was saved under 33, the load would switch the selection
  // to 33; the kept values undo that.
  OptSetRaw(ctx, opt::kdmUseUserMacro, use);
  OptSetRaw(ctx, opt::kdmUserPrintMacro, macro);
  CtxSetLastError(ctx, error);
}
