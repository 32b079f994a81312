// The user's settings files in the data folder, the read-only mark of a
// settings list file and the chapter limits of the model INI.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// TRUE unless the printer's section of the file has "Readonly" = 1.
BOOL CtxListFileWritable(DriverContext* ctx, const WCHAR* file);

// The first of "user0000.kst" .. "user9999.kst" in the data folder (the
// user's own in terminal-server mode, unless an install runs) whose printer
// section has no non-zero "KstMachine". FALSE, with an empty path, when every
// name is taken or the path does not fit: an existing file is never handed
// out to be overwritten.
BOOL CtxNextUserSettingsFile(DriverContext* ctx, WCHAR* path, DWORD size);

// wdmChapterMax and wdmChapterTrayMax from the integer values of the same
// names in the printer's section of the model INI (0 when missing).
void CtxLoadChapterLimits(DriverContext* ctx);
