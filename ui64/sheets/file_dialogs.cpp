/*
 * Runs the driver's old-style common file dialogs: importing, managing and saving settings files,
 * and choosing a profile, a stamp bitmap, an overlay or the spool folder. FileDlgOpen allocates
 * one zeroed block, lets FileDlgSetup fill in names, filters, title and start folder, publishes
 * the dialog in g_hook and calls FileDlgRun. While the system dialog is up, FileDlgHook checks the
 * buttons and notes the wanted action in the sheet state's fileAction. A settings file is saved,
 * loaded or deleted on that note once the dialog has closed, whereas the spool folder is written
 * from inside the hook. The helpers that read g_hook.dialog therefore work only between the two
 * assignments FileDlgOpen makes to it.
 */
#include "ui64/sheets/file_dialogs.h"

#include <cstring>

#include "common/context/context_fields.h"
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/context/host_windows.h"
#include "common/install/settings_package.h"
#include "common/lists/list_keys.h"
#include "common/lists/presets.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/ini_profile.h"
#include "common/paths/printer_data.h"
#include "common/settingsfiles/settings_file.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/sys/printer_facts.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/page_refreshers.h"

namespace {

using namespace opt;

// Controls of the classic dialogs and of the templates.
constexpr int kNameBox = 1152;
constexpr int kFolderList = 1121;
constexpr int kTypeBox = 1136;
constexpr int kAllPrinters = 2897;
constexpr int kDefaultFolder = 2887;
constexpr WORD kProfileFile = 2825;
constexpr WORD kStampFile = 2341;
constexpr WORD kOverlayFile = 2586;
constexpr WORD kDialogOverlay = 1037;
constexpr WORD kDialogImport = 4001;
constexpr WORD kDialogOverlaySave = 4007;
constexpr WORD kDialogSave = 4009;
constexpr WORD kDialogSpoolFolder = 4015;

// Messages.
constexpr WORD kMessageReadOnlyFile = 374;
constexpr WORD kMessageFileInUse = 375;
constexpr WORD kMessageForeignFile = 10023;
constexpr WORD kMessageBadName = 10024;
constexpr WORD kMessageOtherExtension = 10025;
constexpr WORD kMessageOverwrite = 10026;
constexpr WORD kMessageNoFileToDelete = 10027;
constexpr WORD kMessageDelete = 10028;
constexpr WORD kMessageNotAFile = 10043;
constexpr WORD kMessageTooManyPresets = 10049;
constexpr WORD kMessageOverlayExtension = 10060;

// Used for trial loads in TryLoad; the real load in FileDlgOpen passes 0 instead.
constexpr DWORD kModeImport = 0x20004;
constexpr DWORD kModeLanguageSection = 0x10000;
// Counts the presets already in the list together with the ones an import would add; ImportOk does
// the sum.
constexpr int kPresetLimit = 16;
constexpr WCHAR kSpoolValue[] = TEXT("SpoolDirectory");

// The hook of the profile kind (the colour-matching module's), when one is
// installed.
LPOFNHOOKPROC g_profileHook = nullptr;

// The dialog whose hook runs (one file dialog at a time on the sheet's thread).
struct HookState {
  DriverContext* ctx = nullptr;
  DialogDesc* dialog = nullptr;
  FileDialogBlock* block = nullptr;
};
// FileDlgOpen sets this before the system dialog runs and puts the former value back afterwards,
// so a dialog opened from within another does not leave the outer one with the wrong record.
HookState g_hook;

WORD Kind(const DialogDesc* dialog) { return dialog ? dialog->flags : 0; }
// The bit may be a mask of several kinds, as in FileDlgFilter; one match is enough.
bool Is(WORD kind, WORD bit) { return (kind & bit) != 0; }

// The kind a dialog works as, in the order the kinds are tested.
WORD MainKind(const DialogDesc* dialog) {
  // A dialog's flags may hold more than one kind bit, and the first match in the list wins: with
  // both the import and the save bit set it works as an import. The callers switch on the single
  // bit returned, and 0 takes their default branch.
  const WORD k = Kind(dialog);
  for (WORD bit : {kFileKindImport, kFileKindManager, kFileKindProfile, kFileKindStamp, kFileKindOverlaySave,
                   kFileKindOverlay, kFileKindSave, kFileKindSpoolFolder})
    if (k & bit) return bit;
  return 0;
}

// Null when there is no context or no work area; the hook's code tests for this before it touches
// fileAction or applied.
SheetState* Sheet(DriverContext* ctx) { return ctx && ctx->work ? &ctx->work->sheet : nullptr; }

// Capacity counts characters, terminator included. A longer text is cut and still terminated: with
// capacity 4, "abcd" becomes "abc". A null source gives an empty string.
void Copy(WCHAR* to, DWORD capacity, const WCHAR* from) {
  if (!capacity) return;
  DWORD i = 0;
  for (; from && from[i] && i + 1 < capacity; ++i) to[i] = from[i];
  to[i] = 0;
}

size_t Length(const WCHAR* s) {
  size_t n = 0;
  while (s && s[n]) ++n;
  return n;
}

const WCHAR* FindChar(const WCHAR* s, WCHAR c) {
  for (; s && *s; ++s)
    if (*s == c) return s;
  return nullptr;
}
// The cast only gives back the write access the caller's own pointer already had.
WCHAR* FindChar(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(FindChar(static_cast<const WCHAR*>(s), c)); }

const WCHAR* FindLastChar(const WCHAR* s, WCHAR c) {
  const WCHAR* found = nullptr;
  for (; s && *s; ++s)
    if (*s == c) found = s;
  return found;
}
WCHAR* FindLastChar(WCHAR* s, WCHAR c) {
  return const_cast<WCHAR*>(FindLastChar(static_cast<const WCHAR*>(s), c));
}

// Appends; the callers have checked that it fits.
void Append(WCHAR* to, const WCHAR* from) {
  const size_t n = Length(to);
  const size_t m = Length(from);
  // The extra character carries the terminator over, so the result needs no separate ending.
  std::memcpy(to + n, from, (m + 1) * sizeof(WCHAR));
}

bool HasWildcard(const WCHAR* s) { return s && (FindChar(s, u'*') || FindChar(s, u'?')); }

// The position of the extension's dot after the last "\", or none.
const WCHAR* Extension(const WCHAR* name) {
  // A dot in a folder name must not count: for "C:\a.b\file" the search starts at "\file" and
  // finds none.
  const WCHAR* slash = FindLastChar(name, u'\\');
  const WCHAR* dot = FindLastChar(slash ? slash : name, u'.');
  return dot;
}

// The name with the kind's extension: added when it has none, put in place
// of another one when `replace`.
void WithKindExtension(const DialogDesc* dialog, WCHAR* name, DWORD capacity, bool replace) {
  // The pattern has the form "*.kst", so pattern + 1 is the extension with its dot. "letter"
  // becomes "letter.kst" in both modes; "letter.txt" stays as it is unless replace is set, and
  // then becomes "letter.kst". The pattern "*.*" names no extension, so the name is left alone.
  const WCHAR* pattern = FileDlgFilter(dialog);
  if (lstrcmpW(pattern, TEXT("*.*")) == 0) return;
  WCHAR* dot = const_cast<WCHAR*>(Extension(name));
  if (dot && !replace) return;
  if (dot) *dot = 0;
  const size_t n = Length(name);
  if (n + Length(pattern + 1) + 1 > capacity) return;
  Append(name, pattern + 1);
}

// The folder the dialog shows: its folder list's entries up to the selected
// one, joined with "\".
void CurrentFolder(HWND window, WCHAR* folder, DWORD capacity) {
  folder[0] = 0;
  HWND list = GetDlgItem(window, kFolderList);
  if (!list) return;
  // With no selection the answer is -1, the loop does not run and the folder stays empty. FullPath
  // then leaves a plain name relative and refuses one that starts with "\".
  const auto selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  WCHAR part[MAX_PATH + 1];
  for (int i = 0; i <= selected; ++i) {
    // LB_GETTEXT takes no buffer size, so the length is asked first. An entry that is too long
    // ends the walk with the folder built so far.
    if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) > MAX_PATH) return;
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(part));
    const size_t have = Length(folder);
    // The 2 covers a joining "\" and the terminator.
    if (have + Length(part) + 2 > capacity) return;
    // The first entry can be a drive root that already ends in "\": "C:\", "Docs", "Work" join to
    // "C:\Docs\Work" without a doubled separator.
    if (have && folder[have - 1] != u'\\') Append(folder, TEXT("\\"));
    Append(folder, part);
  }
}

