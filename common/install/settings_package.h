// Settings packages: when a user saves a settings file, a package is written
// beside it so that the whole set can be installed on another computer: a
// time-stamped folder in the machine data folder's "kelp" folder with the
// package file (the settings, the custom sizes and stamps, extension "ksb"),
// one file per preset ("ksd") and per quality entry ("ksq"), and a list file
// (the user's file with the extension "lst") that names them.
//
// Calling order of the settings-file dialog: PkgMakeFolderAndName; when it
// succeeds SetFileSave of the package file with kSfLanguageSection, then
// PkgExportSettings; when either failed, PkgRemoveFolder on the package path;
// then SetFileSave of the user's file and SetFileTransferForDialog. When the
// user deletes a settings file, the dialog deletes it and calls
// PkgRemoveByList.
//
// A list file lies beside a file the user chose and may come from anywhere:
// only a folder of the package root (the data folder's "kelp", a folder
// whose name begins with its 14-digit time stamp) is ever removed, file by
// file, no link followed. Passwords and network keys are never written into
// a package.
#pragma once

#include "platform/win32.h"

struct DriverContext;

inline constexpr WCHAR kPkgRootName[] = TEXT("kelp");
inline constexpr WCHAR kPkgInstallSection[] = TEXT("ScenarioInstallData");
inline constexpr int kPkgCounterChars = 6;
// Files of one kind a package can name (index digits 0-9, A-Z).
inline constexpr int kPkgMaxEntries = 36;

// The counter of a time: calendar seconds (months of 31 days from 1970) in
// base 36, six characters, last digit rightmost.
void InstPackageCounter(const SYSTEMTIME& time, WCHAR* counter);
// Increment and decrement six counter characters in place.
void PkgNextCounter(WCHAR* counter);
void PkgPrevCounter(WCHAR* counter);

// Creates the package folder for the user's file and gives the package
// file's path (`package`, kPathBuffer characters); 0 when the data folder
// cannot be had, the path cannot fit or a folder cannot be created.
int PkgMakeFolderAndName(const WCHAR* userPath, WCHAR* package, DriverContext* ctx);
// Writes the package; 1 on success, 0 at the first step that fails.
int PkgExportSettings(const WCHAR* userPath, const WCHAR* package, DriverContext* ctx);
// Deletes every file of the package folder that holds `path` and then the
// folder (when a file was deleted); a path outside the package root is left alone.
int PkgRemoveFolder(const WCHAR* path, DriverContext* ctx);
// With a list file beside `path`: removes the package it names and the list
// file. 1 (0 without memory).
int PkgRemoveByList(const WCHAR* path, DriverContext* ctx);
// The package root: machine data folder + "\kelp" (kPathBuffer characters).
BOOL InstPackageRoot(DriverContext* ctx, WCHAR* root);
