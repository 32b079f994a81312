// The feature modules' judge hooks: option ids 1260-1419 in a judge of the
// model description (wdmJudgeHookUcf<m><n>, id 1260 + 16 m + n) are answered
// by module m. The colour-matching module answers 1292-1294, the job module
// 1404; every other hook answers 0.
#pragma once

#include "platform/win32.h"

struct DriverContext;

LONG UcfJudgeHook(DriverContext* ctx, WORD optionId);
// The hooks as the libraries without windows answer them: the same, but the
// profile-file check (1294) always holds (no file dialog chooses a profile).
LONG UcfNonInterfaceJudgeHook(DriverContext* ctx, WORD optionId);
// Module 2: 1292 the selected profile entry is a built-in one (or none is
// selected), 1293 the profile list is full, 1294 the path being edited names a
// printer RGB profile of the maker's colour system.
LONG UcfCmmJudgeHook(DriverContext* ctx, WORD optionId);
// Module 9: 1404 dmCopies is below kdmSeparationSheetCycle (signed 16-bit).
LONG UcfJobJudgeHook(DriverContext* ctx, WORD optionId);

// The colour-matching profile list of the model INI (section of the UI
// language): entries in use, built-in entries, capacity.
int UcfCmmGetCount(DriverContext* ctx);
int UcfCmmGetDefaultCount(DriverContext* ctx);
int UcfCmmGetMax(DriverContext* ctx);
// The entry of the profile list item's stored value (item 2256 of dialog
// 4010), -1 when the item does not exist or the value names no entry.
int UcfCmmSelectedEntry(DriverContext* ctx);
// 1 when the path names a file in a folder of a drive of the machine: a
// drive letter, ":\\", then names that are neither "." nor ".." nor a reserved
// device name (CON, NUL, COM1 ...), without characters no file name has, in
// fewer than 260 characters. A share, a device path or a step out of a folder
// is refused: the path is stored for the printer and read whenever its
// entry is checked.
int UcfCmmProfilePathAllowed(const WCHAR* path);
inline constexpr size_t kCmmPathLimit = 259;
// 1 when the path is allowed, the file opens and its ICC header names the
// maker's colour system, a printer-class RGB profile of the ICC standard and
// the maker's make.
int UcfCmmProfileFileValid(const WCHAR* path);

// The two signatures of the maker's colour system that a usable profile
// carries (settings of this build): its colour-management type and its make.
inline constexpr char kCmmTypeSignature[] = "ORCM";
inline constexpr char kCmmMakerSignature[] = "ORLX";