// A typed name as a full path: "\..." on the current folder's drive, a name
// without a drive in the current folder. False when it does not fit.
bool FullPath(HWND window, const WCHAR* name, WCHAR* path, DWORD capacity) {
  WCHAR folder[kFileTextChars];
  CurrentFolder(window, folder, kFileTextChars);
  path[0] = 0;
  // A name with a drive letter is taken as typed, and the folder shown plays no part.
  if (name[0] && name[1] == u':') {
    if (Length(name) + 1 > capacity) return false;
    Copy(path, capacity, name);
  } else if (name[0] == u'\\') {
    // The 3 is the drive letter, the colon and the terminator. With "C:\Docs" shown, "\x.kst"
    // becomes "C:\x.kst"; without a current folder there is no drive to borrow, so the name is
    // refused.
    if (Length(name) + 3 > capacity || !folder[0]) return false;
    path[0] = folder[0];
    path[1] = u':';
    path[2] = 0;
    Append(path, name);
  } else {
    const size_t f = Length(folder);
    if (f + Length(name) + 2 > capacity) return false;
    Copy(path, capacity, folder);
    if (f && folder[f - 1] != u'\\') Append(path, TEXT("\\"));
    Append(path, name);
  }
  return true;
}

int Warn(DriverContext* ctx, HWND window, WORD message) { return DlgShowMessage(ctx, window, message); }
bool AskOk(DriverContext* ctx, HWND window, WORD message) {
  // Not numbered text aside, only an explicit OK counts as consent; closing the question another
  // way is a refusal.
  return DlgAskOkCancel(ctx, window, message) == IDOK;
}

void NameBox(HWND window, WCHAR* name, DWORD capacity) {
  name[0] = 0;
  GetDlgItemTextW(window, kNameBox, name, static_cast<int>(capacity));
  // Blanks around the name are not part of it.
  size_t n = Length(name);
  while (n && name[n - 1] == u' ') name[--n] = 0;
  // Trailing blanks went first, so a box holding nothing but blanks is already empty here and lead
  // stays 0. The move takes n - lead characters plus the terminator.
  size_t lead = 0;
  while (name[lead] == u' ') ++lead;
  if (lead) std::memmove(name, name + lead, (n - lead + 1) * sizeof(WCHAR));
}

