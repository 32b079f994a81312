#include "common/lists/presets.h"

#include "common/context/context_fields.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/lists/list_files.h"
#include "common/lists/list_keys.h"
#include "common/lists/preset_snapshots.h"
#include "common/lists/stamps.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/ini_profile.h"
#include "common/rules/rule_transacts.h"
#include "common/settingsfiles/printer_name_swap.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/settingsfiles/user_settings_files.h"
#include "common/sys/file_utils.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"

namespace {

constexpr DWORD kTextChars = 1025;
constexpr DWORD kReadonlyChars = 16;

bool Usable(DriverContext* ctx) { return ctx && ctx->keys && ctx->settings && ctx->work; }

// Name and comment of the list entry into wdmPresetName and wdmPresetComment.
void ReadNameAndComment(DriverContext* ctx, const WCHAR* key) {
  WCHAR entry[kListKeyChars];
  WCHAR text[kTextChars];
  ListKeyWithSuffix(entry, key, kListNameSuffix);
  ListReadValue(ctx, entry, text, kTextChars);
  OptSetString(ctx, OptFindKey(ctx, opt::wdmPresetName), text);
  ListKeyWithSuffix(entry, key, kListCommentSuffix);
  ListReadValue(ctx, entry, text, kTextChars);
  OptSetString(ctx, OptFindKey(ctx, opt::wdmPresetComment), text);
}

}  // namespace

void ListReadPresetNameAndComment(DriverContext* ctx, int n) {
  if (!Usable(ctx) || n < 0 || n >= kListPresetSlots) return;
  WCHAR key[kListKeyChars];
  ListMakePresetKey(key, n, kListKeyPath);
  ReadNameAndComment(ctx, key);
}

void ListCheckSelectedStamp(DriverContext* ctx) {
  const UINT64 on = OptGetRaw(ctx, opt::kdmFuncSelectWaterMark);
  const UINT64 id = OptGetRaw(ctx, opt::kdmWmID);
  const int count = ListGetStampCount(ctx);
  if (on && count > 0 && id < static_cast<UINT64>(count)) {
    const UINT64 kind = OptGetRaw(ctx, opt::kdmWmKind);
    if (kind >= 1 && kind <= 3) {
      ListLoadStamp(ctx, static_cast<int>(id));
      OptSetRaw(ctx, opt::kdmWmID, id);
    }
  } else {
    OptSetRaw(ctx, opt::kdmFuncSelectWaterMark, 0);
    OptSetRaw(ctx, opt::kdmWmID, 0);
  }
}

namespace {

// The steps after the settings of a preset are in place.
void FinishApply(DriverContext* ctx, const WCHAR* key) {
  ReadNameAndComment(ctx, key);
  ListCheckSelectedStamp(ctx);
  ListPresetSnapshot(ctx, key, kListSnapshotTake);
}

void PresetPath(DriverContext* ctx, int n, WCHAR (&path)[kListPathChars + 1]) {
  WCHAR key[kListKeyChars];
  ListMakePresetKey(key, n, kListKeyPath);
  ListReadPath(ctx, key, path, kListPathChars + 1);
}

// The file holds the entry under the name an unfinished rename moves from.
bool MoveStillDue(DriverContext* ctx, const WCHAR* path) {
  WCHAR from[MAX_PATH + 1] = {};
  ListReadValue(ctx, kListCarryFrom, from, MAX_PATH + 1);
  return from[0] && SetFileHoldsSection(path, from);
}

}  // namespace

BYTE* ListGetPresetNameItem(DriverContext* ctx) {
  return Usable(ctx) ? OptGetValuePtr(ctx, OptFindKey(ctx, opt::wdmPresetName)) : nullptr;
}

BYTE* ListGetPresetCommentItem(DriverContext* ctx) {
  return Usable(ctx) ? OptGetValuePtr(ctx, OptFindKey(ctx, opt::wdmPresetComment)) : nullptr;
}

ListLibraryForms& ListLibraryValues() {
  static ListLibraryForms forms{};
  return forms;
}

