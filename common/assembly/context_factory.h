// The context factory and release.
#pragma once

#include "common/context/driver_context.h"

// The factory. The printer information, when given, stays the caller's.
DriverContext* CtxBuild(HANDLE printer, HANDLE printer2, WORD flags, LONG kind, LONG subKind,
                        const PRINTER_INFO_2W* info);
// The settings of a context started anew, as a context built now would have
// them: the default settings, the stored settings and a new baseline (for a
// context the cache handed out again, whose settings are a previous caller's).
// False, with the settings as they were, for a context without settings or
// when memory runs out.
bool CtxRestartSettings(DriverContext* ctx);
DriverContext* CtxCreate(HANDLE printer, HANDLE printer2, LONG kind);
DriverContext* CtxCreateEx(HANDLE printer, HANDLE printer2, WORD flags, LONG kind);
DriverContext* CtxCreateWithInfo(HANDLE printer, HANDLE printer2, LONG kind, const PRINTER_INFO_2W* info);
DriverContext* CtxCreateForDocument(HANDLE printer, HANDLE printer2, LONG kind, LONG subKind,
                                    const PRINTER_INFO_2W* info);

// Release exactly once. Mode 0 and 4 offer the context to the cache; 5 and any
// other mode destroy it (5 also frees the current font lists).
void CtxRelease(DriverContext* ctx);
void CtxReleaseAs(DriverContext* ctx, WORD mode);
void CtxReleaseImpl(DriverContext* ctx, WORD mode);

// Destroys a context outright (the cache uses it for what it pushes out).
void CtxDestroy(DriverContext* ctx, bool freeFontLists);