// Posted, not sent: the handler that calls this returns first, and the OK then arrives at
// FileDlgHook as a new command, with the name box and fileAction already set.
void PressOk(HWND window) { PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

bool ReadOnlySettingsFile(DriverContext* ctx, const WCHAR* path) {
  // A file without the key reads as 0 and so is not read-only.
  return SysIniReadInt(CtxGetPrinterSection(ctx), kListReadonlyKey, 0, path) == 1;
}

// A load the settings-file code refused (foreign or damaged header, locked
// settings in conflict) leaves its error as the context's last error.
bool Loaded(DriverContext* ctx, int result) { return result != 0 && CtxGetLastError(ctx) == kSfOk; }

// A settings file tried as a preset on a snapshot of the settings: true when
// the file loads. The file is only read: an import never writes the file the
// user chose (a colleague's file, a share); the preset's own copy in the data
// folder is written when the preset is added.
bool TryLoad(DriverContext* ctx, const WCHAR* path, DWORD mode) {
  // The push and the pop must stay paired around the load, whatever its result, because the load
  // works on the live context. The last error is cleared in between since Loaded reads it: an
  // error left by an earlier call would make a good file look refused.
  CtxSnapshotPush(ctx);
  CtxSetLastError(ctx, kSfOk);
  const bool loaded = Loaded(ctx, SetFileLoad(path, mode, ctx));
  CtxSnapshotPop(ctx, TRUE);
  return loaded;
}

// OK of the import dialog: every name of the box tried as a preset.
UINT_PTR ImportOk(DriverContext* ctx, HWND window, WCHAR* names) {
  // The names are counted before any is tried, so a choice that is too large is refused as a
  // whole.
  int count = 0;
  for (WCHAR* p = names; *p;) {
    while (*p == u' ') ++p;
    if (!*p) break;
    ++count;
    while (*p && *p != u' ') ++p;
  }
  // Existing presets plus the chosen names may reach 16 at most: with 13 presets and 3 names, 15
  // is not above 15 and the import goes on; with 14 presets, 16 is, and it is refused. A single
  // name is not tested here.
  if (count > 1 && ListGetPresetCount(ctx) + count - 1 > kPresetLimit - 1) {
    Warn(ctx, window, kMessageTooManyPresets);
    return 1;
  }
  WCHAR* cursor = names;
  while (*cursor) {
    while (*cursor == u' ') ++cursor;
    if (!*cursor) break;
    WCHAR* end = cursor;
    while (*end && *end != u' ') ++end;
    // The word is ended in place just long enough to copy it. The character is put back because
    // the outer loop goes on from this position and must still see the rest of the box.
    const WCHAR kept = *end;
    *end = 0;
    // Returning 0 hands a pattern to the system dialog, which lists the matching files instead of
    // closing.
    if (HasWildcard(cursor)) return 0;
    WCHAR name[kFileTextChars];
    Copy(name, kFileTextChars, cursor);
    *end = kept;
    WithKindExtension(g_hook.dialog, name, kFileTextChars, false);
    WCHAR path[kFileTextChars];
    if (!FullPath(window, name, path, kFileTextChars)) {
      Warn(ctx, window, kMessageBadName);
      return 1;
    }
    // The first name that does not load stops the import and keeps the dialog open; applied is set
    // only after the last name has passed.
    if (!TryLoad(ctx, path, kModeImport)) return 1;
    cursor = end;
  }
  if (SheetState* s = Sheet(ctx)) s->applied = 1;
  return 0;
}

// The spool folder: an empty name takes the folder shown.
UINT_PTR SpoolOk(DriverContext* ctx, HWND window) {
  WCHAR name[kFileTextChars];
  NameBox(window, name, kFileTextChars);
  if (lstrcmpW(name, TEXT("*.*")) == 0) {
    SetDlgItemTextW(window, kNameBox, TEXT(""));
    name[0] = 0;
  }
  // A typed folder is left to the system dialog, which moves there; a later OK with an empty box
  // then takes the folder shown.
  if (name[0]) return 0;
  WCHAR folder[kFileTextChars];
  CurrentFolder(window, folder, kFileTextChars);
  WCHAR temp[MAX_PATH + 8] = {};
  GetWindowsDirectoryW(temp, MAX_PATH);
  Append(temp, TEXT("\\temp"));
  // The Windows temp folder is stored as an empty string, the form of the default. SpoolSetup
  // turns an empty value back into that folder, so both sides must agree on this.
  const WCHAR* value = lstrcmpiW(folder, temp) == 0 ? TEXT("") : folder;
  // The size is in bytes and includes the terminator: an empty value is 2 bytes.
  const DWORD bytes = static_cast<DWORD>((Length(value) + 1) * sizeof(WCHAR));
  // The check box decides where the value goes: the driver's registry for all printers, or this
  // printer's own data.
  if (OptGetRaw(ctx, wdmSpoolDirectoryAll) == 1)
    StoreWriteDriverRegistry(kSpoolValue, value, bytes);
  else
    PathWritePrinterDataString(ctx->printer, value, bytes, kSpoolValue);
  // The folder is already stored and no file was chosen, so the dialog is closed through Cancel.
  // FileDlgRun then returns 0, and FileDlgOpen does no file action.
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return 1;
}

// A typed name that has another extension than the kind's: the user is asked
// whether to use the kind's, and `name` and `path` then name that file. False
// when the user declines or the new path does not fit (the reason shown).
bool TakeKindExtension(DriverContext* ctx, HWND window, WCHAR* name, WCHAR* path) {
  // Nothing is asked when the extension already fits, and name and path stay untouched.
  if (FileDlgHasKindExtension(g_hook.dialog, path)) return true;
  if (!AskOk(ctx, window, kMessageOtherExtension)) return false;
  WithKindExtension(g_hook.dialog, name, kFileTextChars, true);
  if (!FullPath(window, name, path, kFileTextChars) || Length(path) > MAX_PATH - 2) {
    Warn(ctx, window, kMessageBadName);
    return false;
  }
  return true;
}

// The checks of a button of the settings-file manager (and of OK acting as
// one); 1 when the hook handled it (the system dialog does nothing more).
// Every check after the extension question is made on the file the action
// will use, the name with the kind's extension.
UINT_PTR FileButton(DriverContext* ctx, HWND window, LONG action) {
  WCHAR name[kFileTextChars];
  NameBox(window, name, kFileTextChars);
  // A pattern is not a file to act on. OK is pressed instead, and FileOk passes it to the system
  // dialog, which lists the matches.
  if (HasWildcard(name)) {
    PressOk(window);
    return 1;
  }
  const size_t n = Length(name);
  if (n == 0 || name[n - 1] == u'\\') {
    if (action == kFileActionSave) Warn(ctx, window, kMessageBadName);
    return 1;
  }
  WithKindExtension(g_hook.dialog, name, kFileTextChars, false);
  WCHAR path[kFileTextChars];
  if (!FullPath(window, name, path, kFileTextChars) || Length(path) > MAX_PATH - 2) {
    Warn(ctx, window, kMessageBadName);
    return 1;
  }
  // Answers whether the action needs an existing file, and tells the user if so. A save returns
  // false here, since writing a new file is its normal case.
  auto missing = [&] {
    if (action == kFileActionLoad) Warn(ctx, window, kMessageForeignFile);
    if (action == kFileActionDelete) Warn(ctx, window, kMessageNoFileToDelete);
    return action == kFileActionLoad || action == kFileActionDelete;
  };
  // Loading or deleting a file that is not there asks nothing.
  if (!DlgFileExists(path) && missing()) return 1;
  if (!TakeKindExtension(ctx, window, name, path)) return 1;
  // Asked again because TakeKindExtension may have changed path: "a.txt" may exist while "a.kst"
  // does not.
  const bool exists = DlgFileExists(path) != 0;
  if (!exists && missing()) return 1;
  // The overlay-save dialog works on "*.kpo" files, so the read-only mark and the preset lists of
  // settings files do not apply to it.
  if (exists && g_hook.dialog->id != kDialogOverlaySave) {
    if (ReadOnlySettingsFile(ctx, path)) {
      Warn(ctx, window, kMessageReadOnlyFile);
      return 1;
    }
    if (action == kFileActionSave && !AskOk(ctx, window, kMessageOverwrite)) return 1;
    if (action == kFileActionDelete && DlgSettingsFileInUse(ctx, path)) {
      Warn(ctx, window, kMessageFileInUse);
      return 1;
    }
  }
  if (action == kFileActionDelete) {
    if (!AskOk(ctx, window, kMessageDelete)) return 1;
    // Overlay files are deleted here while the dialog stays open. Putting the pattern in the box
    // and pressing OK makes the system dialog list the folder again, without the deleted file.
    if (g_hook.dialog->id == kDialogOverlaySave) {
      DeleteFileW(path);
      SetDlgItemTextW(window, kNameBox, FileDlgFilter(g_hook.dialog));
      PressOk(window);
      return 1;
    }
  }
  // The name and the action must both be in place before the posted OK arrives: FileOk reads the
  // box again, and a fileAction that is not 0 keeps it from coming back here. The save, load or
  // delete itself waits for FileDlgOpen.
  SetDlgItemTextW(window, kNameBox, name);
  if (SheetState* s = Sheet(ctx)) s->fileAction = action;
  PressOk(window);
  return 1;
}

// OK of the dialogs but the import and the spool folder: 1 keeps the
// dialog open, 0 lets the system dialog complete.
UINT_PTR FileOk(DriverContext* ctx, HWND window) {
  SheetState* s = Sheet(ctx);
  const WORD kind = MainKind(g_hook.dialog);
  WCHAR name[kFileTextChars];
  NameBox(window, name, kFileTextChars);
  if (HasWildcard(name)) return 0;
  // OK pressed in the manager with no button before it means Save and goes through the same checks
  // as the Save button. That call sets fileAction and presses OK again, and the second pass
  // carries on below.
  if (kind == kFileKindManager && s && s->fileAction == 0) return FileButton(ctx, window, kFileActionSave);
  if (kind == kFileKindOverlaySave && !name[0]) {
    Warn(ctx, window, kMessageBadName);
    return 1;
  }
  if (!name[0]) return 0;
  WithKindExtension(g_hook.dialog, name, kFileTextChars, false);
  WCHAR path[kFileTextChars];
  if (!FullPath(window, name, path, kFileTextChars)) {
    Warn(ctx, window, kMessageBadName);
    return 1;
  }
  const bool exists = DlgFileExists(path) != 0;
  const bool ownExtension = FileDlgHasKindExtension(g_hook.dialog, path);
  switch (kind) {
    case kFileKindStamp:
      if (!FileDlgOpensAsBitmap(path)) {
        Warn(ctx, window, kMessageNotAFile);
        return 1;
      }
      break;
    case kFileKindOverlaySave:
      if (!ownExtension) {
        if (!AskOk(ctx, window, kMessageOverlayExtension)) return 1;
        WithKindExtension(g_hook.dialog, name, kFileTextChars, true);
      }
      if (exists && !AskOk(ctx, window, kMessageOverwrite)) return 1;
      break;
    case kFileKindOverlay:
      if (!exists) {
        Warn(ctx, window, kMessageNotAFile);
        return 1;
      }
      if (!ownExtension) {
        Warn(ctx, window, kMessageBadName);
        return 1;
      }
      break;
    case kFileKindSave:
      // Leaves paths of up to 258 characters, the same limit as MAX_PATH - 2 in FileButton and
      // TakeKindExtension.
      if (Length(path) >= MAX_PATH - 1) {
        Warn(ctx, window, kMessageBadName);
        return 1;
      }
      // The file judged is the one that will be written: its extension is
      // settled first, then a read-only settings file is refused and an
      // existing one asked about.
      if (!TakeKindExtension(ctx, window, name, path)) return 1;
      if (DlgFileExists(path)) {
        if (ReadOnlySettingsFile(ctx, path)) {
          Warn(ctx, window, kMessageReadOnlyFile);
          return 1;
        }
        if (!AskOk(ctx, window, kMessageOverwrite)) return 1;
      }
      // This note is what makes FileDlgOpen write the file after the dialog closes; without it
      // only the name would be returned.
      if (s) s->fileAction = kFileActionSave;
      break;
    case kFileKindManager:
      // A save has nothing to read yet; the other actions first prove that the file loads, while
      // the dialog can still stay open.
      if (s && s->fileAction != kFileActionSave && !TryLoad(ctx, path, kModeImport)) return 1;
      break;
    default:
      break;
  }
  // The system dialog reads the box once the hook returns 0, so the settled name has to be written
  // back for it to return the checked file.
  SetDlgItemTextW(window, kNameBox, name);
  if (s) s->applied = 1;
  return 0;
}

void FolderOfPath(const WCHAR* path, WCHAR* folder, DWORD capacity) {
  Copy(folder, capacity, path);
  // "C:\x\a.kst" gives "C:\x" and "C:\a.kst" gives "C:\", since "C:" alone would mean the drive's
  // current folder. A name without "\" gives an empty folder.
  WCHAR* slash = FindLastChar(folder, u'\\');
  if (!slash) {
    folder[0] = 0;
    return;
  }
  // "C:\" keeps its "\".
  if (slash == folder + 2 && folder[1] == u':')
    slash[1] = 0;
  else
    *slash = 0;
}

void DocumentsOrSystemFolder(WCHAR* folder, DWORD capacity) {
  folder[0] = 0;
  if (SysIsVistaOrLater()) {
    WCHAR profile[MAX_PATH + 1] = {};
    // The 11 is "\Documents" with its terminator.
    if (GetEnvironmentVariableW(TEXT("USERPROFILE"), profile, MAX_PATH) && Length(profile) + 11 < capacity) {
      Copy(folder, capacity, profile);
      Append(folder, TEXT("\\Documents"));
      const DWORD a = GetFileAttributesW(folder);
      if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return;
    }
  }
  // Reached on older systems, without a profile, or when Documents is not a folder; it overwrites
  // whatever was put together above.
  GetSystemDirectoryW(folder, capacity);
}

// Skips a name-or-ordinal field of a dialog template at `at`; false when it
// runs past `size`.
bool SkipTemplateField(const BYTE* bytes, size_t size, size_t* at) {
  WORD w = 0;
  if (*at + 2 > size) return false;
  std::memcpy(&w, bytes + *at, 2);
  // 0xFFFF announces an ordinal in the next word, 4 bytes in all. Another first word begins a
  // string that runs to its zero word; a zero at once is an empty field of 2 bytes.
  if (w == 0xFFFF) {
    *at += 4;
    return *at <= size;
  }
  for (;;) {
    if (*at + 2 > size) return false;
    std::memcpy(&w, bytes + *at, 2);
    *at += 2;
    if (!w) return true;
  }
}

// The caption of dialog template `id` of `library` (plain or extended), cut
// to `chars`; empty when the template is missing or damaged.
void TemplateCaption(HMODULE library, WORD id, WCHAR* out, size_t chars) {
  out[0] = 0;
  // 5 is the resource type RT_DIALOG.
  HRSRC found = FindResourceW(library, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));
  const size_t size = found ? SizeofResource(library, found) : 0;
  const BYTE* bytes =
      size >= 18 ? static_cast<const BYTE*>(LockResource(LoadResource(library, found))) : nullptr;
  if (!bytes) return;
  WORD head[2];
  std::memcpy(head, bytes, sizeof head);
  // An extended template starts with the words 1 and 0xFFFF and has a fixed header of 26 bytes; a
  // plain one has 18. The menu and the window class follow, both of variable length, and the
  // caption comes after them.
  size_t at = head[0] == 1 && head[1] == 0xFFFF ? 26 : 18;
  if (!SkipTemplateField(bytes, size, &at) || !SkipTemplateField(bytes, size, &at)) return;
  size_t n = 0;
  for (; n + 1 < chars && at + 2 <= size; ++n, at += 2) {
    WORD w = 0;
    std::memcpy(&w, bytes + at, 2);
    if (!w) break;
    out[n] = static_cast<WCHAR>(w);
  }
  out[n] = 0;
}

