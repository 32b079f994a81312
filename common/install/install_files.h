// Files the install puts in place from the driver directory: the source is a
// bare file name of the driver's own folder, the target lies inside one of
// the driver's folders (the machine data folder, the user's data folder or
// the Windows folder) and is written beside and renamed, never through a link
// (confined_files.h).
#pragma once

#include "platform/win32.h"

struct DriverContext;

// When an existing target is replaced.
enum InstCopyWhen : int {
  kInstCopyIfMissing = 1,      // only a missing target
  kInstCopyIfTimesDiffer = 2,  // a target whose last-write time differs
  kInstCopyIfOlder = 3,        // a target older than the source
};

// The folder of the driver's own that confines a copy to `target`; FALSE
// (empty) when the target lies in none of them.
BOOL InstTargetRoot(DriverContext* ctx, const WCHAR* target, WCHAR* root);
// Installs driver directory + `sourceName` (null: the target's file part) to
// `target`. 1 when installed or already up to date, 0 when the source is
// missing, a name is not a bare name, or the target leaves the driver's
// folders or cannot be written.
int InstInstallFromDriverDir(DriverContext* ctx, const WCHAR* target, const WCHAR* sourceName, int when);
// Copies between two absolute paths (the target confined as above).
int InstCopyConfined(DriverContext* ctx, const WCHAR* source, const WCHAR* target, int when);
