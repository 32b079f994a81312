// Default preset and quality files: a settings file or package lists them in
// its UI-language section ("NumDeficonfiles" with "Deficonfiles<u>",
// "NumDefqualityfiles" with "Defqualityfiles<u>", paths with path variables).
// The install puts them in place from the driver directory, makes their
// data-folder copies (the printer's own settings files, extension "ksr") and
// registers them in the printer's lists; after a settings package was
// installed the preset list is refreshed once against them.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Flags of InstInstallDefaultPresets and InstInstallDefaultQuality.
enum InstDefaultsFlag : DWORD {
  kInstDefaultsRegister = 0x01,         // add the files to the list (emptied first, see below)
  kInstDefaultsCopy = 0x02,             // install each file and make its data-folder copy
  kInstDefaultsConvert = 0x10,          // convert each file into its data-folder copy
  kInstDefaultsDeleteCopy = 0x20,       // delete the data-folder copy
  kInstDefaultsChecked = 0x40,          // presets: register only files that pass the checks
  kInstDefaultsOnlyNew = 0x80,          // presets: only files not in the old list (not the first)
  kInstDefaultsFirstInstall = 0x100,    // retry a failed copy, make missing copies, mark done
  kInstDefaultsKeepConverted = 0x1000,  // leave an existing data-folder copy as it is
};

inline constexpr int kInstPresetLimit = 16;
// Messages and the sub-dialog of the one-time refresh.
inline constexpr UINT kInstMessagePresetsDropped = 10017;
inline constexpr UINT kInstMessagePackInstalled = 7004;
inline constexpr UINT kInstDialogPackInstall = 1011;

// One entry of a preset list as it was before a refresh.
struct InstPresetEntry {
  WCHAR file[MAX_PATH + 1];
};

int InstInstallDefaultPresets(const WCHAR* file, const WCHAR* language, DWORD flags, DriverContext* ctx,
                              int oldCount, const InstPresetEntry* oldList);
int InstInstallDefaultQuality(const WCHAR* file, const WCHAR* language, DWORD flags, DriverContext* ctx);
// The printer-section items of the file, then both lists with flags | 1; 1
// when both succeeded.
int InstLoadPackageLists(const WCHAR* file, const WCHAR* language, DWORD flags, DriverContext* ctx);
// Drops the presets whose conditions no longer hold (asking first when
// `ask`), then adds the listed defaults that are new. 0 when nothing changed.
int InstRefreshPresets(DriverContext* ctx, BOOL ask);
// The file loads and selects no preset that an alert of the preset control
// refuses; the settings are as before.
BOOL InstIsPresetFileUsable(const WCHAR* file, DriverContext* ctx);
// The one-time refresh after a package install, by its caller. 1.
enum InstPackInstallKind : int {
  kInstPackInstallDocument = 0,  // the document sheet opens
  kInstPackInstallCommit = 1,    // the printer sheet's commit
  kInstPackInstallPrinter = 2,   // the printer sheet opens
};
int InstApplyPackInstall(DriverContext* ctx, int kind);
// The data-folder copy of a listed file ("ksr" in the data folder).
BOOL InstDefaultCopyPath(DriverContext* ctx, const WCHAR* listed, WCHAR* buffer);

// A printer shown in another language than the one its lists were made in
// (the language the user INI gives it when a sheet opens): the model INI gets
// the custom sizes and stamps of the context's language from the driver INI
// when it holds none of that language yet, and each preset and quality entry
// whose file is the data-folder copy of a default the package lists, written
// for another language, is converted again from the default's section of
// this language; its name, and a preset's comment, follow where they are
// still the default's own texts of the copy's language (a name the user gave
// stays). Nothing is written for lists already in the context's language. 1;
// 0 when the context is unusable.
int InstFollowDisplayLanguage(DriverContext* ctx);