void SpoolSetup(DriverContext* ctx, FileDialogBlock* block) {
  // The value for all printers is looked at first and wins when it is not empty; otherwise this
  // printer's own value is used. The option set here feeds the check box in FileDlgHook and later
  // tells SpoolOk where to write.
  OptSetRaw(ctx, wdmSpoolDirectoryAll, 0);
  WCHAR* folder = block->folder;
  folder[0] = 0;
  if (!StoreReadDriverRegistry(kSpoolValue, folder, kFileTextChars))
    StoreWriteDriverRegistry(kSpoolValue, TEXT(""), sizeof(WCHAR));
  if (folder[0]) {
    OptSetRaw(ctx, wdmSpoolDirectoryAll, 1);
  } else if (!StoreReadPrinterData(ctx->printer, folder, kFileTextChars * sizeof(WCHAR), kSpoolValue)) {
    folder[0] = 0;
    PathWritePrinterDataString(ctx->printer, TEXT(""), sizeof(WCHAR), kSpoolValue);
  }
  folder[kFileTextChars - 1] = 0;
  WCHAR windows[MAX_PATH + 1] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  // An empty value stands for the Windows temp folder; the 6 is "\temp" with its terminator.
  if (!folder[0] && Length(windows) + 6 < kFileTextChars) {
    Copy(folder, kFileTextChars, windows);
    Append(folder, TEXT("\\temp"));
  }
  // A stored folder that no longer exists is replaced by the Windows folder, so the dialog opens
  // on a real one.
  const DWORD a = GetFileAttributesW(folder);
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) Copy(folder, kFileTextChars, windows);
  block->file[0] = 0;
  // No files are offered when choosing a folder. These lines undo what FileDlgOpen has set in the
  // record, so the setup has to run after those assignments.
  block->record.lpstrDefExt = nullptr;
  block->record.lpstrFilter = nullptr;
  block->record.nFilterIndex = 0;
}