int ListLoadPreset(DriverContext* ctx, const WCHAR* key) {
  if (!Usable(ctx) || !key) return 0;
  const bool fileOnly = ListLibraryValues().presetFromFileOnly;
  if (!fileOnly && ListPresetSnapshot(ctx, key, kListSnapshotRestore)) return 1;

  WCHAR path[kListPathChars + 1];
  ListReadPath(ctx, key, path, kListPathChars + 1);
  CtxSetLastError(ctx, kSfOk);
  if (!path[0]) PresetPath(ctx, 0, path);
  SetFileLoad(path, kSfPreset | kSfQuiet, ctx);

  const INT error = CtxGetLastError(ctx);
  bool warn = false;
  // A missing file (it reads as an empty file without a header) or a damaged
  // header loses its place in the list. A file made for another model,
  // language or version keeps it, and stays as it is: shown where it was
  // made, the preset is there again. So does a file that could not be read
  // this time, that conflicts with the locks, or that holds the entry under
  // a name the printer had (a rename still to move it).
  if (error == kSfHeaderMismatch && !SetFileMadeElsewhere(path, kSfPreset, ctx) && !MoveStillDue(ctx, path))
    ListWriteValue(ctx, key, TEXT(""));
  if (error != kSfOk && !fileOnly) {
    warn = true;
    CtxSetLastError(ctx, kSfOk);
    WCHAR first[kListPathChars + 1];
    PresetPath(ctx, 0, first);
    SetFileLoad(first, kSfPreset, ctx);
  }
  if (!fileOnly) ReadNameAndComment(ctx, key);
  ListCheckSelectedStamp(ctx);
  ListPresetSnapshot(ctx, key, kListSnapshotTake);
  if (warn) {
    SetFileShowMessage(ctx, kListMessagePresetRefused, path);
  }
  CtxSendEvent<kEventSettingsLoaded>(ctx);
  return error == kSfOk ? 1 : 0;
}

void ListLoadPresetSlot(DriverContext* ctx, int n) {
  if (!Usable(ctx)) return;
  if (n < 0 || n >= kListPresetSlots) {
    OptSetString(ctx, OptFindKey(ctx, opt::wdmPresetName), TEXT(""));
    OptSetString(ctx, OptFindKey(ctx, opt::wdmPresetComment), TEXT(""));
    return;
  }
  WCHAR key[kListKeyChars];
  ListMakePresetKey(key, n, kListKeyPath);
  ListLoadPreset(ctx, key);
  // The preset's settings pass the options' rules, as a change and the
  // merge of a print do: a setting the installed options do not allow
  // (both sides without a duplex unit) goes as it goes at print.
  RuleRunAllOptionTransacts(ctx);
}

void ListLoadPresetDefault(DriverContext* ctx, int n) {
  if (!Usable(ctx) || n < 0 || n >= kListPresetSlots) return;
  WCHAR key[kListKeyChars];
  ListMakePresetKey(key, n, kListKeyPath);
  WCHAR path[kListPathChars + 1];
  ListReadPath(ctx, key, path, kListPathChars + 1);
  if (!path[0]) return;
  WCHAR defaults[kPathBuffer];
  if (!ListDefaultFilePath(ctx, path, kListPresetDefaultExtension, FALSE, defaults)) return;
  if (!SysFileExists(defaults)) return;
  if (ListPresetSnapshot(ctx, key, kListSnapshotRestore)) return;
  {
    // The package's defaults are kept under the UI-language section.
    PrinterNameSwap language(ctx, ListGetLanguageSection(ctx));
    if (!language.ok()) return;
    SetFileLoad(defaults, kSfPreset | kSfQuiet, ctx);
  }
  CtxSetLastError(ctx, kSfOk);
  FinishApply(ctx, key);
  CtxSendEvent<kEventSettingsLoaded>(ctx);
}

