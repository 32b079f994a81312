// The file dialogs of the sheets: the settings-file manager (save, load,
// delete), the import of settings files as presets, the save of a settings
// file, the choice of a stamp bitmap, a colour-matching profile, a
// form-overlay file and the spool folder. Each is the system's classic open or
// save dialog with the resource library's template and one hook that checks
// the name typed, asks before overwriting and deleting and notes which button
// of the template was pressed; the launcher then saves, loads or deletes.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;

// The dialog's kind word (its flags; the profile choice while the colour
// module's reference button runs).
inline constexpr WORD kFileKindImport = 0x100;
inline constexpr WORD kFileKindManager = 0x200;
inline constexpr WORD kFileKindStamp = 0x400;
inline constexpr WORD kFileKindOverlaySave = 0x800;
inline constexpr WORD kFileKindOverlay = 0x1000;
inline constexpr WORD kFileKindSave = 0x2000;
inline constexpr WORD kFileKindProfile = 0x4000;
inline constexpr WORD kFileKindSpoolFolder = 0x8000;
// The buttons of the settings-file manager.
inline constexpr LONG kFileActionSave = 5001;
inline constexpr LONG kFileActionLoad = 5002;
inline constexpr LONG kFileActionDelete = 5003;
inline constexpr DWORD kFileTextChars = 1025;

// The dialog block: the dialog's record and its four text buffers.
struct FileDialogBlock {
  OPENFILENAMEW record;
  WCHAR file[kFileTextChars];
  WCHAR folder[kFileTextChars];
  WCHAR title[kFileTextChars];
  WCHAR filter[kFileTextChars];
};

// Runs the file dialog of `dialog` over `parent` and performs the action the
// hook noted (the launcher's file-dialog step): the dialog's result, that of
// the final save for a settings file saved, -1 without memory.
INT_PTR FileDlgOpen(DriverContext* ctx, DialogDesc* dialog, HWND parent, HMODULE library);

// The kind's file pattern ("*.kst", "*.bmp", "*.kpo", "*.kcm" or "*.*").
const WCHAR* FileDlgFilter(const DialogDesc* dialog);
// Fills the record's flags, filter, title, file name and first folder.
void FileDlgSetup(DriverContext* ctx, DialogDesc* dialog, FileDialogBlock* block);
// The system's open or save dialog: 1 when the user confirmed.
int FileDlgRun(DriverContext* ctx, DialogDesc* dialog, FileDialogBlock* block);
// The folder last chosen in a dialog of this kind, kept in the model INI.
const WCHAR* FileDlgFolderKey(const DialogDesc* dialog);
void FileDlgRememberFolder(DriverContext* ctx, const DialogDesc* dialog, const WCHAR* path);
DWORD FileDlgRecallFolder(DriverContext* ctx, const DialogDesc* dialog, WCHAR* buffer, DWORD capacity);
// True when the name ends in "." and the kind's three letters (as in the
// pattern or upper case), or the pattern is "*.*".
bool FileDlgHasKindExtension(const DialogDesc* dialog, const WCHAR* name);
// 1 when the file opens for reading.
int DlgFileExists(const WCHAR* path);
// True when the file is a bitmap file the stamp can use (a Windows bitmap
// whose headers agree with the file's size).
bool FileDlgOpensAsBitmap(const WCHAR* path);
// 1 when a preset or quality entry of the printer names the file.
int DlgSettingsFileInUse(DriverContext* ctx, const WCHAR* path);
// The hook of the dialogs.
UINT_PTR CALLBACK FileDlgHook(HWND window, UINT message, WPARAM wp, LPARAM lp);

// The path last chosen in a file dialog (1,025 characters in the context's
// work area; with several files the folder, then each name after a blank)
// and the offset of its first file name, which the file dialog records.
WCHAR* UcfPresetGetChosenPath(DriverContext* ctx);
void UcfPresetSetChosenNameOffset(WORD offset);
WORD UcfPresetGetChosenNameOffset();
inline constexpr DWORD kUcfChosenPathChars = 1025;
// The hook the profile kind (0x4400) runs instead: the colour-matching
// module's, which it installs (null: FileDlgHook).
void FileDlgSetProfileHook(LPOFNHOOKPROC hook);