// The filter: label strings and patterns, each ended by a zero, the list by an
// empty string.
void AddFilter(DriverContext* ctx, FileDialogBlock* block, size_t* at, UINT label, const WCHAR* pattern) {
  WCHAR text[kFileTextChars];
  UiResLoadLibraryString(ctx, label, text, kFileTextChars, TRUE);
  for (const WCHAR* part : {static_cast<const WCHAR*>(text), pattern}) {
    const size_t n = Length(part);
    // Room is kept for this string's zero and for the one that ends the list.
    if (*at + n + 2 >= kFileTextChars) return;
    std::memcpy(block->filter + *at, part, (n + 1) * sizeof(WCHAR));
    *at += n + 1;
  }
  // The position is not moved past this zero, so a further call writes over it. A label "Settings"
  // with "*.kst" gives Settings, zero, *.kst, zero, zero.
  block->filter[*at] = 0;
}

void ItemText(DriverContext* ctx, WORD control, WCHAR* buffer) {
  // Emptied first, so that an item without text reads as no file in FileDlgSetup.
  buffer[0] = 0;
  OptGetItemString(ctx, control, buffer, kFileTextChars);
}

}  // namespace

const WCHAR* FileDlgFilter(const DialogDesc* dialog) {
  const WORD kind = Kind(dialog);
  if (Is(kind, kFileKindProfile)) {
    if (dialog && dialog->window) {
      // The profile dialog's pattern follows its type box: the first entry means "*.kcm", a later
      // one "*.*". No selection is -1 and counts as the first.
      const LRESULT selected = SendDlgItemMessageW(dialog->window, kTypeBox, CB_GETCURSEL, 0, 0);
      if (selected > 0) return TEXT("*.*");
    }
    return TEXT("*.kcm");
  }
  if (Is(kind, kFileKindStamp)) return TEXT("*.bmp");
  if (Is(kind, kFileKindOverlaySave | kFileKindOverlay) || (dialog && dialog->id == kDialogOverlay))
    return TEXT("*.kpo");
  // Also the answer for a null dialog. Apart from "*.*", the patterns returned have three
  // lower-case letters after the dot, and FileDlgHasKindExtension depends on that.
  return TEXT("*.kst");
}

const WCHAR* FileDlgFolderKey(const DialogDesc* dialog) {
  switch (MainKind(dialog)) {
    case kFileKindImport:
      return TEXT("OpenFilePath");
    case kFileKindManager:
      return TEXT("SaveFilePath");
    case kFileKindSave:
      return TEXT("KstSavePath");
    case kFileKindProfile:
      return TEXT("RefFile2Path");
    case kFileKindStamp:
      return TEXT("RefFilePath");
    case kFileKindOverlay:
      return TEXT("KporefPath");
    default:
      // Saving an overlay and choosing the spool folder have no key, so their folders are neither
      // remembered nor recalled.
      return nullptr;
  }
}