int ListSavePreset(DriverContext* ctx, const WCHAR* key) {
  if (!Usable(ctx) || !key) return 0;
  WCHAR path[kListPathChars + 1];
  ListReadPath(ctx, key, path, kListPathChars + 1);
  if (!SetFileSave(path, kSfPreset, ctx)) {
    ListFreePresetSnapshots(ctx);
    return 0;
  }
  WCHAR entry[kListKeyChars];
  WCHAR text[kTextChars];
  OptGetString(ctx, OptFindKey(ctx, opt::wdmPresetName), text, kTextChars);
  ListKeyWithSuffix(entry, key, kListNameSuffix);
  ListWriteValue(ctx, entry, text);
  OptGetString(ctx, OptFindKey(ctx, opt::wdmPresetComment), text, kTextChars);
  ListKeyWithSuffix(entry, key, kListCommentSuffix);
  ListWriteValue(ctx, entry, text);
  ListFreePresetSnapshots(ctx);
  return 1;
}

int ListSavePresetSlot(DriverContext* ctx, int n) {
  if (n < 0) return 0;
  WCHAR key[kListKeyChars];
  ListMakePresetKey(key, n, kListKeyPath);
  return ListSavePreset(ctx, key);
}

void ListSavePresetFile(DriverContext* ctx, int n) {
  if (!Usable(ctx) || n < 0) return;
  WCHAR path[kListPathChars + 1];
  PresetPath(ctx, n, path);
  SetFileSave(path, kSfPreset, ctx);
  ListFreePresetSnapshots(ctx);
}

int ListIsPresetWritable(DriverContext* ctx, int n) {
  if (!Usable(ctx) || n < 0 || n >= kListPresetSlots) return 0;
  WCHAR path[kListPathChars + 1];
  PresetPath(ctx, n, path);
  // A save over a file this context cannot read would put other settings in
  // the place of the ones it keeps for the context it was made for.
  return CtxListFileWritable(ctx, path) && !SetFileMadeElsewhere(path, kSfPreset, ctx) ? 1 : 0;
}

BOOL ListIsPresetMadeElsewhere(DriverContext* ctx, int n) {
  if (!Usable(ctx) || n < 0 || n >= kListPresetSlots) return FALSE;
  WCHAR path[kListPathChars + 1];
  PresetPath(ctx, n, path);
  return path[0] && SetFileMadeElsewhere(path, kSfPreset, ctx);
}

BOOL ListEnsurePresetFileName(DriverContext* ctx, int n) {
  if (!Usable(ctx) || n < 0) return FALSE;
  WCHAR key[kListKeyChars];
  ListMakePresetKey(key, n, kListKeyPath);
  WCHAR* path = ctx->work->scratch;
  const DWORD size = sizeof(ctx->work->scratch) / sizeof(WCHAR);
  ListReadPath(ctx, key, path, size);
  if (path[0] && !ListIsPerUserCopy(path)) return TRUE;
  if (!CtxNextUserSettingsFile(ctx, path, size)) return FALSE;
  return ListWriteValue(ctx, key, path);
}

void ListRefreshPresetsFromDefaults(DriverContext* ctx) {
  if (!Usable(ctx)) return;
  CtxSnapshotPush(ctx);
  const int count = ListGetPresetCount(ctx);
  for (int n = 0; n < count; ++n) {
    WCHAR path[kListPathChars + 1];
    PresetPath(ctx, n, path);
    if (!path[0]) continue;
    WCHAR readonly[kReadonlyChars] = {};
    SysIniReadString(CtxGetPrinterName(ctx), kListReadonlyKey, TEXT(""), readonly, kReadonlyChars, path);
    WCHAR key[kListKeyChars];
    ListMakePresetKey(key, n, kListKeyPath);
    ListLoadPresetDefault(ctx, n);
    // A preset whose own settings could not be loaded (its file made for
    // another model, language or version, unreadable, or in conflict with
    // the locks) is left as it is: saving would write the first preset's
    // settings over its own.
    if (!ListLoadPreset(ctx, key)) continue;
    ListSavePresetSlot(ctx, n);
    if (readonly[0]) SysIniWriteString(CtxGetPrinterName(ctx), kListReadonlyKey, readonly, path);
  }
  CtxSnapshotPop(ctx, TRUE);
}
