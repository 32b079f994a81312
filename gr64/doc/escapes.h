// The escapes the rendering library answers, the settings-path check of the
// private escape that names the settings file, and the colour transform a
// PDEV holds.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct PdevRecord;

// TRUE for the escapes DrvEscape answers: the standard queries, the copy
// count, the private escapes 111-126, 140 and 141, and pass-through only in
// pass-through mode.
BOOL DrawEscapeSupported(const PdevRecord* p, ULONG escape);
// Puts a settings file into the context's model-INI path: a bare file name, or
// a full path, of the folder of the path in use. FALSE (nothing changed) for
// anything else: another folder, a parent folder, a drive or stream name.
BOOL EscSetSettingsPath(DriverContext* ctx, const WCHAR* text, size_t chars);
// Deletes the PDEV's colour transform and closes its profile.
void EscReleaseColorTransform(PdevRecord* p);