void FileDlgRememberFolder(DriverContext* ctx, const DialogDesc* dialog, const WCHAR* path) {
  const WCHAR* key = FileDlgFolderKey(dialog);
  if (!ctx || !key || !path) return;
  WCHAR folder[kFileTextChars];
  FolderOfPath(path, folder, kFileTextChars);
  SysIniWriteString(CtxGetPrinterSection(ctx), key, folder, CtxGetModelIniPath(ctx));
}

DWORD FileDlgRecallFolder(DriverContext* ctx, const DialogDesc* dialog, WCHAR* buffer, DWORD capacity) {
  const WCHAR* key = FileDlgFolderKey(dialog);
  if (!capacity) return 0;
  // Emptied before the key is tested. A result of 0 makes FileDlgSetup fall back on the Documents
  // or system folder.
  buffer[0] = 0;
  if (!ctx || !key) return 0;
  return SysIniReadString(CtxGetPrinterSection(ctx), key, TEXT(""), buffer, capacity,
                          CtxGetModelIniPath(ctx));
}

bool FileDlgHasKindExtension(const DialogDesc* dialog, const WCHAR* name) {
  const WCHAR* pattern = FileDlgFilter(dialog);
  if (lstrcmpW(pattern, TEXT("*.*")) == 0) return true;
  const size_t n = Length(name);
  // The dot must stand fourth from the end, as the kinds' extensions have three letters.
  if (n < 4 || name[n - 4] != u'.') return false;
  for (int i = 0; i < 3; ++i) {
    const WCHAR want = pattern[2 + i];
    const WCHAR got = name[n - 3 + i];
    // Accepts either case: for "k" (107) the capital is 107 - 32 = 75, "K".
    if (got != want && got != static_cast<WCHAR>(want - (want >= u'a' && want <= u'z' ? 32 : 0)))
      return false;
  }
  return true;
}

int DlgFileExists(const WCHAR* path) {
  if (!path || !path[0]) return 0;
  // The test is whether the file opens for reading. A folder, or a file another program holds
  // without sharing, therefore counts as missing.
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(file);
  return 1;
}

bool FileDlgOpensAsBitmap(const WCHAR* path) {
  if (!path || !path[0]) return false;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The 14-byte file header and the 40-byte info header of a BMP; a shorter file is refused.
  BYTE head[14 + 40] = {};
  DWORD got = 0;
  const BOOL read = ReadFile(file, head, sizeof head, &got, nullptr);
  const DWORD size = GetFileSize(file, nullptr);
  CloseHandle(file);
  if (!read || got < sizeof head || head[0] != 'B' || head[1] != 'M') return false;
  // BMP numbers are little-endian; putting them together from bytes avoids unaligned reads.
  auto u32 = [&](int at) {
    return static_cast<DWORD>(head[at]) | static_cast<DWORD>(head[at + 1]) << 8 |
           static_cast<DWORD>(head[at + 2]) << 16 | static_cast<DWORD>(head[at + 3]) << 24;
  };
  const DWORD bits = u32(10);
  const DWORD header = u32(14);
  const auto width = static_cast<LONG>(u32(18));
  const auto height = static_cast<LONG>(u32(22));
  const WORD planes = static_cast<WORD>(head[26] | head[27] << 8);
  const WORD depth = static_cast<WORD>(head[28] | head[29] << 8);
  // Height may be negative, which marks rows stored from the top down, but neither size may be 0.
  // The pixel data must begin inside the file.
  if (header != 40 || planes != 1 || width <= 0 || height == 0 || bits >= size) return false;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
  // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8 words, so
  // 32 bytes. The arithmetic is in 64 bits so that large sizes from the header do not wrap, and
  // the height is widened before its sign is changed.
  const UINT64 stride = ((static_cast<UINT64>(width) * depth + 31) / 32) * 4;
  const UINT64 rows =
      height < 0 ? static_cast<UINT64>(-static_cast<INT64>(height)) : static_cast<UINT64>(height);
  return bits + stride * rows <= size;
}

int DlgSettingsFileInUse(DriverContext* ctx, const WCHAR* path) {
  if (!ctx || !path) return 0;
  WCHAR key[kListKeyChars];
  WCHAR file[MAX_PATH + 1];
  constexpr WCHAR kSection[] = TEXT("KELP");
  constexpr WCHAR kUsed[] = TEXT("USED");
  // Writes a mark into the files the preset and quality lists name, skipping entries without a
  // path.
  auto mark = [&](const WCHAR* value) {
    for (int n = 0, count = ListGetPresetCount(ctx); n < count; ++n) {
      ListMakePresetKey(key, n, kListKeyPath);
      ListReadPath(ctx, key, file, MAX_PATH + 1);
      if (file[0]) SysIniWriteString(kSection, kUsed, value, file);
    }
    for (int n = 0, count = ListGetQualityCount(ctx); n < count; ++n) {
      ListMakeQualityKey(key, n);
      ListReadPath(ctx, key, file, MAX_PATH + 1);
      if (file[0]) SysIniWriteString(kSection, kUsed, value, file);
    }
  };
  // The files are marked, the mark is read through the given path, and the marks are then set to
  // 0. Because the file itself carries the answer, another spelling of the same path is still
  // recognised. The order matters, and the call does write to the listed files.
  mark(TEXT("1"));
  const UINT used = SysIniReadInt(kSection, kUsed, 0, path);
  mark(TEXT("0"));
  return used == 1 ? 1 : 0;
}

