// Where the files of list entries are found: the package's default file of
// an entry in the data folder, and the per-user copy test.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The data-folder file of the entry file `path`: its file part with the
// extension replaced by `extension`, in the machine data folder (or, with
// `userFolderOnServer` on a terminal server outside an install, the user's).
// FALSE, with an empty buffer (kPathBuffer characters), when the entry has no
// plain file name or the path does not fit.
BOOL ListDefaultFilePath(DriverContext* ctx, const WCHAR* path, const WCHAR* extension,
                         BOOL userFolderOnServer, WCHAR* buffer);
// The file a list entry names, from the path stored for it in the model INI
// (which every user may write): a plain file directly in the machine data
// folder or in the user's data folder, as stored; a bare name is taken in the
// machine data folder. Anything else (another folder, a sub-folder, "..", a
// UNC name) names no file: FALSE and an empty `buffer` of `size` characters.
BOOL ListEntryFilePath(DriverContext* ctx, const WCHAR* stored, WCHAR* buffer, DWORD size);
// The path names a per-user copy (extension "ksr", any case).
BOOL ListIsPerUserCopy(const WCHAR* path);