void FileDlgSetup(DriverContext* ctx, DialogDesc* dialog, FileDialogBlock* block) {
  OPENFILENAMEW& r = block->record;
  r.Flags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY;
  // In this dialog style the chosen names come back separated by blanks. Short names hold no
  // blanks, which is what lets ImportOk split the box at them.
  if (dialog->id == kDialogImport) r.Flags |= OFN_ALLOWMULTISELECT | OFN_NOLONGNAMES;
  const WORD kind = MainKind(dialog);
  if (kind == kFileKindSpoolFolder) {
    SpoolSetup(ctx, block);
    return;
  }
  // Carried from one AddFilter call to the next, so the profile kind's two entries follow each
  // other in the buffer.
  size_t at = 0;
  UINT title = 0;
  const WCHAR* pattern = FileDlgFilter(dialog);
  block->file[0] = 0;
  bool given = false;
  switch (kind) {
    case kFileKindImport:
    case kFileKindManager:
    case kFileKindSave:
      AddFilter(ctx, block, &at, 376, TEXT("*.kst"));
      title = kind == kFileKindImport ? 5002 : kind == kFileKindManager ? 5003 : 5010;
      break;
    case kFileKindProfile:
      ItemText(ctx, kProfileFile, block->file);
      AddFilter(ctx, block, &at, 918, TEXT("*.kcm"));
      AddFilter(ctx, block, &at, 920, TEXT("*.*"));
      title = 917;
      break;
    case kFileKindStamp:
      ItemText(ctx, kStampFile, block->file);
      AddFilter(ctx, block, &at, 377, TEXT("*.bmp"));
      title = 5004;
      break;
    case kFileKindOverlaySave:
    case kFileKindOverlay: {
      if (kind == kFileKindOverlaySave) {
        OptionKey* key = nullptr;
        OptGet(ctx, wdmOvlPath, &key);
        if (key) OptGetString(ctx, key, block->file, kFileTextChars);
        // An overlay about to be saved need not exist yet, so its folder is used without the
        // existence test made for the other kinds.
        given = block->file[0] != 0;
      } else {
        ItemText(ctx, kOverlayFile, block->file);
      }
      AddFilter(ctx, block, &at, 433, TEXT("*.kpo"));
      title = kind == kFileKindOverlaySave ? 5008 : 5009;
      break;
    }
    default:
      break;
  }
  if (title) UiResLoadLibraryString(ctx, title, block->title, kFileTextChars, TRUE);
  if (!block->file[0]) {
    // With no file from the settings, the pattern stands in the name box and the remembered folder
    // is tried first.
    Copy(block->file, kFileTextChars,
         kind == kFileKindImport || kind == kFileKindManager || kind == kFileKindSave ? TEXT("*.kst")
                                                                                      : pattern);
    if (!FileDlgRecallFolder(ctx, dialog, block->folder, kFileTextChars))
      DocumentsOrSystemFolder(block->folder, kFileTextChars);
  } else if (given || DlgFileExists(block->file)) {
    FolderOfPath(block->file, block->folder, kFileTextChars);
  } else {
    DocumentsOrSystemFolder(block->folder, kFileTextChars);
  }
}

int FileDlgRun(DriverContext* ctx, DialogDesc* dialog, FileDialogBlock* block) {
  const WORD kind = MainKind(dialog);
  const bool save = kind == kFileKindManager || kind == kFileKindSave;
  const BOOL confirmed = save ? GetSaveFileNameW(&block->record) : GetOpenFileNameW(&block->record);
  if (!confirmed) {
    // A plain Cancel reports 0 here, and FileDlgHook has already cleared the guard for it. Another
    // value means the dialog failed, possibly before the hook ran, so the guard is cleared here.
    if (CommDlgExtendedError() != 0) DlgClearPendingOnClose(ctx, WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  // SpoolOk stores the folder itself, so there is no file name to keep.
  if (kind == kFileKindSpoolFolder) return 1;
  const WCHAR* path = block->file;
  switch (kind) {
    case kFileKindProfile:
      OptSetItemString(ctx, kProfileFile, path);
      break;
    case kFileKindStamp:
      OptSetItemString(ctx, kStampFile, path);
      break;
    case kFileKindOverlaySave: {
      OptionKey* key = nullptr;
      OptGet(ctx, wdmOvlPath, &key);
      if (key) OptSetString(ctx, key, path);
      break;
    }
    case kFileKindOverlay:
      OptSetItemString(ctx, kOverlayFile, path);
      break;
    default:
      break;
  }
  // Several files chosen: the folder, a blank, the names; the folder is
  // what the dialog remembers.
  const WORD offset = block->record.nFileOffset;
  // A single path has "\" before the file name, several names have a blank there. For "C:\DOCS
  // A.KST B.KST" the offset is 8 and character 7 is the blank; the folder is then rebuilt as
  // "C:\DOCS\", which is remembered as "C:\DOCS".
  const bool several = offset > 0 && offset < kFileTextChars && path[offset - 1] == u' ';
  if (several) {
    WCHAR folder[kFileTextChars + 1];
    Copy(folder, kFileTextChars + 1, path);
    folder[offset - 1] = u'\\';
    folder[offset] = 0;
    FileDlgRememberFolder(ctx, dialog, folder);
  } else {
    FileDlgRememberFolder(ctx, dialog, path);
  }
  if (WCHAR* chosen = UcfPresetGetChosenPath(ctx)) {
    Copy(chosen, kUcfChosenPathChars, path);
    // If the copy was cut before the name begins, the offset would point past its end, so 0 is
    // kept instead.
    UcfPresetSetChosenNameOffset(offset < Length(chosen) ? offset : 0);
  }
  return 1;
}

// An installed hook takes the place of FileDlgHook for the profile kind, so none of the handling
// there runs for it; null brings FileDlgHook back.
void FileDlgSetProfileHook(LPOFNHOOKPROC hook) { g_profileHook = hook; }

UINT_PTR CALLBACK FileDlgHook(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_INITDIALOG) {
    const auto* record = reinterpret_cast<const OPENFILENAMEW*>(lp);
    if (record) g_hook.ctx = reinterpret_cast<DriverContext*>(record->lCustData);
    if (SysIsVistaOrLater())
      SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) & ~WS_EX_CONTEXTHELP);
    CtxResetHostWndProcs(g_hook.ctx, window);
    if (g_hook.dialog && g_hook.dialog->id == kDialogSpoolFolder && g_hook.ctx)
      CheckDlgButton(window, kAllPrinters, OptGetRaw(g_hook.ctx, wdmSpoolDirectoryAll) == 1 ? 1 : 0);
    return 0;
  }
  // Returning 1 keeps the system dialog from handling help requests itself.
  if (message == WM_HELP || message == WM_CONTEXTMENU) return 1;
  DriverContext* ctx = g_hook.ctx;
  if (!ctx || !g_hook.dialog || message != WM_COMMAND) return 0;
  const WORD command = LOWORD(wp);
  SheetState* s = Sheet(ctx);
  switch (command) {
    case IDOK: {
      if (g_hook.dialog->id == kDialogImport) {
        WCHAR names[kFileTextChars];
        NameBox(window, names, kFileTextChars);
        if (HasWildcard(names)) return 0;
        // Several names go straight to the trial loads. One name passes FileOk first, and ImportOk
        // runs only when that lets it through.
        if (FindChar(names, u' ')) return ImportOk(ctx, window, names);
        return FileOk(ctx, window) ? 1 : ImportOk(ctx, window, names);
      }
      if (g_hook.dialog->id == kDialogSpoolFolder) return SpoolOk(ctx, window);
      return FileOk(ctx, window);
    }
    case IDCANCEL:
      DlgClearPendingOnClose(ctx, WM_COMMAND, IDCANCEL, 0);
      if (s) s->applied = 0;
      return 0;
    case kTypeBox:
      if (HIWORD(wp) == CBN_SELCHANGE) {
        // The new pattern is put in the box and OK pressed, which makes the system dialog list the
        // files of the chosen type.
        SetDlgItemTextW(window, kNameBox, FileDlgFilter(g_hook.dialog));
        PressOk(window);
      }
      return 0;
    case kDefaultFolder: {
      WCHAR folder[MAX_PATH + 8] = {};
      GetWindowsDirectoryW(folder, MAX_PATH);
      const size_t n = Length(folder);
      Append(folder, TEXT("\\temp"));
      const DWORD a = GetFileAttributesW(folder);
      // Without a temp folder the text is cut back to the Windows folder. The pressed OK brings
      // the name to SpoolOk, which leaves the move to the system dialog; nothing is stored yet.
      if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) folder[n] = 0;
      SetDlgItemTextW(window, kNameBox, folder);
      if (s) s->applied = 0;
      PressOk(window);
      return 1;
    }
    case kAllPrinters:
      // Only the option changes here; the place the folder is written to is settled when SpoolOk
      // runs.
      OptSetRaw(ctx, wdmSpoolDirectoryAll, IsDlgButtonChecked(window, kAllPrinters) == BST_CHECKED ? 1 : 0);
      return 0;
    case kFileActionSave:
    case kFileActionLoad:
    case kFileActionDelete:
      // The buttons' control ids are the action values themselves, so the command goes on as the
      // action.
      return FileButton(ctx, window, command);
    default:
      return 0;
  }
}

INT_PTR FileDlgOpen(DriverContext* ctx, DialogDesc* dialog, HWND parent, HMODULE library) {
  auto* block = static_cast<FileDialogBlock*>(SysAllocZero(sizeof(FileDialogBlock)));
  // -1 tells a failed allocation apart from 0, a cancelled dialog.
  if (!block) return -1;
  OPENFILENAMEW& r = block->record;
  r.lStructSize = sizeof(OPENFILENAMEW);
  r.hwndOwner = parent;
  r.hInstance = library;
  r.lpstrFilter = block->filter;
  r.nFilterIndex = 1;
  r.lpstrFile = block->file;
  r.nMaxFile = kFileTextChars;
  r.lpstrInitialDir = block->folder;
  r.lpstrTitle = block->title;
  WCHAR extension[8];
  // Skips "*." to leave "kst"; "*.*" leaves "*", which is no extension to add. The record keeps a
  // pointer to this array, so it has to outlive the dialog.
  Copy(extension, 8, FileDlgFilter(dialog) + 2);
  r.lpstrDefExt = lstrcmpW(extension, TEXT("*")) == 0 ? nullptr : extension;
  r.lpTemplateName = MAKEINTRESOURCEW(dialog->id);
  r.lpfnHook = MainKind(dialog) == kFileKindProfile && g_profileHook ? g_profileHook : FileDlgHook;
  r.lCustData = reinterpret_cast<LPARAM>(ctx);
  FileDlgSetup(ctx, dialog, block);
  // A dialog without a title string of its own keeps its template's caption
  // (the system would name it "Open" otherwise).
  if (!block->title[0]) TemplateCaption(library, dialog->id, block->title, kFileTextChars);
  if (!block->title[0]) r.lpstrTitle = nullptr;
  SheetState& s = ctx->work->sheet;
  // Must be 0 before the dialog runs: FileOk takes 0 to mean that no button was pressed yet. The
  // context needs its work area here.
  s.fileAction = 0;
  s.applied = 0;
  const HookState outer = g_hook;
  g_hook = HookState{ctx, dialog, block};
  INT_PTR result = FileDlgRun(ctx, dialog, block);
  g_hook = outer;
  if (result) {
    const WCHAR* path = block->file;
    switch (s.fileAction) {
      case kFileActionSave: {
        WCHAR package[MAX_PATH + 1] = {};
        // The package is an extra beside the file: when it cannot be filled its folder is removed
        // again, and the settings file is saved all the same.
        if (PkgMakeFolderAndName(path, package, ctx)) {
          const bool packed =
              SetFileSave(package, kModeLanguageSection, ctx) && PkgExportSettings(path, package, ctx);
          if (!packed) PkgRemoveFolder(package, ctx);
        }
        result = SetFileSave(path, 0, ctx);
        OptClearChangeMarks(ctx);
        if (result) {
          SetFileTransferForDialog(0, ctx);
          OptClearChangeMarks(ctx);
        } else if (dialog->id == kDialogSave) {
          DlgShowSystemError(ctx, GetLastError(), parent);
        }
        break;
      }
      case kFileActionLoad:
        // Cleared for the same reason as in TryLoad. The pages are refreshed whether or not the
        // load succeeds.
        CtxSetLastError(ctx, kSfOk);
        result = Loaded(ctx, SetFileLoad(path, 0, ctx)) ? 1 : 0;
        PageRefreshAfterSettingsLoad(ctx);
        break;
      case kFileActionDelete:
        // The package goes only once the settings file is really deleted, so a failed delete
        // leaves both in place.
        if (DeleteFileW(path)) PkgRemoveByList(path, ctx);
        break;
      default:
        break;
    }
  }
  // Path points into the block, so the block is freed after the last action has used it.
  SysFree(block);
  return result;
}

namespace {
// One value for the whole library, not one per context: it belongs to the path chosen last.
WORD g_chosenNameOffset = 0;
}  // namespace

WCHAR* UcfPresetGetChosenPath(DriverContext* ctx) {
  return ctx && ctx->work ? ctx->work->fileWork.chosenPath : nullptr;
}

void UcfPresetSetChosenNameOffset(WORD offset) { g_chosenNameOffset = offset; }

WORD UcfPresetGetChosenNameOffset() { return g_chosenNameOffset; }
